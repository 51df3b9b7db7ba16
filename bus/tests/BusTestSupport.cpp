// Test helpers of the bus (see BusTestSupport.h).

#include "BusTestSupport.h"

#include <cmath>

namespace bustest {

std::map<AnsiString, AnsiString> ControllerValues(const TBelvoDevice& frame, const AnsiString& identity)
{
    std::map<AnsiString, AnsiString> values;
    for (int i = 0; i < frame.ParameterCount(); ++i) {
        const ParameterDef* def = frame.Parameter(i);
        AnsiString mnemonic = def->Mnemonic;
        if (def->Numeric != 1) {
            values[mnemonic] = ">0000";
            continue;
        }
        float counts = def->Min > 0 ? def->Min : 0;
        values[mnemonic] = FormatEditValue(static_cast<float>(counts / std::pow(10.0, def->Decimals)), def->Decimals);
    }
    values["II"] = identity;
    values["V0"] = "107";
    values["CN"] = "4";
    return values;
}

int ServeQueue(TTestController& controller)
{
    int served = 0;
    for (;;) {
        TBusRequest request;
        {
            TBusWriteLock lock(QueueLock);
            if (RequestQueue.empty())
                break;
            request = RequestQueue.front();
            RequestQueue.pop_front();
        }
        ++served;
        std::optional<AnsiString> answer = controller.Respond(request.Bytes);
        if (!request.WantsAnswer)
            continue;
        TBusWriteLock lock(MailboxLock);
        ResponseMailbox[request.Ticket] = answer ? *answer : AnsiString(1, static_cast<char>(bsTimeOut));
    }
    return served;
}

void ResetBus()
{
    RequestQueue.clear();
    ResponseMailbox.clear();
    AnsiString leftover;
    TakeCommError(leftover);
}

} // namespace bustest
