// The whole program on a virtual X screen against the simulated gateway: the vapordeck process is
// started on a database with three kilns, every kiln comes online and records the charge of its
// running chamber with the simulator's values, a chamber stopped in the simulator completes its
// charge, the screen shows the main window with the three chamber windows, and closing the main window
// through the window system ends the program cleanly once the question is answered.

#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "language/Ulanguage.h"
#include "framework/core/TextCodec.h"
#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/system/Registry.h"
#include "framework/system/TcpServer.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "tools/kvsim/KvSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <sqlite3.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Polls the condition until it holds or the deadline passes; the program runs on real time.
bool WaitFor(const std::function<bool()>& condition, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return condition();
}

// The start or stop command a master writes to one chamber.
AnsiString StartStop(int address, int chamber, bool run)
{
    const char group = static_cast<char>('0' + address / 10);
    const char unit = static_cast<char>('0' + address % 10);
    const AnsiString text = IntToStr(chamber) + (run ? "KS>0100\x03" : "KS>0000\x03");
    char bcc = 0;
    for (char c : text)
        bcc = static_cast<char>(bcc ^ c);
    return AnsiString("\x04") + group + group + unit + unit + "\x02" + text + bcc;
}

struct TCharge {
    int ChargeID;
    int KilnID;
    int Channel;
    bool Complete;
    bool HasEnd;
};

// A gateway of the test's own in front of the simulator: it echoes the greeting and answers each
// request line as the simulator does, but once it has answered `answersBefore` requests it sends
// `junkBytes` without a line end in place of the next answer (the answer after it follows them).
class TJunkGateway {
public:
    TJunkGateway(TKvSimulator& simulator, int answersBefore, std::size_t junkBytes)
        : FSimulator(simulator), FAnswersBefore(answersBefore), FJunkBytes(junkBytes)
    {
        FServer.Listen(0);
        FThread = std::thread([this] { Serve(); });
    }
    ~TJunkGateway()
    {
        FStopping = true;
        FServer.Interrupt();
        {
            std::lock_guard<std::mutex> guard(FLock);
            if (FConnection)
                FConnection->Interrupt();
        }
        FThread.join();
    }
    int Port() const { return FServer.GetPort(); }
    bool JunkSent() const { return FJunkSent; }
    int Answered() const { return FAnswered; }
    // Requests answered after the junk went out.
    int AnsweredAfterJunk() const { return FAfterJunk; }

private:
    void Serve()
    {
        while (!FStopping) {
            std::unique_ptr<TTcpConnection> accepted = FServer.Accept(200);
            if (!accepted)
                continue;
            {
                std::lock_guard<std::mutex> guard(FLock);
                FConnection = std::move(accepted);
            }
            try {
                ServeConnection(*FConnection);
            } catch (const Exception&) {
                // The program dropped the connection: it may make another.
            }
            std::lock_guard<std::mutex> guard(FLock);
            FConnection.reset();
        }
    }

    void ServeConnection(TTcpConnection& connection)
    {
        AnsiString buffer;
        bool greeted = false;
        while (!FStopping && connection.IsOpen()) {
            buffer += connection.Read(4096, 200);
            for (std::size_t end; (end = buffer.find("\r\n")) != AnsiString::npos;) {
                const AnsiString line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                AnsiString reply = line;
                if (greeted) {
                    if (FAnswered++ == FAnswersBefore) {
                        const AnsiString chunk(64 * 1024, 'x');
                        for (std::size_t sent = 0; sent < FJunkBytes && !FStopping; sent += chunk.size())
                            connection.Write(chunk.substr(0, std::min(chunk.size(), FJunkBytes - sent)));
                        FJunkSent = true;
                        continue;
                    }
                    if (FJunkSent)
                        ++FAfterJunk;
                    reply = FSimulator.Exchange(line);
                    if (reply.empty())
                        reply = "ERROR=TIMEOUT";
                }
                greeted = true;
                connection.Write(reply + "\r\n");
            }
        }
    }

    TKvSimulator& FSimulator;
    const int FAnswersBefore;
    const std::size_t FJunkBytes;
    TTcpServer FServer;
    std::mutex FLock;
    std::unique_ptr<TTcpConnection> FConnection;
    std::thread FThread;
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FJunkSent{false};
    std::atomic<int> FAnswered{0};
    std::atomic<int> FAfterJunk{0};
};

// The resident memory of a process, in megabytes.
long ResidentMegabytes(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

// The windows on the screen now.
std::set<unsigned long> WindowsOf(TRealInput& input)
{
    std::set<unsigned long> ids;
    for (const TScreenWindow& window : input.Windows())
        ids.insert(window.Id);
    return ids;
}

// Waits for a window that is not among those before to hold the keyboard; true when one does. The
// answer goes to it only then: a loaded machine can show the window well before the program gives it
// the focus.
bool NewWindowTakesTheKeyboard(TRealInput& input, const std::set<unsigned long>& before)
{
    unsigned long shown = 0;
    return WaitFor(
        [&] {
            for (const TScreenWindow& window : input.Windows())
                if (!before.count(window.Id))
                    shown = window.Id;
            return shown != 0 && input.FocusedWindow() == shown;
        },
        60);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        Folder = fs::temp_directory_path() / ("vd-program-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(Folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    std::vector<TCharge> Charges()
    {
        std::vector<TCharge> charges;
        TADOQuery query(nullptr);
        query.SetConnection(Connection.get());
        query.GetSQL()->SetText("SELECT ChargeID, KilnID, Channel, Complete, EndTime FROM ChargeTable ORDER BY ChargeID");
        query.Open();
        for (; !query.Eof(); query.Next())
            charges.push_back({query.FieldByName("ChargeID")->GetAsInteger(), query.FieldByName("KilnID")->GetAsInteger(),
                               query.FieldByName("Channel")->GetAsInteger(),
                               query.FieldByName("Complete")->GetAsBoolean(), !query.FieldByName("EndTime")->IsNull()});
        return charges;
    }

    int Measurements(int chargeId, double& airTemperature, double& setPoint)
    {
        TADOQuery query(nullptr);
        query.SetConnection(Connection.get());
        query.GetSQL()->SetText("SELECT Ta, Ts FROM MeasurmentTable WHERE ChargeID = :charge ORDER BY MeasureID");
        query.GetParameters()->ParamByName("charge")->SetValue(TDbValue(chargeId));
        query.Open();
        int count = 0;
        for (; !query.Eof(); query.Next(), ++count) {
            airTemperature = query.FieldByName("Ta")->GetAsFloat();
            setPoint = query.FieldByName("Ts")->GetAsFloat();
        }
        return count;
    }

    // The database with one single-chamber kiln at address 13, and the program's settings pointing at
    // it and at the gateway on the port, with a short answer time-out.
    void PrepareOneKiln(int port)
    {
        CreateVapordeckDatabase(VapordeckDatabasePath(Folder.string()));
        Connection = std::make_unique<TADOConnection>(nullptr);
        Connection->SetConnectionString(VapordeckConnectionString(Folder.string()));
        Connection->Open();
        Connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES ('Komora 1', 13, 2, 1)",
                            TParameters());
        TRegistry registry;
        registry.DeleteKey(SettingsKey());
        ASSERT_TRUE(registry.OpenKey(SettingsKey(), true));
        registry.WriteString("Baza", Folder.string());
        ASSERT_TRUE(registry.OpenKey(SettingsKey() + ConnectionSubKey, true));
        registry.WriteInteger("ConnectionType", 1);
        registry.WriteString("TcpIpAddress", "127.0.0.1");
        registry.WriteInteger("TcpPort", port);
        registry.WriteInteger("TimeOutTCP", 1000);
        registry.CloseKey();
    }

    // The program, with no screen to show its windows on (nobody answers its messages).
    std::unique_ptr<TChildProgram> StartOffscreen()
    {
        return std::make_unique<TChildProgram>(
            VAPORDECK_EXE, std::vector<AnsiString>{},
            std::vector<std::pair<AnsiString, AnsiString>>{
                {"QT_QPA_PLATFORM", "offscreen"}, {"FONTCONFIG_FILE", VD_SOURCE_DIR "/framework/graphics/fonts.conf"}});
    }

    bool ChargeOpen()
    {
        for (const TCharge& charge : Charges())
            if (!charge.Complete)
                return true;
        return false;
    }

    // A gateway that sends a long run of bytes without a line end: the run is dropped, polling goes on and
    // the chamber's charge is recorded; a flood of them does not grow the program's memory.
    void PollingGoesOnAfterJunk(TKvSimulator& simulator, TJunkGateway& gateway, long* grownMegabytes)
    {
        ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
        std::unique_ptr<TChildProgram> program = StartOffscreen();
        // The program's size once it polls, before the junk, and the largest it gets afterwards.
        ASSERT_TRUE(WaitFor([&] { return gateway.Answered() > 0; }, 60)) << "the program never asked the gateway";
        const long before = ResidentMegabytes(program->Pid());
        long most = before;
        ASSERT_TRUE(WaitFor(
            [&] {
                most = std::max(most, ResidentMegabytes(program->Pid()));
                return gateway.JunkSent();
            },
            300))
            << "the program did not take the junk; it grew by " << most - before << " MB meanwhile";
        EXPECT_TRUE(WaitFor(
            [&] {
                most = std::max(most, ResidentMegabytes(program->Pid()));
                return gateway.AnsweredAfterJunk() >= 40 && ChargeOpen();
            },
            300))
            << "answered after the junk: " << gateway.AnsweredAfterJunk() << ", charge open: " << ChargeOpen();
        EXPECT_TRUE(program->Running());
        if (grownMegabytes)
            *grownMegabytes = most - before;
    }

    fs::path Folder;
    std::unique_ptr<TADOConnection> Connection;
};

TEST_F(ProgramTest, ThreeKilnsComeOnlineRecordTheirChargesAndShowTheirWindows)
{
    if (!TVirtualScreen::Available())
        GTEST_SKIP() << "Xvfb is not installed: no virtual X screen to run the program on";

    // The plant: a chamber runs on every controller, at values that stand still (the simulator's
    // process only moves when told to).
    TKvSimulator simulator;
    simulator.AddDevice(11, TKvModel::KV14);
    simulator.AddDevice(12, TKvModel::KV12);
    simulator.AddDevice(13, TKvModel::KV11);
    ASSERT_EQ(simulator.Exchange(StartStop(11, 1, true)), "\x06");
    ASSERT_EQ(simulator.Exchange(StartStop(12, 2, true)), "\x06");
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
    simulator.SetRawValue(11, "1PV", "64.5");
    simulator.SetRawValue(11, "1SP", "80.0");
    const int port = simulator.StartTcp(0);

    CreateVapordeckDatabase(VapordeckDatabasePath(Folder.string()));
    Connection = std::make_unique<TADOConnection>(nullptr);
    Connection->SetConnectionString(VapordeckConnectionString(Folder.string()));
    Connection->Open();
    Connection->Execute("INSERT INTO KilnTable (Name, DeviceAdr, DeviceType, Active) VALUES "
                        "('Komora 1', 11, 0, 1), ('Komora 2', 12, 1, 1), ('Komora 3', 13, 2, 1)",
                        TParameters());

    // The program's settings: it shares this test's private settings folder (XDG_CONFIG_HOME).
    TRegistry registry;
    registry.DeleteKey(SettingsKey());
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), true));
    registry.WriteString("Baza", Folder.string());
    registry.WriteInteger("LeftPos", 0);
    registry.WriteInteger("TopPos", 0);
    registry.WriteInteger("Width", 1580);
    registry.WriteInteger("Height", 760);
    ASSERT_TRUE(registry.OpenKey(SettingsKey() + ConnectionSubKey, true));
    registry.WriteInteger("ConnectionType", 1);
    registry.WriteString("TcpIpAddress", "127.0.0.1");
    registry.WriteInteger("TcpPort", port);
    const char* const kilns[] = {"Komora 1", "Komora 2", "Komora 3"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), kilns[i]), true));
        registry.WriteInteger("WindowLeft", i * 510);
        registry.WriteInteger("WindowTop", 0);
    }
    registry.CloseKey();

    // A virtual screen of the test's own, then the program on it.
    TVirtualScreen screen(1600, 800);
    const AnsiString log = (Folder / "vapordeck.log").string();
    TChildProgram program(VAPORDECK_EXE, {},
                          {{"DISPLAY", screen.Display()},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"FONTCONFIG_FILE", VD_SOURCE_DIR "/framework/graphics/fonts.conf"}});

    // Online and recording: each kiln opens the charge of its running chamber.
    auto openCharge = [&](int kilnId, int channel) {
        for (const TCharge& charge : Charges())
            if (charge.KilnID == kilnId && charge.Channel == channel && !charge.Complete)
                return charge.ChargeID;
        return 0;
    };
    ASSERT_TRUE(WaitFor([&] { return openCharge(1, 1) && openCharge(2, 2) && openCharge(3, 1); }, 120))
        << "charges so far: " << Charges().size();
    EXPECT_EQ(Charges().size(), 3u);
    const int charge = openCharge(1, 1);

    // The measurement follows at the next database tick, with the controller's values.
    double airTemperature = 0, setPoint = 0;
    ASSERT_TRUE(WaitFor([&] { return Measurements(charge, airTemperature, setPoint) > 0; }, 90));
    EXPECT_FLOAT_EQ(airTemperature, 64.5);
    EXPECT_FLOAT_EQ(setPoint, 80.0);

    const fs::path shot = fs::path(VD_BINARY_DIR) / "vapordeck-screen.png";
    fs::remove(shot);
    ASSERT_EQ(std::system(("xwd -root -silent -display " + screen.Display() + " | convert xwd:- '" + shot.string() + "'").c_str()), 0);
    std::unique_ptr<TBitmap> picture = LoadPicture(shot.string());
    EXPECT_EQ(picture->GetWidth(), 1600);
    // The three chamber windows lie side by side at the top of the workspace, each with its white chart.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PixelOf(picture.get(), i * 510 + 250, 560), clWhite) << "chamber window " << i + 1;

    // Stopped in the controller, the charge completes at the next database tick.
    ASSERT_EQ(simulator.Exchange(StartStop(11, 1, false)), "\x06");
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TCharge& each : Charges())
                if (each.ChargeID == charge)
                    return each.Complete && each.HasEnd;
            return false;
        },
        90));
    EXPECT_NE(openCharge(2, 2), 0);
    EXPECT_NE(openCharge(3, 1), 0);

    // Closed as a window manager closes it: the program asks first, and OK ends it cleanly (the
    // sanitizers of this build would turn a fault at exit into a failing exit code).
    TRealInput input(screen.Display());
    SetActiveLanguage(0);  // the built-in texts, which the program shows
    const AnsiString title = WideToAnsi(StrMasterCaption);
    unsigned long mainWindow = 0;
    std::string titles;
    for (const TScreenWindow& window : input.Windows()) {
        titles += " \"" + window.Title + "\"";
        if (window.Title == title)
            mainWindow = window.Id;
    }
    ASSERT_NE(mainWindow, 0u) << "windows:" << titles;
    const std::set<unsigned long> before = WindowsOf(input);
    input.RequestClose(mainWindow);
    ASSERT_TRUE(NewWindowTakesTheKeyboard(input, before)) << "no question came up and took the keyboard";
    input.Key(VK_RETURN);
    int exitCode = -1;
    ASSERT_TRUE(program.WaitForExit(120000, exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0);
    // The chamber windows saved their settings on the way out, the main window its placement.
    ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), "Komora 2"), false));
    EXPECT_EQ(registry.ReadInteger("WindowLeft"), 510);
    EXPECT_EQ(registry.ReadInteger("Maksimum"), 120);
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), false));
    EXPECT_EQ(registry.ReadInteger("Width"), 1580);
    Connection->Close();
}

TEST_F(ProgramTest, AGatewayLineOfTwentyThousandBytesWithoutAnEndIsDroppedAndPollingGoesOn)
{
    TKvSimulator simulator;
    simulator.AddDevice(13, TKvModel::KV11);
    TJunkGateway gateway(simulator, 2, 20000);
    PrepareOneKiln(gateway.Port());
    PollingGoesOnAfterJunk(simulator, gateway, nullptr);
}

TEST_F(ProgramTest, AGatewayThatFloodsBytesWithoutALineEndDoesNotGrowTheProgram)
{
    TKvSimulator simulator;
    simulator.AddDevice(13, TKvModel::KV11);
    TJunkGateway gateway(simulator, 2, std::size_t(128) << 20);
    PrepareOneKiln(gateway.Port());
    long grown = 0;
    PollingGoesOnAfterJunk(simulator, gateway, &grown);
    EXPECT_LT(grown, 64) << "megabytes the program grew by while 128 MB came without a line end";
}

TEST_F(ProgramTest, AGatewayDownAtTheStartIsReachedByItselfOnceItComesUpWithNobodyAtTheScreen)
{
    TKvSimulator simulator;
    simulator.AddDevice(13, TKvModel::KV11);
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
    // A port nobody listens on yet.
    int port = 0;
    {
        TTcpServer probe;
        probe.Listen(0);
        port = probe.GetPort();
    }
    PrepareOneKiln(port);
    std::unique_ptr<TChildProgram> program = StartOffscreen();

    // The failure and the question about other settings stay unanswered; 45 s later the gateway is up.
    std::this_thread::sleep_for(std::chrono::seconds(45));
    ASSERT_TRUE(program->Running());
    EXPECT_TRUE(Charges().empty());
    simulator.StartTcp(port);
    EXPECT_TRUE(WaitFor([&] { return ChargeOpen(); }, 60)) << "the gateway was never reached again";
    EXPECT_TRUE(program->Running());
}

// The lines of the journal of what the database owes, beside the database ("" when there is none).
std::vector<std::string> JournalLines(const fs::path& folder)
{
    std::vector<std::string> lines;
    std::ifstream in(folder / "Baza.owed");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

int OwedMeasurements(const fs::path& folder)
{
    int count = 0;
    for (const std::string& line : JournalLines(folder))
        count += line.rfind("m ", 0) == 0;
    return count;
}

// The run of the journal has its end (the sixth word of its line is a moment).
bool OwedRunEnded(const fs::path& folder)
{
    for (const std::string& line : JournalLines(folder))
        if (line.rfind("run ", 0) == 0) {
            std::istringstream words(line);
            std::string word;
            for (int i = 0; i < 6; ++i)
                words >> word;
            return word != "0";
        }
    return false;
}

TEST_F(ProgramTest, ARunRecordedWhileTheDatabaseIsLockedIsStoredWithItsTimesOnceTheProgramIsClosedAndStartedAgain)
{
    if (!TVirtualScreen::Available())
        GTEST_SKIP() << "Xvfb is not installed: no virtual X screen to run the program on";
    TKvSimulator simulator;
    simulator.AddDevice(13, TKvModel::KV11);
    PrepareOneKiln(simulator.StartTcp(0));
    TVirtualScreen screen(1280, 800);
    auto program = std::make_unique<TChildProgram>(
        VAPORDECK_EXE, std::vector<AnsiString>{},
        std::vector<std::pair<AnsiString, AnsiString>>{{"DISPLAY", screen.Display()},
                                                       {"QT_QPA_PLATFORM", "xcb"},
                                                       {"FONTCONFIG_FILE", VD_SOURCE_DIR "/framework/graphics/fonts.conf"}});

    // A first run, recorded as usual, shows that the program records.
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
    ASSERT_TRUE(WaitFor([&] { return ChargeOpen(); }, 120)) << "the program never recorded";
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, false)), "\x06");
    ASSERT_TRUE(WaitFor([&] { return !ChargeOpen(); }, 60));

    // Another program holds the database's write lock while the second run starts, is measured twice
    // and stops.
    TRealInput input(screen.Display());
    SetActiveLanguage(0);  // the built-in texts, which the program shows
    const AnsiString title = WideToAnsi(StrMasterCaption);
    unsigned long mainWindow = 0;
    for (const TScreenWindow& window : input.Windows())
        if (window.Title == title)
            mainWindow = window.Id;
    ASSERT_NE(mainWindow, 0u);
    std::set<unsigned long> before = WindowsOf(input);
    TADOConnection holder(nullptr);
    holder.SetConnectionString(VapordeckConnectionString(Folder.string()));
    holder.Open();
    holder.BeginTrans();
    const TDateTime started = Now();
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
    ASSERT_TRUE(NewWindowTakesTheKeyboard(input, before)) << "the database's failure was not shown";
    input.Key(VK_RETURN);
    // Measured at the tick after the start was seen (within 10 s of it) and 70 s later: both wait in the
    // journal beside the database, and so does the stop.
    ASSERT_TRUE(WaitFor([&] { return OwedMeasurements(Folder) >= 2; }, 600)) << "the measurements were not kept";
    const TDateTime stopped = Now();
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, false)), "\x06");
    ASSERT_TRUE(WaitFor([&] { return OwedRunEnded(Folder); }, 600)) << "the stop was not kept";
    EXPECT_EQ(Charges().size(), 1u);

    // Closed as a window manager closes it, and the question answered.
    before = WindowsOf(input);
    input.RequestClose(mainWindow);
    ASSERT_TRUE(NewWindowTakesTheKeyboard(input, before)) << "no question came up and took the keyboard";
    input.Key(VK_RETURN);
    int exitCode = -1;
    ASSERT_TRUE(program->WaitForExit(120000, exitCode)) << "the program did not end";
    EXPECT_EQ(exitCode, 0);
    // What was owed waits in the journal beside the database.
    const int owed = OwedMeasurements(Folder);
    EXPECT_GE(owed, 2);
    EXPECT_TRUE(OwedRunEnded(Folder)) << "the stop was not kept";

    // The database can be written again, and the program starts anew.
    holder.RollbackTrans();
    holder.Close();
    program = StartOffscreen();
    auto stored = [&] {
        const std::vector<TCharge> charges = Charges();
        return charges.size() == 2 && charges[1].Complete && !fs::exists(Folder / "Baza.owed");
    };
    ASSERT_TRUE(WaitFor(stored, 120)) << "what was owed was not stored";
    std::this_thread::sleep_for(std::chrono::seconds(12));  // a tick more stores nothing twice
    const std::vector<TCharge> charges = Charges();
    ASSERT_EQ(charges.size(), 2u);
    TADOQuery query(nullptr);
    query.SetConnection(Connection.get());
    query.GetSQL()->SetText("SELECT StartTime, EndTime FROM ChargeTable WHERE ChargeID = :charge");
    query.GetParameters()->ParamByName("charge")->SetValue(TDbValue(charges[1].ChargeID));
    query.Open();
    const TDateTime start = query.FieldByName("StartTime")->GetAsDateTime();
    const TDateTime end = query.FieldByName("EndTime")->GetAsDateTime();
    query.Close();
    // Taken at the first recording tick after the controller's change: within 10 s and a poll.
    EXPECT_GE((start - started) * 86400, -1);
    EXPECT_LE((start - started) * 86400, 15) << "the start carries another moment than its own";
    EXPECT_GE((end - stopped) * 86400, -1);
    EXPECT_LE((end - stopped) * 86400, 15) << "the end carries another moment than its own";
    query.GetSQL()->SetText("SELECT Time FROM MeasurmentTable WHERE ChargeID = :charge ORDER BY Time");
    query.GetParameters()->ParamByName("charge")->SetValue(TDbValue(charges[1].ChargeID));
    query.Open();
    std::vector<TDateTime> times;
    for (; !query.Eof(); query.Next())
        times.push_back(query.FieldByName("Time")->GetAsDateTime());
    ASSERT_EQ(times.size(), static_cast<size_t>(owed)) << "each owed measurement once";
    EXPECT_NEAR((times[0] - start) * 86400, 10, 3);
    // Each at its own moment, 70 s apart or, where a loaded machine made a recording step late, a step
    // more: never two of one moment, never sooner.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE((times[i] - times[i - 1]) * 86400, 67) << i;
    EXPECT_TRUE(program->Running());
}

// The identity of a file (device and inode); 0, 0 when there is none.
std::pair<unsigned long, unsigned long> IdentityOf(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {0, 0};
    return {info.st_dev, info.st_ino};
}

// What another process sees in the file: the measurements of the charges, or -1 when it cannot read them.
int MeasurementsOnDisk(const fs::path& file)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM MeasurmentTable", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    // The close is an outside reader's: it checkpoints and removes the journal when it finds nobody else
    // holding the database.
    sqlite3_close(db);
    return count;
}

TEST_F(ProgramTest, AFileDialogShowingTheDatabasesFolderLeavesTheProgramHoldingItsDatabase)
{
    if (!TVirtualScreen::Available())
        GTEST_SKIP() << "Xvfb is not installed: no virtual X screen to run the program on";
    // As in the demo: the database folder is the program's current folder, where its file dialogs open.
    TKvSimulator simulator;
    simulator.AddDevice(13, TKvModel::KV11);
    PrepareOneKiln(simulator.StartTcp(0));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(SettingsKey(), true));
    registry.WriteInteger("LeftPos", 0);
    registry.WriteInteger("TopPos", 0);
    registry.WriteInteger("Width", 1200);
    registry.WriteInteger("Height", 760);
    registry.WriteInteger("WindowState", 0);
    ASSERT_TRUE(registry.OpenKey(ChamberRegistryKey(SettingsKey(), "Komora 1"), true));
    registry.WriteInteger("WindowLeft", 0);
    registry.WriteInteger("WindowTop", 0);
    registry.CloseKey();
    Connection->Close();
    const fs::path file = Folder / "Baza.db";
    const fs::path journal = Folder / "Baza.db-wal";
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
    TVirtualScreen screen(1280, 800);
    TChildProgram program("/bin/sh", {"-c", "cd '" + Folder.string() + "' && exec '" VAPORDECK_EXE "'"},
                          {{"DISPLAY", screen.Display()},
                           {"QT_QPA_PLATFORM", "xcb"},
                           {"FONTCONFIG_FILE", VD_SOURCE_DIR "/framework/graphics/fonts.conf"}});
    Connection->Open();
    ASSERT_TRUE(WaitFor([&] { return ChargeOpen(); }, 120)) << "the program never recorded";
    Connection->Close();
    const auto held = IdentityOf(journal);
    ASSERT_NE(held.second, 0u) << "the program holds no journal";

    // The panel's menu by a right click on the panel, then Configuration > Write to file by the keys.
    TRealInput input(screen.Display());
    SetActiveLanguage(0);
    TRect main{};
    for (const TScreenWindow& window : input.Windows())
        if (window.Title == WideToAnsi(StrMasterCaption))
            main = window.Bounds;
    ASSERT_GT(main.Width(), 0);
    std::set<unsigned long> before = WindowsOf(input);
    input.Click({main.Left + 100, main.Top + 160}, mbRight);
    ASSERT_TRUE(WaitFor([&] { return WindowsOf(input).size() > before.size(); }, 60)) << "no menu came up";
    input.Key(VK_DOWN);
    input.Key(VK_RIGHT);
    input.Key(VK_RETURN);
    before = WindowsOf(input);
    ASSERT_TRUE(NewWindowTakesTheKeyboard(input, before)) << "no file dialog came up";

    // While the dialog shows the folder: nothing in the program opens the database but its connection.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, file.c_str(), IN_OPEN), 0);
    bool opened = false;
    WaitFor(
        [&] {
            alignas(inotify_event) char buffer[4096];
            opened = opened || read(watch, buffer, sizeof buffer) > 0;
            return opened;
        },
        10);
    close(watch);
    EXPECT_FALSE(opened) << "the dialog opened the database to guess its type";
    input.Key(VK_ESCAPE);

    // An outside reader (a backup's look) comes and goes: the program still holds its database, so the
    // reader leaves the journal the program writes to in place, and what the program records next is in
    // the file.
    const int stored = MeasurementsOnDisk(file);
    ASSERT_GE(stored, 0);
    EXPECT_EQ(IdentityOf(journal), held) << "an outside reader took the database for unused and removed its journal";
    ASSERT_TRUE(WaitFor([&] { return MeasurementsOnDisk(file) > stored; }, 120))
        << "what the program recorded after the outside reader is not in the file";
    EXPECT_TRUE(program.Running());
}

TEST_F(ProgramTest, ADatabaseReplacedUnderTheProgramIsLeftAloneAndTheMeasurementsReachItsDatabaseOnceBack)
{
    // Another program's database is put in place of the one the program records into (which is kept
    // under another name); then the program's database comes back. No measurement goes to the other
    // file or to no file: they wait in the journal of what is owed and reach the database.
    TKvSimulator simulator;
    simulator.AddDevice(13, TKvModel::KV11);
    PrepareOneKiln(simulator.StartTcp(0));
    Connection->Close();
    const fs::path file = Folder / "Baza.db";
    const fs::path aside = Folder / "kept.db";
    const fs::path other = Folder / "other.db";
    ASSERT_EQ(simulator.Exchange(StartStop(13, 1, true)), "\x06");
    std::unique_ptr<TChildProgram> program = StartOffscreen();
    ASSERT_TRUE(WaitFor([&] { return MeasurementsOnDisk(file) >= 1; }, 180)) << "the program never measured";

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text TEXT); INSERT INTO Notes (Text) VALUES ('a')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::ifstream otherIn(other, std::ios::binary);
    const std::string otherBytes((std::istreambuf_iterator<char>(otherIn)), std::istreambuf_iterator<char>());
    fs::create_hard_link(file, aside);
    fs::rename(other, file);
    // The program notices, lets its file go (the journal beside the name was its own) and keeps what it
    // measures for the database.
    ASSERT_TRUE(WaitFor([&] { return OwedMeasurements(Folder) >= 1; }, 120)) << "nothing was kept for the database";
    EXPECT_FALSE(fs::exists(Folder / "Baza.db-wal")) << "the program's journal was left beside the other database";
    std::ifstream otherNow(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(otherNow)), std::istreambuf_iterator<char>()), otherBytes)
        << "the other program's database was written";

    // The program's database back at its place: what was kept is stored, and recording goes on.
    fs::rename(aside, file);
    ASSERT_TRUE(WaitFor([&] { return !fs::exists(Folder / "Baza.owed"); }, 120)) << "what was kept was not stored";
    const int stored = MeasurementsOnDisk(file);
    ASSERT_TRUE(WaitFor([&] { return MeasurementsOnDisk(file) > stored; }, 120)) << "recording did not go on";
    Connection->Open();
    TADOQuery query(nullptr);
    query.SetConnection(Connection.get());
    query.GetSQL()->SetText("SELECT Time FROM MeasurmentTable ORDER BY Time");
    query.Open();
    std::vector<TDateTime> times;
    for (; !query.Eof(); query.Next())
        times.push_back(query.FieldByName("Time")->GetAsDateTime());
    query.Close();
    ASSERT_GE(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_LE((times[i] - times[i - 1]) * 86400, 80) << "a measurement is missing before the one at " << i;
    EXPECT_EQ(Charges().size(), 1u);
    EXPECT_TRUE(program->Running());
}

} // namespace
