// The line-oriented TCP client the gateway link uses: connect with a time-out, write a line with CR LF
// appended, read a line up to a terminator with a time-out. Lines are 8-bit clean: only the exact
// terminator splits them, so a lone CR or LF, NUL and bytes from 0x80 up travel inside a line (a
// frame's block check byte can itself be CR or LF).
#pragma once

#include "framework/core/Classes.h"
#include "framework/core/SysUtils.h"

#include <memory>

VD_DECLARE_EXCEPTION(EIdException, Exception);
VD_DECLARE_EXCEPTION(EIdAlreadyConnected, EIdException);
VD_DECLARE_EXCEPTION(EIdNotConnected, EIdException);
VD_DECLARE_EXCEPTION(EIdConnectTimeout, EIdException);
VD_DECLARE_EXCEPTION(EIdConnClosedGracefully, EIdException);
VD_DECLARE_EXCEPTION(EIdReadLnMaxLineLengthExceeded, EIdException);

// A socket call failed; the message carries the OS reason, LastError() its error number.
class EIdSocketError : public EIdException {
public:
    EIdSocketError(const AnsiString& message, int lastError) : EIdException(message), FLastError(lastError) {}
    int LastError() const { return FLastError; }

private:
    int FLastError = 0;
};

// Time-out arguments: the client's ReadTimeout, or no limit. Any other negative time-out counts as 0.
inline constexpr int IdTimeoutDefault = -1;
inline constexpr int IdTimeoutInfinite = -2;

// A component: an owner frees it, and freeing it closes the connection.
class TIdTCPClient : public TComponent {
public:
    explicit TIdTCPClient(TComponent* owner = nullptr);
    ~TIdTCPClient() override;
    TIdTCPClient(const TIdTCPClient&) = delete;
    TIdTCPClient& operator=(const TIdTCPClient&) = delete;

    AnsiString GetHost() const { return FHost; }
    void SetHost(const AnsiString& value) { FHost = value; }
    int GetPort() const { return FPort; }
    void SetPort(int value) { FPort = value; }
    // Milliseconds; 0 or less waits without limit.
    int GetReadTimeout() const { return FReadTimeout; }
    void SetReadTimeout(int value) { FReadTimeout = value; }
    int GetConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int value) { FConnectTimeout = value; }
    // Longest line ReadLn accepts (terminator excluded); a peer that sends more raises
    // EIdReadLnMaxLineLengthExceeded once for that line, whose bytes up to its terminator are then
    // dropped, so the next ReadLn returns the line after it. Nothing the peer sends grows the buffer
    // much beyond this length.
    int GetMaxLineLength() const { return FMaxLineLength; }
    void SetMaxLineLength(int value) { FMaxLineLength = value; }

    // Connects to Host:Port, trying each address the name resolves to. Raises EIdAlreadyConnected,
    // EIdConnectTimeout when ConnectTimeout (0: the system's own limit) passes, EIdSocketError otherwise.
    void Connect();
    // Closes the connection; safe from another thread while ReadLn or WriteLn waits (they raise
    // EIdNotConnected), and harmless when not connected.
    void Disconnect();
    // True while the connection is open and not closed by the peer, or lines it sent are still unread.
    // Never waits for a ReadLn in progress on another thread.
    bool Connected();

    // Sends text followed by CR LF. Raises EIdNotConnected, EIdConnClosedGracefully (the peer closed)
    // or EIdSocketError when the connection is lost.
    void WriteLn(const AnsiString& text);
    void Write(const AnsiString& bytes);
    // Returns the next line without its terminator. When timeoutMs passes first, returns "" and
    // ReadLnTimedOut() is true (what arrived so far stays buffered). Raises EIdConnClosedGracefully
    // when the peer closed before a whole line came (the incomplete rest is dropped), EIdSocketError
    // on a reset, EIdNotConnected
    // when not connected.
    AnsiString ReadLn(const AnsiString& terminator = "\r\n", int timeoutMs = IdTimeoutDefault);
    bool ReadLnTimedOut() const { return FReadLnTimedOut; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    AnsiString FHost;
    int FPort = 0;
    int FReadTimeout = 0;
    int FConnectTimeout = 0;
    int FMaxLineLength = 16 * 1024;
    bool FReadLnTimedOut = false;
};
