// The wide rich edit: rich and plain text in and out, positions with CR LF breaks, Enter without
// WantReturns.
#include "controls/unicode/Uktactiveimm.h"
#include "controls/unicode/Uktcomctrls.h"
#include "controls/unicode/tests/UktTestSupport.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

namespace {

// Drives a wide rich edit on a shown form through text, selection, files, keys and raw window
// messages. Two ways of counting meet here: callers see each line break as CR LF, two characters,
// while the window stores a single CR, so positions are converted in both directions. SetUp builds
// a new edit, owned by the form, for each test and counts its OnChange calls in Changes.
struct TRichFixture : testing::Test {
    TForm Form{nullptr};
    TUktRichEdit* Rich = nullptr;
    int Changes = 0;
    void SetUp() override
    {
        Form.SetBounds(0, 0, 400, 300);
        Form.Show();
        Rich = new TUktRichEdit(&Form);
        Rich->SetParent(&Form);
        Rich->SetBounds(0, 0, 300, 200);
        Rich->OnChange = [this](TObject*) { ++Changes; };
    }
};

} // namespace

using UktRichEditTest = TRichFixture;

TEST_F(UktRichEditTest, PositionsCountALineBreakAsTwoCharacters)
{
    // In user positions Ђ is 0, а 1, the break 2 and 3, Š 4, b 5, the next break 6 and 7, and Ж 8.
    Rich->SetText(u"Ђа\r\nŠb\r\nЖ");
    EXPECT_EQ(Rich->GetText(), u"Ђа\r\nŠb\r\nЖ");
    Rich->SetSelStart(4);
    Rich->SetSelLength(2);
    EXPECT_EQ(Rich->GetWideSelText(), u"Šb");
    EXPECT_EQ(Rich->GetSelStart(), 4);
    EXPECT_EQ(Rich->FindText(u"Ж", 0, 20, {}), 8);
    EXPECT_EQ(Rich->FindText(u"Ћ", 0, 20, {}), -1);
    Rich->SetWideSelText(u"x\ny");   // a bare LF becomes the control's break
    EXPECT_EQ(Rich->GetText(), u"Ђа\r\nx\r\ny\r\nЖ");
}

TEST_F(UktRichEditTest, RichTextIsLoadedAndTheSamePlainTextChangesNothing)
{
    TAnsiCodePageScope ansi(1252);
    Rich->SetText(u"{\\rtf1\\ansi {\\b \\u1026?\\u1072?\\u1082?}\\par \\u352?ljiva}");
    EXPECT_EQ(Rich->GetText(), u"Ђак\r\nŠljiva");
    Rich->SetSelStart(1);
    EXPECT_TRUE(Rich->GetSelAttributes()->GetStyle().Contains(fsBold));
    const int changes = Changes;
    Rich->SetText(u"Ђак\r\nŠljiva");
    EXPECT_EQ(Changes, changes);

    // Š stands at 5, after three letters and a two-character break, and the word has six letters,
    // so all of the second line is replaced.
    Rich->SetSelStart(5);
    Rich->SetSelLength(6);
    Rich->SetWideSelText(u"{\\rtf1 {\\i Жута}}");   // raw wide characters inside rich text keep their values
    EXPECT_EQ(Rich->GetText(), u"Ђак\r\nЖута");

    // Replacing the lines' text is not reported as a change.
    Changes = 0;
    Rich->GetLines()->SetTextStr(u"Један\nДва");
    EXPECT_EQ(Rich->GetText(), u"Један\r\nДва");
    EXPECT_EQ(Changes, 0);
    Rich->SetText(u"Три");
    EXPECT_EQ(Changes, 1);
}

TEST_F(UktRichEditTest, RichTextIsRecognisedInAnyLetterCase)
{
    for (const WideString signature : {u"{\\rtf1", u"{\\RTF1", u"{\\Rtf1"}) {
        Rich->SetText(u"");
        Rich->SetText(signature + u" {\\b Ђак} Čačak}");
        EXPECT_EQ(Rich->GetText(), u"Ђак Čačak") << WideToUtf8(signature);
        Rich->SetSelStart(1);
        EXPECT_TRUE(Rich->GetSelAttributes()->GetStyle().Contains(fsBold)) << WideToUtf8(signature);
    }
}

TEST_F(UktRichEditTest, FilesHoldRichTextOrWidePlainText)
{
    TScratchFolder folder;
    Rich->SetText(u"{\\rtf1 {\\b Ђурђевак} Čačak}");
    Rich->GetLines()->SaveToFile(folder.WidePath("doc.rtf"));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with the signature.
    EXPECT_EQ(folder.Read("doc.rtf").rfind("{\\rtf", 0), 0u);
    TUktRichEdit other(&Form);
    other.SetParent(&Form);
    other.GetLines()->LoadFromFile(folder.WidePath("doc.rtf"));
    EXPECT_EQ(other.GetText(), u"Ђурђевак Čačak");
    other.SetSelStart(1);
    EXPECT_TRUE(other.GetSelAttributes()->GetStyle().Contains(fsBold));

    Rich->SetPlainText(true);
    Rich->GetLines()->SaveToFile(folder.WidePath("doc.txt"));
    // FF FE is the UTF-16 little-endian byte order mark, and 02 04 is U+0402, the letter Ђ, low
    // byte first.
    EXPECT_EQ(folder.Read("doc.txt").substr(0, 4), std::string("\xFF\xFE\x02\x04", 4));
    // The file opens with the UTF-8 byte order mark. The signature in its second line must stay
    // literal text.
    folder.Write("utf8.txt", "\xEF\xBB\xBF\xD0\x96\xD1\x83\xD1\x82\xD0\xB0\r\nPlain {\\rtf");
    Rich->GetLines()->LoadFromFile(folder.WidePath("utf8.txt"));
    EXPECT_EQ(Rich->GetText(), u"Жута\r\nPlain {\\rtf");
}

TEST_F(UktRichEditTest, WithoutWantReturnsOnlyCtrlEnterBreaksALine)
{
    Rich->SetWantReturns(false);
    Rich->SetFocus();
    // Enter as the keyboard sends it: the key with its shift keys held, then its character (a line
    // feed with Ctrl held, a carriage return otherwise).
    const auto enter = [this](TShiftState shift) {
        SetKeyDown(VK_SHIFT, shift.Contains(ssShift));
        SetKeyDown(VK_CONTROL, shift.Contains(ssCtrl));
        // The character follows only when the key press was not consumed, so a consumed Enter
        // cannot still break the line through its character.
        if (!TWinControl::RouteKey(Rich, WM_KEYDOWN, VK_RETURN, shift))
            TWinControl::RouteKey(Rich, WM_CHAR, shift.Contains(ssCtrl) ? u'\n' : u'\r', shift);
        TWinControl::RouteKey(Rich, WM_KEYUP, VK_RETURN, shift);
        SetKeyDown(VK_SHIFT, false);
        SetKeyDown(VK_CONTROL, false);
    };
    // Ctrl alone breaks the line; adding Shift to it does not.
    struct Case {
        TShiftState shift;
        bool breaks;
    } cases[] = {{{}, false}, {{ssShift}, false}, {{ssCtrl, ssShift}, false}, {{ssCtrl}, true}};
    for (const Case& c : cases) {
        Rich->SetText(u"ab");
        Rich->SetSelStart(1);
        enter(c.shift);
        EXPECT_EQ(Rich->GetText(), c.breaks ? u"a\r\nb" : u"ab") << c.shift.Contains(ssShift) << c.shift.Contains(ssCtrl);
    }
}

TEST_F(UktRichEditTest, TheInputMethodServerIsNotRegisteredAndTheEditTakesThePlainRoad)
{
    EXPECT_FALSE(ClassIsRegistered(CLASS_CActiveIMM));
    try {
        CoCActiveIMM::Create();
        FAIL() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_STREQ(e.what(), "Class not registered");
    }
    EXPECT_FALSE(EnsureActiveIMM());
    Rich->HandleNeeded();
    EXPECT_FALSE(Rich->UsesActiveIMM());
    // The emoji is a surrogate pair, so its two code units must arrive together and in order.
    TypeText(WideString(u"Ђ😀"), Rich);
    EXPECT_EQ(Rich->GetText(), u"Ђ😀");
}

TEST_F(UktRichEditTest, TheWindowKeepsSingleCRBreaksAndUsersCountCRLF)
{
    EXPECT_EQ(Rich->LineBreakStyle(), tlbsCR);
    Rich->SetText(u"a\r\nb");
    EXPECT_EQ(Rich->Perform(WM_GETTEXTLENGTH, 0, 0), 3);
    char stored[8] = {};
    Rich->Perform(WM_GETTEXT, sizeof stored, reinterpret_cast<LPARAM>(stored));
    EXPECT_EQ(AnsiString(stored), "a\rb");
    EXPECT_EQ(Rich->GetText(), u"a\r\nb");
    Rich->SetSelStart(3);
    // A start value that is no valid answer here, so a message that leaves it unset is noticed.
    DWORD windowStart = 99;
    Rich->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&windowStart), 0);
    EXPECT_EQ(windowStart, 2u);
    EXPECT_EQ(Rich->GetSelStart(), 3);

    // Positions both ways, with and without wrapping: a wrapped line adds nothing, a hard break one.
    const WideString longLine(120, u'ж');
    // In user positions the long line covers 4 to 123, the two breaks 124 to 127, and Ж is 128.
    // Three breaks come before Ж, each one unit shorter in the window, so there it is 125.
    Rich->SetText(u"Ђа\r\n" + longLine + u"\r\n\r\nЖ");
    for (bool wrap : {false, true}) {
        SCOPED_TRACE(wrap);
        Rich->SetWordWrap(wrap);
        struct Case { int user, window; } cases[] = {{0, 0}, {2, 2}, {4, 3}, {100, 99}, {124, 123}, {126, 124}, {128, 125}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.user);
            EXPECT_EQ(Rich->RawWin32CharPos(c.user), c.window);
            EXPECT_EQ(Rich->EmulatedCharPos(c.window), c.user);
        }
    }

    // A selection across breaks: set and read in user positions, the window holding single CRs.
    Rich->SetSelStart(2);
    Rich->SetSelLength(127);   // "\r\n" + the long line + "\r\n\r\n" + "Ж"
    CHARRANGE range{};
    // The selection ends at user position 2 + 127 = 129; less the three line feeds the window does
    // not hold, that is 126.
    Rich->Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.cpMin, 2);
    EXPECT_EQ(range.cpMax, 126);
    EXPECT_EQ(Rich->GetSelLength(), 127);
    EXPECT_EQ(Rich->GetWideSelText(), u"\r\n" + longLine + u"\r\n\r\nЖ");
    // The case must match here: the long line is made of small ж, which a caseless search would
    // meet first.
    EXPECT_EQ(Rich->FindText(u"Ж", 0, 200, {stMatchCase}), 128);
    EXPECT_EQ(Rich->FindText(u"Ж", 0, 128, {stMatchCase}), -1);   // the range ends before it
    EXPECT_EQ(Rich->FindText(u"ж", 5, 200, {stMatchCase}), 5);
}

// Positions, lengths and search ranges at the ends of the int range cover the whole text.
TEST_F(UktRichEditTest, PositionsAndRangesAtTheIntegerLimitsCoverTheText)
{
    Rich->SetText(u"Ђа\r\nŠb\r\nЖ");
    EXPECT_EQ(Rich->FindText(u"Ж", 0, INT_MAX, {}), 8);
    // A start of 5 with INT_MAX is where a plain sum of the two would overflow.
    EXPECT_EQ(Rich->FindText(u"Ж", 5, INT_MAX, {}), 8);
    EXPECT_EQ(Rich->FindText(u"Ђ", INT_MAX, INT_MAX, {}), -1);
    // A start below zero counts as 0, and the range still reaches the first letter.
    EXPECT_EQ(Rich->FindText(u"Ђ", INT_MIN, 4, {}), 0);
    Rich->SetSelStart(4);
    Rich->SetSelLength(INT_MAX);
    EXPECT_EQ(Rich->GetWideSelText(), u"Šb\r\nЖ");
    Rich->SetSelStart(INT_MAX);
    // The text has nine units, so the caret is held at 9, behind Ж.
    EXPECT_EQ(Rich->GetSelStart(), 9);
    // Backwards from the end as far as the text goes.
    Rich->SetSelLength(INT_MIN);
    EXPECT_EQ(Rich->GetSelStart(), 0);
    EXPECT_EQ(Rich->GetSelLength(), 9);
    // Adding the breaks to this position would overflow, so the result stays at INT_MAX.
    EXPECT_EQ(Rich->EmulatedCharPos(INT_MAX), INT_MAX);
}
