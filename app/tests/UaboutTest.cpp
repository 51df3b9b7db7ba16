// The about box: its texts in the active language, the version of the build, the only way out (OK),
// and the link handed to the desktop's browser; and the main window's Help commands that reach it.

#include "app/Main.h"
#include "app/Uabout.h"
#include "language/Ulanguage.h"
#include "controls/unicode/Uktmenus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/system/Desktop.h"
#include "framework/system/EventLoop.h"
#include "framework/graphics/Gdi.h"
#include "framework/testing/TestFiles.h"
#include "framework/testing/TestKit.h"

#include "AppTestSupport.h"
#include <algorithm>
#include <cctype>
#include <fstream>
#include <filesystem>
#include <chrono>

namespace {

TEST(AboutBox, ShowsTheTitleAndTheBuildsVersionAndClosesWithOk)
{
    TFormAbout about(nullptr);
    FormAbout = &about;
    // Without border icons the frame offers no close box, which leaves the OK button as the way
    // out.
    EXPECT_TRUE(about.GetBorderIcons().Empty());
    // OK is hidden until the box is run modally; the handler below finds it visible.
    EXPECT_FALSE(about.ButtonOK->GetVisible());
    EXPECT_EQ(about.GetFileInfo(nullptr, "FileVersion"), GetProgramVersion().Text());
    EXPECT_EQ(about.GetFileInfo(nullptr, "CompanyName"), "");

    TUiScript script;
    script.OnModal([&about](TCustomForm* form) {
        EXPECT_EQ(form, &about);
        EXPECT_TRUE(about.ButtonOK->GetVisible());
        about.ButtonOK->Click();
    });
    // RunFormAbout works on the global FormAbout, which is why it was pointed at the local box
    // above; it returns the result that the click on OK set.
    EXPECT_EQ(RunFormAbout(), mrOk);
    EXPECT_EQ(about.GetCaption(), WideToAnsi(StrAboutCaption));
    EXPECT_EQ(about.LabelApplication->GetCaption(), WideToAnsi(StrMasterCaption));
    EXPECT_EQ(about.LabelVer->GetCaption(), WideToAnsi(StrVersion) + GetProgramVersion().Text());
    // The box is a local and is destroyed on return, so the global must not keep its address.
    FormAbout = nullptr;
}

// Covers both answers of a launcher: true, with the address recorded, and false, which makes the
// click throw.
TEST(AboutBox, TheLinkOpensTheMakersAddressInTheBrowser)
{
    std::vector<AnsiString> opened;
    SetDocumentLauncher([&opened](const AnsiString& target) {
        opened.push_back(target);
        return true;
    });
    TFormAbout about(nullptr);
    about.LabelLink->Click();
    SetDocumentLauncher(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], MakerWebAddress);
    EXPECT_EQ(about.LabelLink->GetCaption(), MakerWebAddress);

    // A browser that cannot be started is told, not passed over in silence.
    SetActiveLanguage(0);
    SetDocumentLauncher([](const AnsiString&) { return false; });
    try {
        about.LabelLink->Click();
        // Reached only when the click did not throw.
        ADD_FAILURE() << "a failed launch went unreported";
    } catch (const Exception& error) {
        EXPECT_NE(AnsiString(error.what()).find(MakerWebAddress), AnsiString::npos) << error.what();
        // In the chosen language, here the built-in one.
        EXPECT_EQ(error.Message(), AnsiString("Adresa ") + MakerWebAddress + " ne moze da se otvori u pregledacu.");
    }
    SetDocumentLauncher(nullptr);
}

// Uses the real desktop route. The opener's failure is known only after it has ended, so the click
// throws nothing and the message is waited for.
TEST(AboutBox, ALinkThatNoBrowserOpensIsToldToTheUser)
{
    TScratchFolder folder("vd-about-browser-");
    // A desktop whose opener starts but finds no browser for the address: it ends with status 3.
    const std::filesystem::path opener = folder.Path() / "xdg-open";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is run.
    std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
    // A new file has no execute right, and without it the script could not be started as an
    // opener.
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const AnsiString savedPath = GetEnvironmentVariable("PATH");
    SetActiveLanguage(0);
    // No launcher set, so the click goes on to the opener found through PATH.
    SetDocumentLauncher(nullptr);
    TMessageRecorder messages;
    TFormAbout about(nullptr);
    // Built after SetActiveLanguage(0), because StrNoBrowser holds the text of the active
    // language.
    const WideString told = FormatText(StrNoBrowser, {Utf8ToWide(MakerWebAddress)});

    // The folder "empty" is never created, so a search through that PATH finds no xdg-open at all;
    // both cases must end in the same message.
    struct Case {
        const char* what;
        std::filesystem::path path;
    } cases[] = {
        {"the opener finds no browser", folder.Path()},
        {"there is no opener", folder.Path() / "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Shown.clear();
        // PATH is replaced, not extended, so the machine's own xdg-open cannot be found. The
        // script still runs, as it names its shell by full path.
        setenv("PATH", c.path.c_str(), 1);
        about.LabelLink->Click();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Messages are processed here because the report arrives through the event loop; the wait
        // ends with the first message, and the deadline only bounds a failing run.
        while (messages.Texts().empty() && std::chrono::steady_clock::now() < deadline)
            ProcessMessages();
        // Restored before the check, so a failed expectation leaves PATH as it was.
        setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(messages.Texts(), std::vector<WideString>{told});
    }
}

// Looks for Latin letters in the version line and the maker's lines once the Cyrillic language
// file is active.
TEST(AboutBox, TheCyrillicBoxShowsNoLatinLines)
{
    TScratchFolder folder("vd-about-languages-");
    std::filesystem::copy(std::filesystem::path(VD_BINARY_DIR) / "app" / "Language", folder.Path() / "Language");
    const AnsiString previousDir = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(folder.Path().string()));
    Jezici = TLangTable();
    ASSERT_TRUE(ReadAvailableLanguages());
    // Must succeed before Jezici.Active is used, since the lookup sets that index.
    ASSERT_TRUE(CheckRequestLanguage("\xD0\xA1\xD1\x80\xD0\xBF\xD1\x81\xD0\xBA\xD0\xB8 (\xD1\x9B\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0)"));
    SetActiveLanguage(Jezici.Active);

    TFormAbout about(nullptr);
    TUiScript script;
    script.OnModal([&about](TCustomForm*) { about.ButtonOK->Click(); });
    about.ShowModal();
    // The title keeps the product's name, the maker's lines their own letters.
    for (TLabel* label : {about.LabelVer, about.LabelInfo1, about.LabelInfo3}) {
        const AnsiString text = label->GetCaption();
        // none_of is true for an empty text, so a blank label has to be ruled out separately.
        EXPECT_FALSE(text.empty()) << label->GetName();
        // Cyrillic letters in UTF-8 consist of bytes from 0x80 up, which isalpha does not count in
        // the C locale, so only ASCII letters fail while digits and dots of the version pass. The
        // cast matters: a negative char is outside what isalpha accepts.
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            << label->GetName() << ": " << text;
    }
    EXPECT_EQ(about.LabelInfo1->GetCaption(), WideToAnsi(StrAboutNadzor));
    EXPECT_EQ(about.LabelInfo3->GetCaption(), WideToAnsi(StrAboutPrava));

    SetActiveLanguage(0);
    SetCurrentDir(previousDir);
    Jezici = TLangTable();
}

// Contents with a missing guide must give one message; Help > About must then show the very box
// FormAbout points to.
TEST(MainWindowHelp, ContentsWithoutAHelpFileSaysSoAndAboutShowsTheBox)
{
    TMessageRecorder messages;
    TMainForm form(nullptr);
    TFormAbout about(nullptr);
    FormAbout = &about;
    form.SetHelpFile("no-such-help.htm");
    form.ContentItem->Click();
    EXPECT_EQ(messages.Texts(), std::vector<WideString>{StrNoHelpFile});

    TUiScript script;
    // Set before the command runs, because the box is modal and the call returns only after it has
    // been answered.
    script.AnswerModal(mrOk);
    form.HelpAbout1Execute(&form);
    ASSERT_EQ(script.ModalForms().size(), 1u);
    EXPECT_EQ(script.ModalForms()[0], &about);
    FormAbout = nullptr;
    // The main window's constructor read the settings into the shared state; later tests start without them.
    DatabaseFolder.clear();
    LanguageName.clear();
}

// The counterpart to the missing guide: here the file exists but cannot be shown, and the operator
// gets StrNoHelpViewer, not StrNoHelpFile.
TEST(MainWindowHelp, AGuideThatNoViewerShowsIsToldToTheOperator)
{
    TScratchFolder folder("vd-help-viewer-");
    // A desktop without a viewer for the guide: its opener ends in failure.
    const std::filesystem::path opener = folder.Path() / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    // The guide has to exist, or the click would end at the missing file and not reach the opener.
    std::ofstream(folder.Path() / "guide.htm") << "<html></html>";
    const AnsiString savedPath = GetEnvironmentVariable("PATH");
    SetDocumentLauncher(nullptr);
    TMessageRecorder messages;
    TMainForm form(nullptr);
    form.SetHelpFile((folder.Path() / "guide.htm").string());

    struct Case {
        const char* what;
        std::filesystem::path path;
    } cases[] = {
        {"the opener finds no viewer", folder.Path()},
        {"there is no opener", folder.Path() / "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case, so a message from the first case cannot end the second one's wait.
        messages.Shown.clear();
        setenv("PATH", c.path.c_str(), 1);
        form.ContentItem->Click();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (messages.Texts().empty() && std::chrono::steady_clock::now() < deadline)
            ProcessMessages();
        setenv("PATH", savedPath.c_str(), 1);
        // Exactly one message is expected, so a failure told twice would fail too.
        EXPECT_EQ(messages.Texts(), std::vector<WideString>{StrNoHelpViewer});
    }
    DatabaseFolder.clear();
    LanguageName.clear();
}

} // namespace

namespace {

// Measures the layout while the box is shown and closes it from the same handler.
TEST(AboutBox, EveryTextAndTheOkButtonFitTheBoxWithoutScrollBars)
{
    TFormAbout about(nullptr);
    TUiScript script;
    // Starts false and is set true only inside the handler, so the check after ShowModal also
    // fails when the box never came up.
    bool fits = false;
    script.OnModal([&about, &fits](TCustomForm*) {
        const TRect client = about.GetClientRect();
        auto inside = [&](TControl* control) {
            const TRect r = control->GetBoundsRect();
            return r.Left >= 0 && r.Top >= 0 && r.Right <= client.Right && r.Bottom <= client.Bottom;
        };
        // The title: every wrapped line of it, at its large font.
        const int lineHeight = -about.LabelApplication->GetFont()->GetHeight();
        EXPECT_GE(about.LabelApplication->GetHeight(), lineHeight);
        fits = true;
        for (TControl* control : std::initializer_list<TControl*>{about.LabelApplication, about.LabelVer, about.LabelInfo1,
                                                                  about.LabelInfo2, about.LabelLink, about.LabelInfo3,
                                                                  about.ButtonOK}) {
            EXPECT_TRUE(inside(control)) << control->GetName();
            // Collects the result over all controls, while the expectation above names the one
            // that sticks out.
            fits = fits && inside(control);
        }
        // The title's wrapped text is as high as its label.
        TCanvas* canvas = about.GetCanvas();
        // DrawText measures with the canvas's font, so the title's own font has to be set first.
        canvas->GetFont()->Assign(about.LabelApplication->GetFont());
        // The width is the label's, so the text wraps where the label wraps it; the height starts
        // at 0 and is filled in by the measuring.
        TRect text{0, 0, about.LabelApplication->GetWidth(), 0};
        // DT_CALCRECT only computes the rectangle and draws nothing; with DT_WORDBREAK the bottom
        // grows by each wrapped line.
        DrawText(canvas->GetHandle(), about.LabelApplication->GetCaption(), -1, &text, DT_CALCRECT | DT_WORDBREAK);
        EXPECT_GE(about.LabelApplication->GetHeight(), text.Height());
        // Being inside the box is not enough: the title must end above the version line, and the
        // last text above the OK button.
        EXPECT_LE(about.LabelApplication->GetBoundsRect().Bottom, about.LabelVer->GetTop());
        EXPECT_LE(about.LabelInfo3->GetBoundsRect().Bottom, about.ButtonOK->GetTop());
        EXPECT_FALSE(about.GetAutoScroll());
        about.ButtonOK->Click();
    });
    about.ShowModal();
    EXPECT_TRUE(fits);
}

}  // namespace
