// Test helpers for the bus: answer frames, hex dumps, a small controller that answers requests from
// a table of values, and a stand-in for the worker that serves the queue in-process.
#pragma once

#include "bus/Tdev.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bustest {

inline AnsiString Bytes(std::initializer_list<int> values)
{
    AnsiString bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

inline std::string Hex(const AnsiString& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        text += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}

inline char BlockCheck(const AnsiString& text)
{
    char check = 0;
    for (char c : text)
        check ^= c;
    return check;
}

// STX echo value ETX and the block check, as a controller answers a read.
inline AnsiString Answer(const AnsiString& echo, const AnsiString& value)
{
    AnsiString text = echo + value + BusChar::ETX;
    return BusChar::STX + text + BlockCheck(text);
}

// A controller on the bus, answering from its table of raw values. Unknown mnemonics answer EOT.
class TTestController {
public:
    TTestController(int address, std::map<AnsiString, AnsiString> values)
        : FAddress(address), FValues(std::move(values))
    {
    }

    // The answer to one request, or nothing when the controller stays silent or is not addressed.
    std::optional<AnsiString> Respond(const AnsiString& request)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        if (request.size() < 6 || request[0] != BusChar::EOT)
            return std::nullopt;
        AnsiString address = request.substr(1, 4);
        char g = static_cast<char>('0' + FAddress / 10);
        char u = static_cast<char>('0' + FAddress % 10);
        bool mine = address == AnsiString{g, g, u, u};
        bool group = address == AnsiString{g, g, '~', '~'} || address == "~~~~";
        if (request.back() == BusChar::ENQ) {
            ++FReads;
            if (!mine || FSilent)
                return std::nullopt;
            AnsiString mnemonic = request.substr(5, request.size() - 6);
            auto it = FValues.find(mnemonic);
            if (it == FValues.end())
                return AnsiString(1, BusChar::EOT);
            return Answer(mnemonic, it->second);
        }
        if (request[5] != BusChar::STX || (!mine && !group))
            return std::nullopt;
        std::size_t etx = request.find(BusChar::ETX, 6);
        if (etx == AnsiString::npos || etx + 1 >= request.size())
            return std::nullopt;
        AnsiString text = request.substr(6, etx - 5);
        if (BlockCheck(text) != request[etx + 1])
            return std::nullopt;
        AnsiString body = request.substr(6, etx - 6);
        AnsiString mnemonic = FValues.count(body.substr(0, 3)) ? body.substr(0, 3) : body.substr(0, 2);
        AnsiString value = body.substr(mnemonic.size());
        FWrites.push_back(mnemonic + "=" + value);
        if (FSilent || FSilentWrites > 0) {
            if (FSilentWrites > 0)
                --FSilentWrites;
            return std::nullopt;
        }
        if (FRefused.count(mnemonic))
            return AnsiString(1, BusChar::NAK);
        if (mnemonic == "SW" && FOnStatusWrite)
            FOnStatusWrite(value);
        FValues[mnemonic] = value;
        return mine ? std::optional<AnsiString>(AnsiString(1, BusChar::ACK)) : std::nullopt;
    }

    void Set(const AnsiString& mnemonic, const AnsiString& value)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FValues[mnemonic] = value;
    }
    AnsiString Get(const AnsiString& mnemonic)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FValues[mnemonic];
    }
    void SetSilent(bool silent)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FSilent = silent;
    }
    void SilenceWrites(int count)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FSilentWrites = count;
    }
    void Refuse(const AnsiString& mnemonic)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FRefused[mnemonic] = true;
    }
    std::vector<AnsiString> Writes()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FWrites;
    }
    int Reads()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FReads;
    }

    std::function<void(const AnsiString&)> FOnStatusWrite;

private:
    std::mutex FMutex;
    int FAddress;
    std::map<AnsiString, AnsiString> FValues;
    std::map<AnsiString, bool> FRefused;
    std::vector<AnsiString> FWrites;
    bool FSilent = false;
    int FSilentWrites = 0;
    int FReads = 0;
};

// Values a controller of each model answers with: every row of its table, in range, status words
// clear. The identity decides the model.
std::map<AnsiString, AnsiString> ControllerValues(const TBelvoDevice& frame, const AnsiString& identity);

// Serves the request queue in-process, in its order, as the worker would with the link down: every
// request goes to the controller and its answer (or the time-out status) is filed under its ticket.
// Returns the number of requests served.
int ServeQueue(TTestController& controller);

// Empties the shared queue and mailbox between tests (no frame may exist).
void ResetBus();

} // namespace bustest
