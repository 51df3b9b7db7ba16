// The whole program on a virtual X screen against the simulated gateway: the vapordeck process is
// started on a database with three kilns, every kiln comes online and records the charge of its
// running chamber with the simulator's values, a chamber stopped in the simulator completes its
// charge, and the screen shows the main window with the three chamber windows.

#include "app/ChamberSettings.h"
#include "app/Main.h"
#include "framework/core/SysUtils.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"
#include "framework/system/Registry.h"
#include "framework/testing/TestKit.h"
#include "tools/kvsim/KvSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && fs::exists(fs::path(dir) / program))
            return true;
    return false;
}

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

// Ends a process started in the background through its id file.
struct TStopProcess {
    fs::path PidFile;
    ~TStopProcess()
    {
        const std::string pid = ReadText(PidFile);
        if (!pid.empty() && pid.find_first_not_of("0123456789\n") == std::string::npos)
            (void)std::system(("kill " + pid.substr(0, pid.find('\n')) + " 2>/dev/null").c_str());
    }
};

struct TCharge {
    int ChargeID;
    int KilnID;
    int Channel;
    bool Complete;
    bool HasEnd;
};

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

    fs::path Folder;
    std::unique_ptr<TADOConnection> Connection;
};

TEST_F(ProgramTest, ThreeKilnsComeOnlineRecordTheirChargesAndShowTheirWindows)
{
    if (!OnPath("Xvfb") || !OnPath("xwd") || !OnPath("convert"))
        GTEST_SKIP() << "Xvfb, xwd or convert is missing: no virtual X screen to run the program on";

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

    // A virtual screen (Xvfb picks a free display and tells it on descriptor 3), then the program.
    const fs::path displayFile = Folder / "display.txt", xvfbPid = Folder / "xvfb.pid", programPid = Folder / "vapordeck.pid";
    const std::string xvfb = "(timeout 600 Xvfb -displayfd 3 -screen 0 1600x800x24 -dpi 96 -nolisten tcp 3>'" +
                             displayFile.string() + "' >/dev/null 2>&1 & echo $! >'" + xvfbPid.string() + "')";
    ASSERT_EQ(std::system(xvfb.c_str()), 0);
    TStopProcess stopXvfb{xvfbPid};
    std::string display;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string text = ReadText(displayFile);
            if (!text.empty() && text.back() == '\n')
                display = text.substr(0, text.size() - 1);
            return !display.empty();
        },
        20))
        << "Xvfb did not start";

    const std::string program = "(cd '" + Folder.string() + "' && DISPLAY=:" + display +
                                " QT_QPA_PLATFORM=xcb FONTCONFIG_FILE='" VD_SOURCE_DIR "/framework/graphics/fonts.conf'" +
                                " timeout 500 '" + VAPORDECK_EXE + "' >'" + (Folder / "vapordeck.log").string() +
                                "' 2>&1 & echo $! >'" + programPid.string() + "')";
    ASSERT_EQ(std::system(program.c_str()), 0);
    TStopProcess stopProgram{programPid};

    // Online and recording: each kiln opens the charge of its running chamber.
    auto openCharge = [&](int kilnId, int channel) {
        for (const TCharge& charge : Charges())
            if (charge.KilnID == kilnId && charge.Channel == channel && !charge.Complete)
                return charge.ChargeID;
        return 0;
    };
    ASSERT_TRUE(WaitFor([&] { return openCharge(1, 1) && openCharge(2, 2) && openCharge(3, 1); }, 120))
        << "charges so far: " << Charges().size() << "\n" << ReadText(Folder / "vapordeck.log");
    EXPECT_EQ(Charges().size(), 3u);
    const int charge = openCharge(1, 1);

    // The measurement follows at the next database tick, with the controller's values.
    double airTemperature = 0, setPoint = 0;
    ASSERT_TRUE(WaitFor([&] { return Measurements(charge, airTemperature, setPoint) > 0; }, 40));
    EXPECT_FLOAT_EQ(airTemperature, 64.5);
    EXPECT_FLOAT_EQ(setPoint, 80.0);

    const fs::path shot = fs::path(VD_BINARY_DIR) / "vapordeck-screen.png";
    fs::remove(shot);
    ASSERT_EQ(std::system(("xwd -root -silent -display :" + display + " | convert xwd:- '" + shot.string() + "'").c_str()), 0);
    std::unique_ptr<TBitmap> screen = LoadPicture(shot.string());
    EXPECT_EQ(screen->GetWidth(), 1600);
    // The three chamber windows lie side by side at the top of the workspace, each with its white chart.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PixelOf(screen.get(), i * 510 + 250, 560), clWhite) << "chamber window " << i + 1;

    // Stopped in the controller, the charge completes at the next database tick.
    ASSERT_EQ(simulator.Exchange(StartStop(11, 1, false)), "\x06");
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TCharge& each : Charges())
                if (each.ChargeID == charge)
                    return each.Complete && each.HasEnd;
            return false;
        },
        40));
    EXPECT_NE(openCharge(2, 2), 0);
    EXPECT_NE(openCharge(3, 1), 0);
    Connection->Close();
}

} // namespace
