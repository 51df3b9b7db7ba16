// Controller answers: the first byte picks the parameter row, the rest is the answer as it came off
// the line.
#include "fuzz/FuzzTarget.h"

#include "bus/Kv14.h"
#include "bus/Tdev.h"

namespace {

TKV14& Frame()
{
    static TKV14* frame = new TKV14(nullptr, 0, 5, 4);
    return *frame;
}

}  // namespace

VD_FUZZ_TARGET(bus_answer)
{
    if (size < 1)
        return 0;
    TKV14& frame = Frame();
    const int row = data[0] % frame.ParameterCount();
    const AnsiString answer(reinterpret_cast<const char*>(data) + 1, size - 1);
    ParseReadResponse(frame, answer, row);
    float value = 0;
    TryBusStrToFloat(answer, value);
    return 0;
}
