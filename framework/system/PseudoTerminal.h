// A pseudo-terminal pair for tests and the controller simulator: the slave side is a serial device
// a program opens by path (optionally through a stable symbolic link), the master side is read and
// written here. The slave is kept open by this object, so the master never sees a hang-up while the
// program under test closes and reopens the port.
#pragma once

#include "framework/core/SysUtils.h"

#include <memory>

class TPseudoTerminal {
public:
    TPseudoTerminal();
    ~TPseudoTerminal();
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    // Opens a new pair in raw mode. With linkPath, a symbolic link there points to the slave; an old
    // link at that path is replaced, any other file there is an error (EOSError with the OS reason).
    void Open(const AnsiString& linkPath = AnsiString());
    // Closes both sides and removes the link if it still points to this slave.
    void Close();
    bool IsOpen() const;
    AnsiString GetSlavePath() const;
    AnsiString GetLinkPath() const;

    // Waits up to timeoutMs (negative: no limit) for bytes from the slave side and returns what is
    // there, at most maxCount bytes; empty on time-out or Interrupt().
    AnsiString Read(int maxCount, int timeoutMs);
    // Writes every byte to the slave side's input; raises EOSError when the slave side's input stays
    // full for 2 s (nothing reads it).
    void Write(const AnsiString& data);
    // Waits until bytes are readable; false on time-out or Interrupt().
    bool WaitReadable(int timeoutMs);
    // Discards bytes the slave side has not read yet and bytes it wrote that were not read here.
    void Purge();
    // Ends a wait in progress in another thread, and every later wait until ClearInterrupt().
    void Interrupt();
    void ClearInterrupt();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
