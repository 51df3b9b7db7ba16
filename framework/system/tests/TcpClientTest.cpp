// The line client against a local server: exact CR LF framing (a frame's block check can be CR or
// LF), time-outs that keep what has arrived, and every way a connection can fail or end.

#include "framework/system/IdTCPClient.h"
#include "framework/system/TcpServer.h"
#include "BlockedThread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class LineClient : public testing::Test {
protected:
    void SetUp() override
    {
        Server.Listen(0);
        Client.SetHost("127.0.0.1");
        Client.SetPort(Server.GetPort());
        Client.SetConnectTimeout(5000);
        Client.Connect();
        Peer = Server.Accept(5000);
        ASSERT_TRUE(Peer);
    }

    // Everything the server receives until `count` bytes have come (or 5 s passed).
    AnsiString Receive(size_t count)
    {
        AnsiString data;
        while (data.size() < count) {
            AnsiString chunk = Peer->Read(4096, 5000);
            if (chunk.empty())
                break;
            data += chunk;
        }
        return data;
    }

    TTcpServer Server;
    TIdTCPClient Client;
    std::unique_ptr<TTcpConnection> Peer;
};

} // namespace

TEST_F(LineClient, LinesSplitOnlyOnCrLf)
{
    const AnsiString crAsBlockCheck("\x02Kt1\x03\r", 6);      // "Kt"="1": the block check is CR
    const AnsiString lfAsBlockCheck("\x02Kt6\x03\n", 6);      // "Kt"="6": the block check is LF
    const AnsiString binary("\x00\x80\xff\x7f\x01", 5);
    struct Case { AnsiString line; } cases[] = {
        {crAsBlockCheck}, {lfAsBlockCheck}, {"a\nb\rc"}, {binary}, {""}, {"\n\r"}, {"ERROR=TIMEOUT"},
    };
    AnsiString stream;
    for (const Case& c : cases)
        stream += c.line + "\r\n";
    // Sent whole and then byte by byte, so a terminator also arrives split across reads.
    Peer->Write(stream);
    for (const Case& c : cases)
        EXPECT_EQ(Client.ReadLn("\r\n", 5000), c.line);
    for (char byte : stream)
        Peer->Write(AnsiString(1, byte));
    for (const Case& c : cases) {
        EXPECT_EQ(Client.ReadLn("\r\n", 5000), c.line);
        EXPECT_FALSE(Client.ReadLnTimedOut());
    }
}

TEST_F(LineClient, WriteLnAppendsCrLfAndSendsEveryByte)
{
    const AnsiString handshake = "USER=Vapordeck BAUD=9600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 ";
    const AnsiString frame("\x04" "0011\x02" "1OF1\x03\n", 12);
    Client.WriteLn(handshake);
    Client.WriteLn(frame);
    EXPECT_EQ(Receive(handshake.size() + frame.size() + 4), handshake + "\r\n" + frame + "\r\n");
}

TEST_F(LineClient, TimeOutReturnsEmptyAndKeepsThePartialLine)
{
    Peer->Write("\x02" "1PV23");
    EXPECT_EQ(Client.ReadLn("\r\n", 100), "");
    EXPECT_TRUE(Client.ReadLnTimedOut());
    Peer->Write(".4\x03/\r\n");
    EXPECT_EQ(Client.ReadLn("\r\n", 5000), "\x02" "1PV23.4\x03/");
    EXPECT_FALSE(Client.ReadLnTimedOut());

    // The client's ReadTimeout stands in when no time-out is given.
    Client.SetReadTimeout(100);
    EXPECT_EQ(Client.ReadLn(), "");
    EXPECT_TRUE(Client.ReadLnTimedOut());
    EXPECT_TRUE(Client.Connected());

    // A negative time-out from the settings does not wait for ever on a silent peer.
    EXPECT_EQ(Client.ReadLn("\r\n", -5000), "");
    EXPECT_TRUE(Client.ReadLnTimedOut());
}

TEST_F(LineClient, EachReadEndsAtItsOwnTimeOutWhateverTheReadBeforeWaited)
{
    // Reads that wait without limit, long and short in turn: a short one on a silent peer still ends,
    // and what comes after it is read whole.
    const int timeOuts[] = {IdTimeoutInfinite, 5000, 100, 4000, IdTimeoutInfinite, 50};
    int line = 0;
    for (int timeOut : timeOuts) {
        const AnsiString text = "\x02" "1PV" + std::to_string(++line) + "\x03";
        Peer->Write(text + "\r\n");
        EXPECT_EQ(Client.ReadLn("\r\n", timeOut), text);
        EXPECT_FALSE(Client.ReadLnTimedOut());
        EXPECT_EQ(Client.ReadLn("\r\n", 60), "");
        EXPECT_TRUE(Client.ReadLnTimedOut()) << "after a read with time-out " << timeOut;
    }
}

TEST_F(LineClient, AWriteLargerThanTheSocketTakesAtOnceArrivesWhole)
{
    // Far beyond the socket buffers: the write waits for room while the peer reads.
    AnsiString block;
    for (int i = 0; i < (4 << 20); ++i)
        block += static_cast<char>('a' + i % 26);
    AnsiString received;
    std::thread reader([&] { received = Receive(block.size() + 2); });
    Client.WriteLn(block);
    reader.join();
    EXPECT_EQ(received.size(), block.size() + 2);
    EXPECT_TRUE(received == block + "\r\n");
}

TEST_F(LineClient, PeerCloseRaisesAfterTheLinesItSent)
{
    Peer->Write("last\r\npartial");
    Peer->Close();
    EXPECT_EQ(Client.ReadLn("\r\n", 5000), "last");
    EXPECT_THROW(Client.ReadLn("\r\n", 5000), EIdConnClosedGracefully);
    EXPECT_FALSE(Client.Connected());
    EXPECT_THROW(Client.WriteLn("x"), EIdException);
}

TEST_F(LineClient, ResetRaisesASocketErrorWithTheReason)
{
    Peer->Close(true);
    try {
        Client.ReadLn("\r\n", 5000);
        FAIL() << "no exception";
    } catch (const EIdSocketError& e) {
        EXPECT_NE(e.Message().find("Connection reset by peer"), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(Client.Connected());
}

TEST_F(LineClient, AnotherThreadCanAskAndDisconnectWhileAReadWaits)
{
    bool notConnected = false;
    std::atomic<int> readerId{0};
    std::thread worker([&] {
        readerId = testsupport::CurrentThreadId();
        try {
            Client.ReadLn("\r\n", IdTimeoutInfinite);
        } catch (const EIdNotConnected&) {
            notConnected = true;
        }
    });
    while (readerId == 0)
        std::this_thread::yield();
    ASSERT_TRUE(testsupport::WaitUntilBlocked(readerId)) << "the read never started waiting";
    EXPECT_TRUE(Client.Connected());   // answered while the read waits, not after it
    Client.Disconnect();
    worker.join();
    EXPECT_TRUE(notConnected);
    EXPECT_FALSE(Client.Connected());
    Client.Disconnect();   // harmless when already closed
    EXPECT_THROW(Client.ReadLn(), EIdNotConnected);
}

TEST_F(LineClient, OverlongLineRaisesOnceAndIsDroppedUpToItsEndSoTheNextLineReads)
{
    Client.SetMaxLineLength(64);
    Peer->Write("first\r\n" + AnsiString(200, 'x'));
    EXPECT_EQ(Client.ReadLn("\r\n", 5000), "first");
    EXPECT_THROW(Client.ReadLn("\r\n", 5000), EIdReadLnMaxLineLengthExceeded);
    // The rest of the run comes later, its line end split across two sends.
    Peer->Write(AnsiString(5000, 'y') + "\r");
    EXPECT_EQ(Client.ReadLn("\r\n", 200), "");
    EXPECT_TRUE(Client.ReadLnTimedOut());
    Peer->Write("\nnext\r\n");
    EXPECT_EQ(Client.ReadLn("\r\n", 5000), "next");
    EXPECT_FALSE(Client.ReadLnTimedOut());
}

TEST_F(LineClient, WhatHasComeOfAnOverlongLineIsDroppedAtOnceSoAReadThatDoesNotWaitFindsTheNextLine)
{
    // A flooding gateway leaves a backlog in the system's buffers: the reads that do not wait (the
    // worker's look for stale answers) must not take it a small piece at a time.
    Client.SetMaxLineLength(1024);
    Peer->Write(AnsiString(60 * 1024, 'x') + "\r\nafter\r\n");
    EXPECT_THROW(Client.ReadLn("\r\n", 5000), EIdReadLnMaxLineLengthExceeded);
    AnsiString line = Client.ReadLn("\r\n", 0);
    // The system may hand over what is in flight a moment later: one more look then.
    if (line.empty())
        line = Client.ReadLn("\r\n", 0);
    EXPECT_EQ(line, "after");
}

TEST_F(LineClient, APeerThatFloodsWithoutALineEndIsNotTakenInBeyondTheLineLength)
{
    Client.SetMaxLineLength(1024);
    // Far more than the system's buffers hold: the peer's sending stops where the client stops taking.
    std::atomic<bool> finished{false};
    std::atomic<size_t> sent{0};
    std::thread flood([&] {
        const AnsiString chunk(64 * 1024, 'x');
        try {
            while (sent < (size_t(64) << 20)) {
                Peer->Write(chunk, 500);
                sent += chunk.size();
            }
        } catch (const Exception&) {
            // Nobody takes more.
        }
        finished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(Client.Connected());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Peer->Interrupt();
    flood.join();
    EXPECT_LT(sent.load(), size_t(32) << 20) << "the client took in everything the peer sent";
}

TEST(LineClientConnect, ClosedPortFailsWithTheReason)
{
    TTcpServer server;
    server.Listen(0);
    int port = server.GetPort();
    server.Close();
    TIdTCPClient client;
    client.SetHost("127.0.0.1");
    client.SetPort(port);
    client.SetConnectTimeout(2000);
    try {
        client.Connect();
        FAIL() << "connected to a closed port";
    } catch (const EIdSocketError& e) {
        EXPECT_NE(e.Message().find("Connection refused"), AnsiString::npos) << e.Message();
        EXPECT_NE(e.Message().find("127.0.0.1:" + std::to_string(port)), AnsiString::npos) << e.Message();
    }
    EXPECT_FALSE(client.Connected());
}

TEST(LineClientConnect, ConnectTimeOutFailsCleanly)
{
    // A listener whose accept queue is full drops further connection attempts, so they hang in the
    // handshake until the client's own time-out ends them.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);

    std::vector<std::unique_ptr<TIdTCPClient>> fillers;
    bool timedOut = false;
    for (int attempt = 0; attempt < 8 && !timedOut; ++attempt) {
        auto client = std::make_unique<TIdTCPClient>();
        client->SetHost("127.0.0.1");
        client->SetPort(port);
        client->SetConnectTimeout(300);
        try {
            client->Connect();
            fillers.push_back(std::move(client));
        } catch (const EIdConnectTimeout& e) {
            timedOut = true;
            EXPECT_NE(e.Message().find("timed out"), AnsiString::npos) << e.Message();
            EXPECT_FALSE(client->Connected());
        }
    }
    EXPECT_TRUE(timedOut);
    ::close(listener);
}

TEST(LineClientOwner, FreeingTheOwnerClosesTheConnection)
{
    TTcpServer server;
    server.Listen(0);
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* client = new TIdTCPClient(owner.get());
    client->SetHost("127.0.0.1");
    client->SetPort(server.GetPort());
    client->Connect();
    auto peer = server.Accept(5000);
    ASSERT_TRUE(peer);
    owner.reset();
    EXPECT_EQ(peer->Read(16, 5000), "");
    EXPECT_FALSE(peer->IsOpen());
}
