// The link settings in the settings store, the gateway handshake and the opening and closing of the
// serial port and of the gateway.

#include "app/MainLink.h"
#include "language/Ulanguage.h"
#include "bus/LinkSettings.h"
#include "framework/system/CommApi.h"
#include "framework/system/IdTCPClient.h"
#include "framework/system/PseudoTerminal.h"
#include "framework/system/Registry.h"
#include "framework/system/SerialPortList.h"
#include "framework/controls/Forms.h"
#include "framework/system/TcpServer.h"

#include "AppTestSupport.h"

#include <thread>

namespace {

// Each test keeps its settings under a key of its own and puts the link globals back afterwards.
class LinkTest : public ::testing::Test {
protected:
    // Gives the test an empty settings key named after the test itself, so no two tests of this
    // fixture share stored values, and puts an unconnected client behind the global TcpClient that
    // the link code works on.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Key = AnsiString("\\Software\\VapordeckTests\\") + info->name() + "\\";
        TRegistry registry;
        // Values left by an earlier run would count as stored settings and hide the defaults.
        registry.DeleteKey(Key);
        Client = std::make_unique<TIdTCPClient>(nullptr);
        // The global only borrows the client. Client owns it, which is why TearDown sets TcpClient
        // to null before the fixture is destroyed.
        TcpClient = Client.get();
    }

    void TearDown() override
    {
        // Both kinds are closed whichever one the test opened, and while TcpClient still points to
        // a live object.
        CloseLink(0);
        CloseLink(1);
        TcpClient = nullptr;
        ConnectionType = 0;
        CommPort = "COM1";
        TcpIpAddress = "localhost";
        TcpPort = 9099;
        // Index 0 is 1200 baud, not the 9600 of index 3 that ReadLinkSettings writes by default. A
        // test that expects 9600 has to set BaudRate or read the settings first.
        BaudRate = 0;
        TimeOutCom = 50;
        TimeOutTCP = 5000;
        LinkReady = false;
    }

    // Puts one value in the store before ReadLinkSettings runs, creating the key if needed. A
    // failed ASSERT here marks the test as failed but leaves only this helper, so the test body
    // goes on.
    void WriteConnectionValue(const AnsiString& name, int value)
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(Key + "Connection\\", true));
        registry.WriteInteger(name, value);
    }

    AnsiString Key;
    std::unique_ptr<TIdTCPClient> Client;
    TMessageRecorder Messages;
};

// A gateway on a free local port: accepts one connection, reads the handshake line and answers with
// what reply() makes of it (nothing: no answer; the connection stays open until the test ends).
class TGatewayStub {
public:
    // Listens before the thread starts, so Port() is valid and a client can connect as soon as the
    // constructor returns. The thread is started in the body, not in the initializer list, because
    // FReceived is declared after FThread and must exist before Serve uses it.
    explicit TGatewayStub(std::function<AnsiString(const AnsiString& line)> reply) : FReply(std::move(reply))
    {
        FServer.Listen(0);
        FThread = std::thread([this] { Serve(); });
    }
    ~TGatewayStub()
    {
        // Without a wake-up the join below could wait up to 5 seconds for Accept, or 10 for the
        // last Read in Serve.
        FServer.Interrupt();
        if (FConnection)
            FConnection->Interrupt();
        // Serve uses the members, so it must have ended before they are destroyed. Destroying a
        // thread that is still joinable would also end the program.
        FThread.join();
    }
    int Port() const { return FServer.GetPort(); }
    // What came from the client, terminator included.
    AnsiString Received() const { return FReceived; }

private:
    void Serve()
    {
        FConnection = FServer.Accept(5000);
        if (!FConnection)
            return;
        // TCP keeps no message borders, so the line may come in several pieces and is gathered
        // until its terminator is there. An empty read gives up without an answer.
        while (FReceived.find("\r\n") == AnsiString::npos) {
            const AnsiString bytes = FConnection->Read(256, 5000);
            if (bytes.empty())
                return;
            FReceived += bytes;
        }
        // reply() gets the line without CR LF but with its trailing blank: "RET=1 \r\n" arrives as
        // "RET=1 ". A reply has to add its own terminator.
        const AnsiString answer = FReply(FReceived.substr(0, FReceived.find("\r\n")));
        if (!answer.empty())
            FConnection->Write(answer);
        // Hold the connection until the stub goes, as a gateway would.
        FConnection->Read(1, 10000);
    }

    std::function<AnsiString(const AnsiString&)> FReply;
    TTcpServer FServer;
    std::unique_ptr<TTcpConnection> FConnection;
    std::thread FThread;
    // Filled by the server thread without a lock. A test may read it once OpenLink has succeeded,
    // because the echo is sent only after the last append.
    AnsiString FReceived;
};

TEST_F(LinkTest, MissingSettingsAreWrittenWithTheirDefaultsThenRead)
{
    ReadLinkSettings(Key);

    EXPECT_EQ(ConnectionType.load(), 0);
    EXPECT_EQ(CommPort, "COM1");
    EXPECT_EQ(TcpIpAddress, "localhost");
    EXPECT_EQ(TcpPort, 9099);
    // BaudRate is an index into the table of speeds, not a speed; 3 stands for 9600.
    EXPECT_EQ(BaudRate, 3);
    EXPECT_EQ(TimeOutCom.load(), 50);
    EXPECT_EQ(TimeOutTCP.load(), 5000);

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key + "Connection\\", false));
    // Comparing whole vectors checks the order of the names too, and that no further value was
    // written.
    EXPECT_EQ(registry.GetValueNames(), (std::vector<AnsiString>{"ConnectionType", "CommPort", "TcpIpAddress",
                                                                 "TcpPort", "BaudRate", "TimeOutCom", "TimeOutTCP"}));
    EXPECT_EQ(registry.ReadInteger("BaudRate"), 3);
    EXPECT_EQ(registry.ReadString("CommPort"), "COM1");
    EXPECT_EQ(registry.ReadInteger("TimeOutTCP"), 5000);
}

TEST_F(LinkTest, StoredSettingsWinAndHandEditedOnesAreReadLeniently)
{
    WriteConnectionValue("TcpPort", 4001);
    WriteConnectionValue("TimeOutCom", 120);
    // Neither 7 nor 12 is a value the program knows. They are made usable on reading, while the
    // store keeps them, as the end of the test checks.
    WriteConnectionValue("ConnectionType", 7);
    WriteConnectionValue("BaudRate", 12);

    ReadLinkSettings(Key);

    EXPECT_EQ(TcpPort, 4001);
    EXPECT_EQ(TimeOutCom.load(), 120);
    EXPECT_EQ(ConnectionType.load(), 1);  // any non-zero type is the gateway
    EXPECT_EQ(LinkBaudRate(), 9600);      // an index outside the table runs at the default speed

    // What the user stored stays as it is.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key + "Connection\\", false));
    EXPECT_EQ(registry.ReadInteger("ConnectionType"), 7);
    EXPECT_EQ(registry.ReadInteger("BaudRate"), 12);
}

TEST_F(LinkTest, WrittenSettingsAreReadBack)
{
    ConnectionType = 1;
    CommPort = "/dev/ttyUSB0";
    TcpIpAddress = "gateway.local";
    TcpPort = 5020;
    BaudRate = 6;
    TimeOutCom = 80;
    TimeOutTCP = 2500;
    WriteLinkSettings(Key);

    // Every setting is changed first, so a value that ReadLinkSettings failed to load could not
    // pass as one left over in memory.
    ConnectionType = 0;
    CommPort = TcpIpAddress = "";
    TcpPort = BaudRate = TimeOutCom = TimeOutTCP = 0;
    ReadLinkSettings(Key);

    EXPECT_EQ(ConnectionType.load(), 1);
    EXPECT_EQ(CommPort, "/dev/ttyUSB0");
    EXPECT_EQ(TcpIpAddress, "gateway.local");
    EXPECT_EQ(TcpPort, 5020);
    EXPECT_EQ(BaudRate, 6);
    EXPECT_EQ(TimeOutCom.load(), 80);
    EXPECT_EQ(TimeOutTCP.load(), 2500);
}

TEST_F(LinkTest, HandshakeLineCarriesTheLineSettings)
{
    struct Case {
        // The index as kept in BaudRate; the line carries the speed it selects, so 0 gives
        // BAUD=1200 and 7 gives BAUD=57600. The time-out goes into TOUT unchanged, zero included.
        int baudRate;
        int timeOutCom;
        AnsiString line;
    } cases[] = {
        {3, 50, "USER=Vapordeck BAUD=9600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 "},
        {0, 50, "USER=Vapordeck BAUD=1200 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 "},
        {6, 0, "USER=Vapordeck BAUD=38400 PARITY=EVEN DATAB=7 STOPB=1 TOUT=0 RET=1 "},  // the item shown as 28800
        {7, 5000, "USER=Vapordeck BAUD=57600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=5000 RET=1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        BaudRate = c.baudRate;
        TimeOutCom = c.timeOutCom;
        EXPECT_EQ(GatewayHandshakeLine(), c.line);
    }
}

TEST_F(LinkTest, GatewayThatEchoesTheHandshakeByteForByteIsReady)
{
    // Serve has cut the terminator off, so it is put back here. The blank before it is part of the
    // echo, and the next test shows that an answer lacking it is refused.
    TGatewayStub gateway([](const AnsiString& line) { return line + "\r\n"; });
    TcpIpAddress = "127.0.0.1";
    TcpPort = gateway.Port();
    BaudRate = 3;

    EXPECT_TRUE(OpenLink(1));
    EXPECT_EQ(gateway.Received(), "USER=Vapordeck BAUD=9600 PARITY=EVEN DATAB=7 STOPB=1 TOUT=50 RET=1 \r\n");
    EXPECT_TRUE(Messages.Shown.empty());
    EXPECT_TRUE(TcpClient->Connected());

    CloseLink(1);
    EXPECT_FALSE(TcpClient->Connected());
    CloseLink(1);  // closing again is harmless
}

TEST_F(LinkTest, GatewayFailuresAreShownAndTheLinkIsNotReady)
{
    struct Case {
        const char* what;
        std::function<AnsiString(const AnsiString&)> reply;
        const WideString* message;
        bool startsWithOnly;  // the exception's message follows " - "
    } cases[] = {
        {"answer without the trailing blank", [](const AnsiString& line) { return line.substr(0, line.size() - 1) + "\r\n"; },
         &StrNeisprServ, false},
        {"refusal", [](const AnsiString&) { return AnsiString("ERROR=BAUD\r\n"); }, &StrNeisprServ, false},
        {"silence", [](const AnsiString&) { return AnsiString(); }, &StrNoPristupServ, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages.Shown.clear();
        TGatewayStub gateway(c.reply);
        TcpIpAddress = "127.0.0.1";
        TcpPort = gateway.Port();
        // The silent case can end only by a time-out, and the stub holds its connection for up to
        // 10 seconds. 300 ms keeps the wait short.
        TimeOutTCP = 300;

        EXPECT_FALSE(OpenLink(1));
        ASSERT_EQ(Messages.Shown.size(), 1u);
        EXPECT_EQ(Messages.Shown[0].Type, mtError);
        // rfind from position 0 can match only at the very start, so a result of 0 means that the
        // text begins with the message. What follows " - " is left unchecked.
        if (c.startsWithOnly)
            EXPECT_EQ(Messages.Shown[0].Text.rfind(*c.message + u" - ", 0), 0u);
        else
            EXPECT_EQ(Messages.Shown[0].Text, *c.message);
        CloseLink(1);
    }
}

TEST_F(LinkTest, UnreachableGatewayIsShownWithTheReason)
{
    int freePort = 0;
    {
        // The system picks a free port, and the probe gives it up at the end of the block. The
        // number is then known while nothing listens on it.
        TTcpServer probe;
        probe.Listen(0);
        freePort = probe.GetPort();
    }
    TcpIpAddress = "127.0.0.1";
    TcpPort = freePort;

    EXPECT_FALSE(OpenLink(1));
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].Text.rfind(StrNoPristupServ + u" - ", 0), 0u);
    // The 3 is the length of " - ", so the text must go on with at least one character of the
    // reason.
    EXPECT_GT(Messages.Shown[0].Text.size(), StrNoPristupServ.size() + 3);
}

TEST_F(LinkTest, AConnectionLeftByARefusedHandshakeDoesNotBlockTheNextOpen)
{
    // This stub outlives the second OpenLink, so its connection is still open at the gateway's end
    // when the new one is made. OpenLink has to drop it by itself, as the test doesn't call
    // CloseLink in between.
    TGatewayStub refusing([](const AnsiString&) { return AnsiString("NO\r\n"); });
    TcpIpAddress = "127.0.0.1";
    TcpPort = refusing.Port();
    EXPECT_FALSE(OpenLink(1));
    EXPECT_TRUE(TcpClient->Connected());  // the refused connection is left as it was

    TGatewayStub echoing([](const AnsiString& line) { return line + "\r\n"; });
    TcpPort = echoing.Port();
    EXPECT_TRUE(OpenLink(1));
    // The only message comes from the refusal; the second open adds none.
    EXPECT_EQ(Messages.Texts(), std::vector<WideString>{StrNeisprServ});
}

TEST_F(LinkTest, SerialPortOpensWithTheLinesSettingsAndClosesOnce)
{
    // A pseudo-terminal takes the place of the serial hardware: its slave path is opened like a
    // port.
    TPseudoTerminal pty;
    pty.Open();
    CommPort = pty.GetSlavePath();
    BaudRate = 6;

    ASSERT_TRUE(OpenLink(0));
    EXPECT_TRUE(Messages.Shown.empty());
    const HANDLE handle = CommHandle.load();
    ASSERT_NE(handle, HANDLE(0));

    DCB dcb;
    ASSERT_TRUE(GetCommState(handle, &dcb));
    EXPECT_EQ(dcb.BaudRate, 38400u);
    // With toggling, RTS is raised while bytes wait to be sent and dropped afterwards, which is
    // how a half-duplex converter learns the direction.
    EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_TOGGLE);
    EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_DISABLE);
    COMMTIMEOUTS timeouts;
    ASSERT_TRUE(GetCommTimeouts(handle, &timeouts));
    // The interval limits the gap between two bytes. The total is multiplier times bytes plus
    // constant: reading 10 bytes may take 5 * 10 + 1000 = 1050 ms, writing them 5 * 10 + 100 = 150
    // ms.
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 50u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 5u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 1000u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 5u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 100u);

    // The port is ours alone while open, free again once closed; closing twice does no harm.
    EXPECT_EQ(CreateFile(CommPort.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseLink(0));
    EXPECT_EQ(CommHandle.load(), HANDLE(0));
    EXPECT_TRUE(CloseLink(0));
    // Opening again proves that the port was really released. TearDown closes this one.
    ASSERT_TRUE(OpenLink(0));
}

TEST_F(LinkTest, MissingSerialPortIsShownAndNotReady)
{
    CommPort = "/dev/vapordeck-no-such-port";
    EXPECT_FALSE(OpenLink(0));
    EXPECT_EQ(Messages.Texts(), std::vector<WideString>{StrNeisprCom});
    // A failed open must leave zero here, not INVALID_HANDLE_VALUE, since zero is what marks the
    // port as closed.
    EXPECT_EQ(CommHandle.load(), HANDLE(0));

    Messages.Shown.clear();
    CommPort = "";  // no port chosen in the dialog
    EXPECT_FALSE(OpenLink(0));
    EXPECT_EQ(Messages.Texts(), std::vector<WideString>{StrNeisprCom});
}

TEST_F(LinkTest, ASerialPortMissingAtTheStartIsOpenedByItselfOnceItIsThere)
{
    // The converter is not plugged in: the failure goes to the caller, and nothing opens.
    const AnsiString port = (std::filesystem::temp_directory_path() /
                             ("vd-port-" + std::to_string(std::random_device()()))).string();
    ConnectionType = 0;
    CommPort = port;
    WideString failure;
    // Given a second argument, OpenLink stores the failure text there instead of showing it, so no
    // message is recorded.
    EXPECT_FALSE(OpenLink(0, &failure));
    EXPECT_EQ(failure, StrNeisprCom);
    EXPECT_TRUE(Messages.Shown.empty());
    KeepReachingLink();
    EXPECT_FALSE(RetrySerialLink());
    EXPECT_FALSE(LinkReady.load());

    // Plugged in: the next try opens it, without a word.
    TPseudoTerminal pty;
    // The terminal appears under the very path that was missing, so CommPort needs no change
    // between the two tries.
    pty.Open(port);
    EXPECT_TRUE(RetrySerialLink());
    // RetrySerialLink marks the link ready as well as opening it; the test never calls
    // SetLinkReady.
    EXPECT_TRUE(LinkReady.load());
    EXPECT_NE(CommHandle.load(), HANDLE(0));
    EXPECT_TRUE(Messages.Shown.empty());
    CloseLink(0);
    pty.Close();
}

TEST_F(LinkTest, ReplacingTheLinkWritesTheSettingsAndOpensTheNewOne)
{
    TPseudoTerminal pty;
    pty.Open();
    CommPort = pty.GetSlavePath();
    ASSERT_TRUE(OpenLink(0));
    SetLinkReady(true);

    TGatewayStub gateway([](const AnsiString& line) { return line + "\r\n"; });
    ConnectionType = 1;
    TcpIpAddress = "127.0.0.1";
    TcpPort = gateway.Port();
    // The second argument is the type of the link to close. ConnectionType can't tell it, because
    // it already holds the new type, as the dialog would leave it.
    EXPECT_TRUE(ReplaceLink(Key, 0));
    EXPECT_TRUE(LinkReady.load());
    EXPECT_EQ(CommHandle.load(), HANDLE(0));  // the serial port was closed

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key + "Connection\\", false));
    EXPECT_EQ(registry.ReadInteger("ConnectionType"), 1);
    EXPECT_EQ(registry.ReadInteger("TcpPort"), gateway.Port());

    // A failed open leaves the link down, with the tried settings stored.
    TcpPort = 1;
    // Now the gateway is the old link, hence 1. The settings are written although the open fails,
    // so the store ends with port 1.
    EXPECT_FALSE(ReplaceLink(Key, 1));
    EXPECT_FALSE(LinkReady.load());
    EXPECT_EQ(registry.ReadInteger("TcpPort"), 1);
}

} // namespace

namespace {

TEST_F(LinkTest, CommunicationCommandRepeatsTheDialogUntilTheLinkIsReady)
{
    TGatewayStub gateway([](const AnsiString& line) { return line + "\r\n"; });
    int shown = 0;
    // The lambda plays the dialog: it changes the globals as a user would and returns the button
    // pressed. After mrOk with a failed open the command calls it again, so the count of calls
    // shows the repeats.
    RunCommunicationCommand(Key, [&] {
        ++shown;
        ConnectionType = 1;
        TcpIpAddress = "127.0.0.1";
        // First a port nobody listens on, then the gateway's.
        TcpPort = shown == 1 ? 1 : gateway.Port();
        return int(mrOk);
    });
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(LinkReady.load());
    EXPECT_EQ(Messages.Shown.size(), 1u);  // the failed first try
}

TEST_F(LinkTest, CancelAfterAFailedTryRestoresTheSettingsInMemoryOnly)
{
    // These are the values that Cancel has to bring back, so they are set before the command
    // starts.
    ConnectionType = 0;
    CommPort = "COM1";
    BaudRate = 3;
    TcpIpAddress = "localhost";
    TcpPort = 9099;
    int shown = 0;
    RunCommunicationCommand(Key, [&] {
        // The first call falls through to settings that can't connect; the second cancels without
        // touching anything.
        if (++shown == 2)
            return int(mrCancel);
        ConnectionType = 1;
        TcpIpAddress = "127.0.0.1";
        TcpPort = 1;
        BaudRate = 6;
        TimeOutTCP = 700;
        return int(mrOk);
    });
    EXPECT_FALSE(LinkReady.load());
    EXPECT_EQ(ConnectionType.load(), 0);
    EXPECT_EQ(TcpIpAddress, "localhost");
    EXPECT_EQ(TcpPort, 9099);
    EXPECT_EQ(BaudRate, 3);
    EXPECT_EQ(TimeOutTCP.load(), 700);  // the time-outs are not put back

    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key + "Connection\\", false));
    // The failed try had already stored its settings, and Cancel doesn't undo that. Memory now
    // holds type 0, port 9099 and index 3 while the store holds 1, 1 and 6, so a later
    // ReadLinkSettings would bring the tried values back.
    EXPECT_EQ(registry.ReadInteger("ConnectionType"), 1);
    EXPECT_EQ(registry.ReadInteger("TcpPort"), 1);
    EXPECT_EQ(registry.ReadInteger("BaudRate"), 6);
}

TEST(EnumComPorts, ListsTheMachinesPortsSortedWithoutRegardToCase)
{
    TStringList list;
    // An entry from before must vanish, which shows that the list is cleared and not added to.
    list.Add("stale");
    EnumComPorts(&list);
    std::vector<AnsiString> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.Get(i));
    // The ports depend on the machine, so the expected list is built from the same enumeration.
    // With no ports both lists are empty, and only the clearing is tested.
    std::vector<AnsiString> expected = EnumerateSerialPorts();
    // A plain sort would put "COM2" before "com1", as capitals have lower codes; this comparison
    // puts "com1" first.
    std::sort(expected.begin(), expected.end(),
              [](const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) < 0; });
    EXPECT_EQ(names, expected);
}

} // namespace
