// A small TCP listener for tests and the controller simulator's gateway mode: listen on a local
// address, accept connections, and read and write each with time-outs. Blocking calls can be ended
// from another thread with Interrupt(), so a server thread stops promptly.
#pragma once

#include "framework/core/SysUtils.h"

#include <memory>

VD_DECLARE_EXCEPTION(ETcpError, EOSError);

class TTcpConnection {
public:
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    // Waits up to timeoutMs (negative: no limit) and returns the bytes that came, at most maxCount.
    // Empty on time-out, on Interrupt() and when the peer has closed; IsOpen() tells the last apart.
    AnsiString Read(int maxCount, int timeoutMs);
    // Sends every byte; raises ETcpError (with the OS reason) when the connection is lost, and when
    // timeoutMs (negative: no limit) passes or Interrupt() comes before everything is sent.
    void Write(const AnsiString& data, int timeoutMs = -1);
    // Closes the connection; with reset the peer sees a connection reset instead of an orderly close.
    void Close(bool reset = false);
    // False once closed here or by the peer.
    bool IsOpen() const;
    AnsiString GetPeerAddress() const;
    void Interrupt();
    void ClearInterrupt();

private:
    friend class TTcpServer;
    struct TImpl;
    explicit TTcpConnection(std::unique_ptr<TImpl> impl);
    std::unique_ptr<TImpl> FImpl;
};

class TTcpServer {
public:
    TTcpServer();
    ~TTcpServer();
    TTcpServer(const TTcpServer&) = delete;
    TTcpServer& operator=(const TTcpServer&) = delete;

    // Listens on host (an IPv4 address) and port; port 0 lets the system pick one (see GetPort()).
    // Raises ETcpError, for example when the port is taken.
    void Listen(int port, const AnsiString& host = "127.0.0.1");
    int GetPort() const;
    bool IsListening() const;
    // The next connection, or null when timeoutMs (negative: no limit) passed or Interrupt() was called.
    std::unique_ptr<TTcpConnection> Accept(int timeoutMs);
    void Close();
    void Interrupt();
    void ClearInterrupt();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
