// Controller configuration files, loaded into a KV14 panel; what the load queues is dropped.
#include "fuzz/FuzzTarget.h"

#include "bus/Kv14.h"
#include "bus/Tdev.h"

VD_FUZZ_TARGET(device_config)
{
    static TKV14* panel = new TKV14(nullptr, 0, 5, 4);
    TKV14& frame = *panel;
    const AnsiString name = FuzzScratchFolder() + "/fuzz.cfg";
    WriteFuzzFile(name, data, size);
    try {
        frame.LoadConfiguration(name);
    } catch (const Exception&) {
    }
    frame.FPendingWrites.clear();
    RequestQueue.clear();
    return 0;
}
