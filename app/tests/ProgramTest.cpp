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
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"
#include "tools/kvsim/KvSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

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
    std::set<unsigned long> before;
    for (const TScreenWindow& window : input.Windows())
        before.insert(window.Id);
    input.RequestClose(mainWindow);
    // The answer goes to the question only once it holds the keyboard: a loaded machine can show the
    // window well before the program gives it the focus.
    unsigned long question = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const TScreenWindow& window : input.Windows())
                if (!before.count(window.Id))
                    question = window.Id;
            return question != 0 && input.FocusedWindow() == question;
        },
        60))
        << "no question came up and took the keyboard";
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

} // namespace
