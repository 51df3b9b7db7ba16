// Controller configuration files: saved and loaded back, edited by hand, and files that do not fit.

#include "BusTestSupport.h"

#include "bus/BusTexts.h"
#include "bus/Kv11.h"
#include "bus/Kv14.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/Menus.h"
#include "framework/core/TextCodec.h"
#include "framework/data/ADODB.h"
#include "framework/data/VapordeckSchema.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bustest;

namespace {

// Gives each test a scratch folder and a TKV14 frame that is already online, so a test starts from
// known raw values and a settled bus. The frame's requests go through the shared RequestQueue,
// which tests compare before and after a load to prove that a refused file sent nothing.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name together make the path unique, so test processes
        // running side by side do not overwrite or delete each other's KV14.cfg.
        FFolder = std::filesystem::temp_directory_path() /
                  ("vd-bus-config-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(FFolder);
        FFrame = std::make_unique<TKV14>(nullptr, 0, 5, 4);
        // Online with every row read from a controller.
        TKvSimulator sim;
        sim.AddDevice(5, TKvModel::KV14);
        sim.SetRawValue(5, "PP", "5");
        sim.SetRawValue(5, "1SO", "60");
        // Both conditions are needed: a frame can be online while rows are still waiting for an
        // answer, and a row without its value would be saved as an empty line. Each round serves
        // the queued requests first, then lets the frame process what came back.
        while (FFrame->FState != dsOnline || !FFrame->FPendingReads.empty()) {
            ServeQueue(sim);
            FFrame->ProcessTick();
        }
    }
    void TearDown() override
    {
        FFrame.reset();
        ResetBus();
        std::filesystem::remove_all(FFolder);
    }

    AnsiString File(const char* name) const { return (FFolder / name).string(); }

    static AnsiString Read(const AnsiString& fileName)
    {
        // Binary mode keeps each "\r\n" as two bytes, which the offsets in the tests depend on. A
        // file that cannot be opened gives an empty string rather than an error.
        std::ifstream file(fileName, std::ios::binary);
        return AnsiString((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    static void Write(const AnsiString& fileName, const AnsiString& content)
    {
        // The stream closes when the function returns, so the content is complete on disk before
        // the caller loads it.
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file << content;
    }

    // The saved file with line `row` replaced.
    AnsiString Edited(const AnsiString& saved, int row, const AnsiString& text) const
    {
        // Rows count from zero and every line of the input must end in "\r\n"; without a final
        // one, `end` would be npos and `end + 2` would wrap round to the start of the text.
        // Example: row 1 of ">1084\r\n>0000\r\n" set to "x" copies bytes 0 to 4, puts "x" in place
        // of bytes 7 to 11, then stops at 14, the size. A row past the end changes nothing.
        AnsiString result;
        std::size_t start = 0;
        for (int i = 0; start < saved.size(); ++i) {
            std::size_t end = saved.find("\r\n", start);
            result += (i == row ? text : saved.substr(start, end - start)) + "\r\n";
            start = end + 2;
        }
        return result;
    }

    std::filesystem::path FFolder;
    std::unique_ptr<TKV14> FFrame;
};

} // namespace

TEST_F(ConfigFileTest, SavedFileLoadedBackChangesNothing)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    // Two lines of five characters, each with its two-byte line end: 7 + 7 = 14.
    EXPECT_EQ(saved.substr(0, 14), ">1084\r\n>0000\r\n");
    std::size_t lines = 0;
    // Counts line ends, stepping two bytes past each one found. With the check on the last two
    // bytes this proves one terminated line per row, 104 in all, which is also what Edited needs.
    for (std::size_t at = saved.find("\r\n"); at != AnsiString::npos; at = saved.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 104u);
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");

    // LoadConfiguration returns how many rows differ from the frame's values. The queue is
    // compared with its earlier size rather than with zero, so requests already waiting do not
    // matter.
    std::size_t queued = RequestQueue.size();
    EXPECT_EQ(FFrame->LoadConfiguration(name), 0);
    EXPECT_EQ(RequestQueue.size(), queued);
    EXPECT_TRUE(FFrame->FPendingWrites.empty());
}

TEST_F(ConfigFileTest, OneEditedLineWritesOnceToTheFramesControllerAsTyped)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    Write(name, Edited(Read(name), 11, "12.0"));   // "PP"
    EXPECT_EQ(FFrame->LoadConfiguration(name), 1);
    ASSERT_EQ(FFrame->FPendingWrites.size(), 1u);
    EXPECT_EQ(FFrame->FPendingWrites.front().Tag, 11);
    // The frame is 0x04, the address with each digit sent twice (group 0, unit 5), 0x02, parameter
    // and value, 0x03, then a checksum. The checksum is the XOR of everything after 0x02 up to and
    // including 0x03: the two 'P' cancel out and the rest gives 0x1E. The value travels as "12.0",
    // exactly as typed in the file.
    EXPECT_EQ(Hex(RequestQueue.front().Bytes), Hex(Bytes({0x04, '0', '0', '5', '5', 0x02, 'P', 'P', '1', '2', '.', '0', 0x03,
                                                          'P' ^ 'P' ^ '1' ^ '2' ^ '.' ^ '0' ^ 0x03})));
    // Zeros beyond the row's decimals are no finer value: "-2.50" passes on a one-decimal row. The
    // write to "PP" is still owed an answer, so it is queued again beside it.
    Write(name, Edited(Read(name), 52, "-2.50"));
    EXPECT_EQ(FFrame->LoadConfiguration(name), 2);
    // The first six bytes are 0x04, four address digits and 0x02, so the parameter starts at
    // offset 6; "1OF" and "-2.50" make up the eight characters compared.
    EXPECT_EQ(FFrame->FPendingWrites.back().Request.substr(6, 8), "1OF-2.50");
}

TEST_F(ConfigFileTest, ALoadAsksFirstWritesOnlyTheChosenControllerAndReportsWhatItTook)
{
    // Two controllers of one group on the bus: only the frame's own was chosen.
    TKvSimulator sim;
    sim.AddDevice(5, TKvModel::KV14);
    sim.AddDevice(7, TKvModel::KV14);
    const AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    Write(name, Edited(Edited(Read(name), 11, "12.0"), 52, "-2.5"));   // "PP" and "1OF"
    // Stands in for the file dialog: an open dialog is answered with the test's file, and a
    // request of another kind is cancelled.
    SetDialogHook([&](const TDialogRequest& request) {
        auto* dialog = dynamic_cast<TOpenDialog*>(request.Dialog);
        if (!dialog)
            return static_cast<int>(mrCancel);
        dialog->SetChosenFiles({name});
        return static_cast<int>(mrOk);
    });
    std::vector<WideString> messages;
    // Scripted replies, used up one per message. Once they run out each further message gets
    // bdrOk, so a plain report needs no entry here.
    std::deque<int> answers;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        const int answer = answers.empty() ? static_cast<int>(bdrOk) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    };
    // The placeholders take the number of changed rows, the file name without its folder, and the
    // controller as group.unit, here "0.5".
    const WideString question = FormatText(StrKonfigPitanje, {u"2", u"KV14.cfg", u"0.5"});

    // No: nothing is written.
    const std::size_t queued = RequestQueue.size();
    answers = {bdrNo};
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    // Exactly one message: answering No ends the command without a closing report.
    EXPECT_EQ(messages, std::vector<WideString>{question});
    EXPECT_EQ(RequestQueue.size(), queued);

    // Yes: the two values go to address 05 alone; the controller leaves "1OF" unanswered.
    messages.clear();
    answers = {bdrYes};
    sim.InjectFault(5, TKvFault::Silence, "1OF", 3);
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    // The report comes only after both writes are settled, and the unanswered one needs real time
    // to be given up, hence the sleep. The limit of 500 rounds, about five seconds of sleeping,
    // turns a report that never comes into a failed assertion instead of a hang.
    for (int i = 0; i < 500 && messages.size() < 2; ++i) {
        ServeQueue(sim);
        FFrame->ProcessTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], question);
    // One value taken out of two, with a second line naming the parameter that got no answer.
    EXPECT_EQ(messages[1], FormatText(StrKonfigRezultat, {u"0.5", u"1", u"2"}) + u"\n" +
                               FormatText(StrKonfigBezOdgovora, {u"1OF"}));
    EXPECT_EQ(WrittenTexts(sim, "00~~"), std::vector<AnsiString>{}) << "the group was written";
    EXPECT_EQ(WrittenTexts(sim, "0077"), std::vector<AnsiString>{});
    const std::vector<AnsiString> written = WrittenTexts(sim, "0055");
    // Searched for rather than compared as a whole list, because attempts to write "1OF" may be
    // recorded for this address too.
    EXPECT_NE(std::find(written.begin(), written.end(), "PP12.0"), written.end());
    // The panel shows what the controller now holds: the value it took, the old one where it took none.
    EXPECT_EQ(FFrame->FRawValues[11], "12.0");
    EXPECT_NE(FFrame->FRawValues[52], "-2.5");

    // A file the controller already matches: said so, nothing asked or written.
    messages.clear();
    // Saving again overwrites the edited file with the frame's present values, so the following
    // load finds no difference.
    FFrame->SaveConfiguration(name);
    const std::size_t before = RequestQueue.size();
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    EXPECT_EQ(messages, std::vector<WideString>{FormatText(StrKonfigBezPromena, {u"0.5"})});
    EXPECT_EQ(RequestQueue.size(), before);
    // Both hooks outlive the test and hold references to its local variables, so they must be
    // cleared before those go out of scope.
    SetDialogHook(nullptr);
    BusMessageDlg = nullptr;
}

TEST_F(ConfigFileTest, FileThatDoesNotFitQueuesNothing)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    // Where a case spoils or replaces a single line, it also carries a valid change to row 11,
    // which comes before the bad line except in the wrong-model case. A load that queued rows
    // while still checking them would therefore leave a "PP" write behind and be caught. The short
    // file is cut before the line end found at or after byte 200, so it lacks most of its rows.
    struct Case {
        const char* what;
        AnsiString content;
    } cases[] = {
        {"not a number on a writable row", Edited(Edited(saved, 11, "12"), 44, "abc")},
        {"out of the row's range", Edited(Edited(saved, 11, "12"), 52, "10.0")},
        // Lines the bus could read but that would go out as typed: the controller would get blanks,
        // an exponent or a control character (which no write frame can carry).
        {"blank after the number", Edited(Edited(saved, 11, "12"), 52, "2.5 ")},
        {"tab inside", Edited(Edited(saved, 11, "12"), 52, "\t2.5")},
        {"exponent", Edited(Edited(saved, 11, "12"), 52, "25e-1")},
        {"more decimals than the row shows", Edited(Edited(saved, 11, "12"), 52, "2.55")},
        // A plain number in range, but one frame as long as the line: the bus would carry nothing else
        // for as long as it takes to send.
        {"longer than a controller takes", Edited(Edited(saved, 11, "12"), 52, "00000000000000002.5")},
        {"saved from another model", Edited(Edited(saved, 11, "12"), 0, ">1143")},
        {"too short", saved.substr(0, saved.find("\r\n", 200))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(name, c.content);
        std::size_t queued = RequestQueue.size();
        EXPECT_THROW(FFrame->LoadConfiguration(name), EConvertError);
        EXPECT_EQ(RequestQueue.size(), queued);
        EXPECT_TRUE(FFrame->FPendingWrites.empty());
    }
    // A file that cannot be opened raises a different exception from one whose content is refused,
    // so callers can tell the two apart.
    EXPECT_THROW(FFrame->LoadConfiguration(File("missing.cfg")), EFOpenError);
}

// The refusal is the operator's to read: it speaks the chosen language (here the built-in one), naming
// the line, its parameter and what is wrong with it.
TEST_F(ConfigFileTest, AFileThatDoesNotFitIsExplainedInTheChosenLanguage)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    // Only the size is wrong here: the saved rows stay intact at the front, and lines are added
    // until the text passes 1024 * 1024 = 1048576 bytes, the limit quoted in the expected message.
    AnsiString padded = saved;
    while (padded.size() <= 1024 * 1024)
        padded += "extra line\r\n";
    // Edited counts rows from zero while the messages count lines from one, so row 44 is reported
    // as "Red 45". The shortened file keeps its last line end here (the + 2), which gives 49
    // complete lines against 104 parameters.
    struct Case {
        AnsiString content;
        const char* message;
    } cases[] = {
        {Edited(saved, 44, "abc"), "Red 45 (parametar 1SO): \"abc\" nije broj"},
        {Edited(saved, 52, "10.0"), "Red 53 (parametar 1OF): \"10.0\" je van opsega"},
        {Edited(saved, 52, "2.55"), "Red 53 (parametar 1OF): \"2.55\" nije prost broj sa najvise decimala: 1"},
        {Edited(saved, 52, "00000000000000002.5"),
         "Red 53 (parametar 1OF): vrednost ima znakova: 19, a kontroler prima najvise 16"},
        {Edited(saved, 56, "NA"), "Red 57 (parametar 1WE): \"NA\": kontroler sa kog je fajl sacuvan nema ovaj parametar"},
        {Edited(saved, 0, ">1143"), "Fajl \"KV14.cfg\" je sacuvan sa kontrolera identiteta \">1143\", a ne \">1084\""},
        {saved.substr(0, saved.find("\r\n", 200) + 2), "U fajlu \"KV14.cfg\" ima redova: 49; kontroler ima parametara: 104"},
        {padded, "Fajl \"KV14.cfg\" je veci od 1048576 bajtova: to nije konfiguracioni fajl kontrolera"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Write(name, c.content);
        try {
            FFrame->LoadConfiguration(name);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run; FAIL
            // would leave the test at the first one.
            ADD_FAILURE() << "the file was loaded";
        } catch (const Exception& error) {
            EXPECT_EQ(WideToUtf8(Utf8ToWide(error.Message())), c.message);
        }
    }
    // Another language words it its own way.
    auto setText = [](const char16_t* key, const char16_t* text) {
        // Looks the key up in the table and overwrites the text variable it points to; the comma
        // expression assigns first, then returns true. An unknown key returns false, so a
        // misspelled one fails the expectation instead of leaving the old text in use.
        for (int i = 0; i < LanguageTextCount; ++i)
            if (WideString(LanguageTexts[i].Key) == key)
                return *LanguageTexts[i].Variable = text, true;
        return false;
    };
    // The three placeholders are filled in order with the line number, the parameter and the
    // fault. The fault is itself a formatted text, so both entries are replaced to get a message
    // entirely in the new wording.
    EXPECT_TRUE(setText(u"StrKonfigRed", u"Line %s (parameter %s): %s"));
    EXPECT_TRUE(setText(u"StrKonfigNijeBroj", u"\"%s\" is not a number"));
    Write(name, Edited(saved, 44, "abc"));
    try {
        FFrame->LoadConfiguration(name);
        ADD_FAILURE() << "the file was loaded";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Line 45 (parameter 1SO): \"abc\" is not a number");
    }
    // The replaced texts are global and would otherwise show up in the messages that later tests
    // compare.
    SetActiveLanguage(0);
}

TEST_F(ConfigFileTest, AFileFarLargerThanAnyControllersIsRefusedWithoutReadingItWhole)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    // The saved file with one change, then extra lines up to a megabyte and more: loaded, it would
    // write that change.
    AnsiString padded = Edited(saved, 11, "12");
    while (padded.size() <= 1024 * 1024)
        padded += "extra line\r\n";
    Write(name, padded);
    // A sparse file of 4 GiB: read whole, it would take that much memory.
    const AnsiString huge = File("huge.cfg");
    Write(huge, Edited(saved, 11, "12"));
    // Extending the file adds a hole that reads as zeros and takes almost no disk space. The `ull`
    // suffix matters: 4 << 30 is 4294967296, too large for a 32-bit int.
    std::filesystem::resize_file(huge, 4ull << 30);
    for (const AnsiString& file : {name, huge}) {
        SCOPED_TRACE(file);
        std::size_t queued = RequestQueue.size();
        try {
            FFrame->LoadConfiguration(file);
            FAIL() << "the file was loaded";
        } catch (const EReadError& error) {
            // Only the part of the wording common to both files is compared. An exception of
            // another type is not caught here and fails the test by itself.
            EXPECT_NE(error.Message().find("nije konfiguracioni fajl kontrolera"), AnsiString::npos) << error.Message();
        }
        EXPECT_EQ(RequestQueue.size(), queued);
        EXPECT_TRUE(FFrame->FPendingWrites.empty());
    }
}

TEST_F(ConfigFileTest, AFifoGivenAsAConfigurationFileIsRefusedBeforeAnythingWaitsOnIt)
{
    // Nothing ever writes into the FIFO: a reader that opened it plainly would wait for ever.
    const AnsiString name = File("pipe.cfg");
    // The FIFO must exist before the load, otherwise the EFOpenError expected below could come
    // from a missing file; the check on the message text separates the two as well.
    ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
    std::size_t queued = RequestQueue.size();
    try {
        FFrame->LoadConfiguration(name);
        FAIL() << "a FIFO was read";
    } catch (const EFOpenError& error) {
        EXPECT_NE(error.Message().find("Not a regular file"), AnsiString::npos) << error.Message();
    }
    EXPECT_EQ(RequestQueue.size(), queued);
}

TEST_F(ConfigFileTest, ExtraLinesAreLeftAlone)
{
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    // Each added line would be refused on a writable row: a word, "NA" and an empty line. They
    // follow the last of the 104 rows, so they are not checked, and the result counts only the
    // change to row 11.
    Write(name, Edited(Read(name), 11, "12") + "extra\r\nNA\r\n\r\n");
    EXPECT_EQ(FFrame->LoadConfiguration(name), 1);
}

TEST_F(ConfigFileTest, AWritableRowTheSavingControllerLackedStopsTheLoadAtThatRow)
{
    // This controller lacks "1WE" (row 56, writable): its file says "NA" there. A row it never got an
    // answer for is an empty line. Changed values before and after the row are not written either.
    struct Case {
        const char* raw;
        const char* fault;
    } cases[] = {{"NA", "Red 57 (parametar 1WE): \"NA\""}, {"", "Red 57 (parametar 1WE): \"\" nije broj"}};
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return static_cast<int>(bdrOk);
    };
    SetDialogHook([&](const TDialogRequest& request) {
        auto* dialog = dynamic_cast<TOpenDialog*>(request.Dialog);
        if (!dialog)
            return static_cast<int>(mrCancel);
        dialog->SetChosenFiles({File("KV14.cfg")});
        return static_cast<int>(mrOk);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        FFrame->FRawValues[56] = c.raw;
        AnsiString name = File("KV14.cfg");
        FFrame->SaveConfiguration(name);
        // Rows 11 and 57 lie on either side of the faulty row 56, so neither a load that stops
        // half way nor one that skips the bad row would pass unnoticed.
        Write(name, Edited(Edited(Read(name), 11, "12"), 57, "1"));
        std::size_t queued = RequestQueue.size();
        messages.clear();
        FFrame->Ucitaj1Click(FFrame->Ucitaj1);
        ASSERT_EQ(messages.size(), 1u);
        // Position 0 means the message begins with the fault. As it is the only message, the user
        // was told why the file is refused and was never asked whether to write.
        EXPECT_EQ(messages[0].find(Utf8ToWide(c.fault)), 0u) << WideToUtf8(messages[0]);
        EXPECT_EQ(RequestQueue.size(), queued);
        EXPECT_TRUE(FFrame->FPendingWrites.empty());
    }
    SetDialogHook(nullptr);
    BusMessageDlg = nullptr;
}

TEST_F(ConfigFileTest, ValueWithLineBreaksStaysOnItsLine)
{
    // Written as it stands, this value would take two lines and push every later row down by one,
    // so a load would match values to the wrong parameters.
    FFrame->FRawValues[2] = ">05\r\n0";
    AnsiString name = File("KV14.cfg");
    FFrame->SaveConfiguration(name);
    AnsiString saved = Read(name);
    EXPECT_EQ(saved.substr(0, 22), ">1084\r\n>0000\r\n>05??0\r\n");
    // The line read back is no longer equal to the raw value, yet it must not count as a change to
    // write.
    EXPECT_EQ(FFrame->LoadConfiguration(name), 0);
}

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile)
{
    EXPECT_THROW(FFrame->SaveConfiguration(File("no-such-folder/KV14.cfg")), EFCreateError);
    AnsiString name = File("KV14.cfg");
    Write(name, "old");
    // A link planted at the name an older save used is neither followed nor replaced.
    Write(File("victim"), "victim");
    std::filesystem::create_symlink(File("victim"), name + ".tmp");
    // The disk refuses bytes half way through the new file.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and SaveConfiguration can report it.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Eight bytes let the first line (7 bytes) through and stop inside the second. Only the soft
    // limit is lowered, because an unprivileged process could not raise the hard limit again.
    limited.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    EXPECT_THROW(FFrame->SaveConfiguration(name), EFCreateError);
    // The limit applies to the whole process, so it is lifted before anything else is written,
    // including the second save below.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    // The old content survives because the failed save never touched the file under its final
    // name.
    EXPECT_EQ(Read(name), "old");
    FFrame->SaveConfiguration(name);
    EXPECT_EQ(Read(name).substr(0, 7), ">1084\r\n");
    EXPECT_EQ(Read(File("victim")), "victim");
    EXPECT_TRUE(std::filesystem::is_symlink(name + ".tmp"));
}

TEST_F(ConfigFileTest, MenuCommandsProposeTheFramesFileAndReportAFaultyLoadWithoutWriting)
{
    // The dialog's properties are copied at the moment it is shown, so the checks do not depend on
    // the dialog still existing once the command has returned.
    struct TAsked {
        TDialogKind Kind;
        AnsiString Title, Filter, FileName;
    };
    std::vector<TAsked> asked;
    AnsiString choice;   // empty: the user cancels
    // The cast to TOpenDialog accepts the save dialog too, so one hook serves both commands and
    // Kind tells them apart.
    SetDialogHook([&](const TDialogRequest& request) {
        auto* dialog = dynamic_cast<TOpenDialog*>(request.Dialog);
        if (!dialog)
            return static_cast<int>(mrCancel);
        asked.push_back({request.Kind, dialog->GetTitle(), dialog->GetFilter(), dialog->GetFileName()});
        if (choice.empty())
            return static_cast<int>(mrCancel);
        dialog->SetChosenFiles({choice});
        return static_cast<int>(mrOk);
    });
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return static_cast<int>(bdrOk);
    };

    choice = File("chosen.cfg");
    FFrame->Zapamti1Click(FFrame->Zapamti1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, dkSave);
    EXPECT_EQ(asked[0].FileName, "KV14.cfg");
    EXPECT_EQ(asked[0].Filter, "*.txt");
    AnsiString reference = File("reference.cfg");
    FFrame->SaveConfiguration(reference);
    // The menu command must write the same bytes as a direct call to SaveConfiguration.
    EXPECT_EQ(Read(choice), Read(reference));

    std::size_t queued = RequestQueue.size();
    // Row 11 holds a valid change and row 52 an out-of-range value, so the good line comes first
    // and would be queued by a load that wrote as it read.
    Write(choice, Edited(Edited(Read(choice), 11, "12"), 52, "99.9"));
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Kind, dkOpen);
    EXPECT_EQ(asked[1].Title, "Config file");
    EXPECT_EQ(asked[1].Filter, "*.cfg");
    EXPECT_EQ(asked[1].FileName, "KV14.cfg");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"Red 53 (parametar 1OF)"), WideString::npos);
    EXPECT_EQ(RequestQueue.size(), queued) << "not even the good line before it is written";
    EXPECT_TRUE(FFrame->FPendingWrites.empty());

    // A chosen file that is not there, and Cancel, end the command quietly.
    choice = File("not-there.cfg");
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    choice.clear();
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    FFrame->Zapamti1Click(FFrame->Zapamti1);
    // Two dialogs from the steps above plus three here: the missing file, the cancelled load and
    // the cancelled save. The message count stays at one, so none of these three reported
    // anything.
    EXPECT_EQ(asked.size(), 5u);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(RequestQueue.size(), queued);

    SetDialogHook(nullptr);
    BusMessageDlg = nullptr;
}

TEST_F(ConfigFileTest, ANameChosenWithoutAnExtensionIsSavedAndLoadedAsACfgFile)
{
    // The person types "backup" in both file dialogs.
    SetDialogHook([&](const TDialogRequest& request) {
        auto* dialog = dynamic_cast<TOpenDialog*>(request.Dialog);
        if (!dialog)
            return static_cast<int>(mrCancel);
        dialog->SetChosenFiles({File("backup")});
        return static_cast<int>(mrOk);
    });
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return static_cast<int>(bdrYes);   // the load's question
    };
    FFrame->Zapamti1Click(FFrame->Zapamti1);
    EXPECT_TRUE(std::filesystem::is_regular_file(FFolder / "backup.cfg"));
    // Counting the entries also rules out a second file called plain "backup" and any temporary
    // file left behind by the save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FFolder), std::filesystem::directory_iterator()), 1)
        << "one file, named as the dialogs propose";
    Write(File("backup.cfg"), Edited(Read(File("backup.cfg")), 11, "12"));
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    EXPECT_EQ(messages, std::vector<WideString>{FormatText(StrKonfigPitanje, {u"1", u"backup.cfg", u"0.5"})});
    // The bus is not served in this test, so the confirmed write is still pending and can be
    // inspected. Had the load looked for "backup" without the extension, there would be nothing
    // here.
    ASSERT_EQ(FFrame->FPendingWrites.size(), 1u) << "the file saved was not the file loaded";
    EXPECT_EQ(FFrame->FPendingWrites.front().Tag, 11);
    SetDialogHook(nullptr);
    BusMessageDlg = nullptr;
}

TEST_F(ConfigFileTest, TheProgramsOwnDatabaseChosenAsAConfigurationFileIsRefusedUnopened)
{
    // The database open as while recording, in the folder the dialogs show.
    RegisterVapordeckProcedures();
    const AnsiString database = VapordeckDatabasePath(FFolder.string());
    CreateVapordeckDatabase(database);
    TADOConnection connection(nullptr);
    connection.SetLoginPrompt(false);
    connection.SetConnectionString(VapordeckConnectionString(FFolder.string()));
    connection.Open();
    connection.Execute("INSERT INTO OperatorTable (Name) VALUES ('a')");
    // Whether another process finds the engine's lock on the file (a process never sees its own).
    auto lockedForOthers = [&] {
        // The probe runs in a child because record locks belong to a process and are not inherited
        // through fork; to the child, the parent's locks are another process's.
        const pid_t child = ::fork();
        if (child == 0) {
            const int fd = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
            struct flock probe {};
            // A write lock conflicts with both read and write locks, so asking about one detects
            // either kind. The zeroed start and length cover the whole file.
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            // F_GETLK takes no lock: it overwrites `probe` with a conflicting lock, or sets the
            // type to F_UNLCK when there is none. The child then leaves through _exit, which skips
            // the exit handlers and buffered output copied from the parent.
            const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
            ::_exit(locked ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // Without a lock at the start, the later checks could not show that one was kept.
    ASSERT_TRUE(lockedForOthers());

    SetDialogHook([&](const TDialogRequest& request) {
        auto* dialog = dynamic_cast<TOpenDialog*>(request.Dialog);
        if (!dialog)
            return static_cast<int>(mrCancel);
        dialog->SetChosenFiles({database});
        return static_cast<int>(mrOk);
    });
    std::vector<WideString> messages;
    BusMessageDlg = [&](const WideString& text, TBusDlgKind, int) {
        messages.push_back(text);
        return static_cast<int>(bdrYes);
    };
    const std::size_t queued = RequestQueue.size();
    // Looked at by name only: a read of the file here would drop the locks itself.
    TFileIdentity before, after;
    ASSERT_TRUE(GetFileIdentity(database, before));
    FFrame->Ucitaj1Click(FFrame->Ucitaj1);
    // Closing any descriptor of a file drops all record locks the process holds on it, even those
    // taken through another descriptor. Opening the database just to look at it and closing it
    // again would already leave the engine unprotected.
    EXPECT_TRUE(lockedForOthers()) << "the read dropped the engine's lock";
    FFrame->Zapamti1Click(FFrame->Zapamti1);
    EXPECT_TRUE(lockedForOthers()) << "the write dropped the engine's lock";
    // One refusal from the load, then one from the save. The hook would have answered Yes, so the
    // absence of a question shows the load stopped before comparing any values.
    EXPECT_EQ(messages,
              (std::vector<WideString>{
                  Utf8ToWide("Cannot open file \"" + database + "\". It is a database this program has open"),
                  Utf8ToWide("Cannot create file \"" + database + "\": It is a database this program has open")}));
    EXPECT_EQ(RequestQueue.size(), queued);
    EXPECT_TRUE(FFrame->FPendingWrites.empty());
    ASSERT_TRUE(GetFileIdentity(database, after));
    // A save that puts a new file in place of the old one would leave the same path with a
    // different identity, which a check of the path alone would miss.
    EXPECT_EQ(after, before) << "the database was replaced";
    // The open connection must still be able to write after both refusals.
    connection.Execute("INSERT INTO OperatorTable (Name) VALUES ('b')");
    SetDialogHook(nullptr);
    BusMessageDlg = nullptr;
}
