// The rich edit: rich text saved and read back, hostile rich text, searching, typing with attributes,
// paragraphs that follow line breaks, and printing.
#include "framework/controls/ComCtrlsRich.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Printers.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh form. Edits made by Make take that form both as constructor argument and
// as parent, and tests hold them as plain pointers that they never delete themselves.
struct RichFixture : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);

    RichFixture() { Form->SetBounds(0, 0, 400, 300); }

    TRichEdit* Make()
    {
        auto* edit = new TRichEdit(Form.get());
        edit->SetParent(Form.get());
        edit->SetBounds(10, 10, 300, 200);
        return edit;
    }

    // The form is shown before the control is made active, and the check proves that focus
    // arrived, since keys sent later depend on it. ASSERT_TRUE leaves this helper, not the calling
    // test, and needs a function that returns void.
    void Focus(TWinControl* control)
    {
        Form->Show();
        Form->SetActiveControl(control);
        ASSERT_TRUE(control->Focused());
    }

    // Positions are those of the edit's members, where a line break counts as two characters, CR
    // and LF.
    static void Select(TRichEdit* edit, int start, int length)
    {
        edit->SetSelStart(start);
        edit->SetSelLength(length);
    }
};

// The random suffix keeps runs that happen at the same time out of each other's folder, and
// remove_all clears anything left under the same name. The caller deletes the folder as its last
// step.
std::filesystem::path FreshFolder(const std::string& name)
{
    const auto folder = std::filesystem::temp_directory_path() / ("richedit-" + name + "-" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Text that sets no attribute of its own takes it from the default format passed here. That is
// where the size 8 expected in many reader cases comes from.
TRichDocument Read(const AnsiString& rtf) { return ReadRichText(rtf, TRichCharFormat{}); }

// What the edit shows on screen, cut out of its form: the bands of rows that carry ink (one per line of
// text) and, per band, the ink in each colour class.
struct TInk {
    // Rows are image coordinates with Bottom exclusive, so Bottom - Top is the height of the band.
    // The horizontal values count from the left edge of the scanned area instead.
    int Top = 0, Bottom = 0;
    // The start values lie outside any real column, so the first pixel replaces both through min
    // and max. RedLeft and BlueLeft work the same way and stay at 1 << 20 when the band has no
    // pixel of that colour.
    int Left = 1 << 20, Right = -1;
    int Dark = 0;                  // near-black pixels
    int RedLeft = 1 << 20, RedCount = 0;
    int BlueLeft = 1 << 20, BlueCount = 0;
};

// Renders the whole form and scans the edit's part of the picture row by row. Neighbouring rows
// with ink form one band and a blank row closes it, so two lines are told apart only if at least
// one empty row lies between them.
std::vector<TInk> InkBands(TForm* form, TWinControl* edit)
{
    const auto image = RenderToImage(form);
    const TRect insets = form->GetNonClientInsets();
    // The scan starts 3 pixels inside the edit and stops 21 short of its right and bottom edges,
    // so what is drawn along the rim is not taken for text. An edit of 300 by 200 gives an area of
    // 276 by 176.
    const int left = insets.Left + edit->GetLeft() + 3, top = insets.Top + edit->GetTop() + 3;
    const int right = left + edit->GetWidth() - 24, bottom = top + edit->GetHeight() - 24;
    std::vector<TInk> bands;
    bool inBand = false;
    for (int y = top; y < bottom; ++y) {
        bool any = false;
        for (int x = left; x < right; ++x) {
            const TColor c = PixelOf(image.get(), x, y);
            // A TColor holds red in its lowest byte, then green, then blue.
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            // Background and the faintest edge pixels of smoothed glyphs are passed over. All
            // three channels must be light, so pure red (255, 0, 0) still counts as ink.
            if (r > 200 && g > 200 && b > 200)
                continue;
            // The band opens at the first ink pixel of a row, not at the row itself, so blank rows
            // above the text never create one.
            if (!inBand) {
                bands.push_back({});
                bands.back().Top = y;
                inBand = true;
            }
            any = true;
            TInk& ink = bands.back();
            ink.Bottom = y + 1;
            ink.Left = std::min(ink.Left, x - left);
            ink.Right = std::max(ink.Right, x - left);
            // The three colour classes exclude each other, and a pixel may fall in none of them. A
            // mid grey of (130, 130, 130) or a pale red of (255, 160, 160) widens the band but
            // raises no count.
            if (r < 110 && g < 110 && b < 110)
                ++ink.Dark;
            if (r > 150 && g < 110 && b < 110) {
                ++ink.RedCount;
                ink.RedLeft = std::min(ink.RedLeft, x - left);
            }
            if (b > 150 && r < 110 && g < 110) {
                ++ink.BlueCount;
                ink.BlueLeft = std::min(ink.BlueLeft, x - left);
            }
        }
        if (!any)
            inBand = false;
    }
    return bands;
}

}  // namespace

using RichEdit = RichFixture;

// Formats one edit, saves it to a file, loads the file into a second edit and compares the two
// documents character by character and paragraph by paragraph.
TEST_F(RichEdit, SavedRichTextReadsBackWithRunsParagraphsAndUnicode)
{
    TRichEdit* source = Make();
    // Serbian in both scripts, braces and a backslash that must be escaped, and a character beyond the BMP.
    const WideString first = Utf8ToWide("Ћирилица и латиница: Đurđevdan, čas, šećer {x}\\y");
    const WideString second = Utf8ToWide("Друга линија \xF0\x9F\x94\xA5 kraj");
    source->SetWideText(first + u"\r\n" + second);
    // Positions 0 to 7 are the first Cyrillic word. The range at 11 below is the third word, after
    // a space, a one-letter word and another space.
    Select(source, 0, 8);
    source->SelAttributes()->SetStyle(TFontStyles{fsBold});
    source->SelAttributes()->SetColor(clRed);
    Select(source, 11, 8);
    source->SelAttributes()->SetStyle(TFontStyles{fsItalic, fsUnderline});
    source->SelAttributes()->SetSize(14);
    source->SelAttributes()->SetName("Courier New");
    // The charset is the Central European one while the word is Cyrillic, so its letters must come
    // through whatever the charset says.
    source->SelAttributes()->SetCharset(238);
    // The second paragraph starts two positions after the end of the first text, past CR and LF.
    // The paragraph attributes set below go to this paragraph because the selection lies in it.
    Select(source, static_cast<int>(first.size()) + 2, 5);
    source->SelAttributes()->SetStyle(TFontStyles{fsStrikeOut});
    source->SelAttributes()->SetColor(static_cast<TColor>(0x00336699));
    source->Paragraph()->SetAlignment(taCenter);
    source->Paragraph()->SetLeftIndent(18);
    source->Paragraph()->SetRightIndent(9);
    // A negative first indent checks that the sign survives the file as well.
    source->Paragraph()->SetFirstIndent(-6);
    source->Paragraph()->SetNumbering(nsBullet);

    const auto folder = FreshFolder("roundtrip");
    const AnsiString file = (folder / "doc.rtf").string();
    source->Lines()->SaveToFile(file);
    TRichEdit* target = Make();
    target->Lines()->LoadFromFile(file);

    const TRichDocument written = source->GetDocument();
    const TRichDocument read = target->GetDocument();
    // Text and length are asserted, not just expected, because the loop below uses one index for
    // both documents.
    ASSERT_EQ(read.Text, written.Text);
    ASSERT_EQ(read.Chars.size(), written.Chars.size());
    for (size_t i = 0; i < written.Chars.size(); ++i) {
        if (written.Text[i] == u'\r' || written.Text[i] == u'\n')
            continue;   // a break carries no visible attributes
        SCOPED_TRACE(i);
        EXPECT_EQ(read.Chars[i].Name, written.Chars[i].Name);
        EXPECT_EQ(read.Chars[i].Size, written.Chars[i].Size);
        // A rich text colour table stores red, green and blue values, so a system colour can come
        // back as a plain one. Both sides are resolved to RGB before they are compared.
        EXPECT_EQ(ColorToRGB(read.Chars[i].Color), ColorToRGB(written.Chars[i].Color));
        EXPECT_TRUE(read.Chars[i].Style == written.Chars[i].Style);
        EXPECT_EQ(read.Chars[i].Charset, written.Chars[i].Charset);
    }
    EXPECT_TRUE(read.Paras == written.Paras);
    // After loading, the caret is in the first paragraph, which kept its default alignment.
    EXPECT_EQ(target->Paragraph()->GetAlignment(), taLeftJustify);
    // One character into the second paragraph, not at its start: the attributes at a caret come
    // from the character before it, and here that is the struck-out first letter.
    target->SetSelStart(static_cast<int>(first.size()) + 3);
    EXPECT_EQ(target->Paragraph()->GetAlignment(), taCenter);
    EXPECT_EQ(target->Paragraph()->GetLeftIndent(), 18);
    EXPECT_TRUE(target->SelAttributes()->GetStyle() == TFontStyles{fsStrikeOut});
    // Loading a file does not count as an edit by the user.
    EXPECT_FALSE(target->GetModified());
    std::filesystem::remove_all(folder);
}

TEST_F(RichEdit, PlainTextModeAndPlainFilesBypassTheRichTextReader)
{
    TRichEdit* edit = Make();
    TMemoryStream plain;
    // The braces and the \b look like rich text, but the stream does not begin with the signature,
    // so they must arrive as ordinary characters.
    const AnsiString text = "line one\r\n{\\b not rich}\r\n";
    plain.WriteBuffer(text.data(), static_cast<int>(text.size()));
    // Writing leaves the position at the end of the stream, and loading reads from the current
    // position.
    plain.Seek(0, soBeginning);
    edit->Lines()->LoadFromStream(&plain);
    // The line break at the end closes the second line and does not open a third.
    ASSERT_EQ(edit->Lines()->GetCount(), 2);
    EXPECT_EQ(edit->Lines()->Get(1), "{\\b not rich}");

    edit->SetPlainText(true);
    TMemoryStream saved;
    edit->Lines()->SaveToStream(&saved);
    AnsiString out(static_cast<size_t>(saved.GetSize()), '\0');
    saved.Seek(0, soBeginning);
    saved.Read(out.data(), static_cast<int>(out.size()));
    // Searching backwards from position 0 can match at 0 or not at all, so this is a test of the
    // prefix: the saved bytes start with the text itself, not with a rich text header.
    EXPECT_EQ(out.rfind("line one", 0), 0u) << out;
}

// Damaged input that still starts with the signature must yield the text that can be made out,
// without throwing. Numbers out of range are clamped or replaced and unfinished constructs are
// dropped.
TEST(RichTextReader, HostileInputIsReadAsFarAsItIsSound)
{
    // The size is that of the last character read. It goes unused where the expected text is
    // empty.
    struct Case { const char* name; AnsiString rtf; WideString text; int size; };
    // One hundred nested groups are within what the reader accepts; the next test shows the
    // refusal at a far greater depth.
    const std::string deepButFine = std::string(100, '{') + "x" + std::string(100, '}');
    const Case cases[] = {
        {"unclosed groups", "{\\rtf1 abc{\\b def", u"abcdef", 8},
        {"extra closing braces", "{\\rtf1 ab}}}}cd", u"ab", 8},
        {"huge font size", "{\\rtf1\\fs999999999999999999999 big}", u"big", 1638},
        {"negative font size", "{\\rtf1\\fs-40 neg}", u"neg", 1},
        {"unicode out of range", "{\\rtf1\\u999999?\\u-70000?z}", u"\uFFFD\uFFFDz", 8},
        {"negative unicode", "{\\rtf1\\u-3913?}", u"\uF0B7", 8},
        {"skip count huge", "{\\rtf1\\uc99999\\u1046 abc}", u"\u0416", 8},
        {"truncated hex", "{\\rtf1 ab\\'", u"ab", 8},
        {"truncated control word", "{\\rtf1 ab\\b", u"ab", 8},
        {"truncated font table", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 Ari", u"", 8},
        {"colour index out of table", "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf99 x\\cf-1 y}", u"xy", 8},
        {"unknown destination skipped", "{\\rtf1{\\*\\unknown secret}{\\info{\\title t}}shown}", u"shown", 8},
        {"nul character dropped", AnsiString("{\\rtf1 a\0b\\u0?}", 15), u"ab", 8},
        {"deep but bounded nesting", "{\\rtf1" + deepButFine + "}", u"x", 8},
        {"binary data skipped", "{\\rtf1{\\*\\blob\\bin3 }{x}a\\bin99999999 zz", u"a", 8},
        {"long control word", "{\\rtf1\\" + std::string(10000, 'a') + " ok}", u"ok", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRichDocument document;
        ASSERT_NO_THROW(document = Read(c.rtf));
        EXPECT_EQ(document.Text, c.text);
        // A document holds one character format per UTF-16 unit of its text, and code that indexes
        // both with one position relies on it.
        EXPECT_EQ(document.Chars.size(), document.Text.size());
        // The truncated font table yields no text, and back() must not be called on an empty
        // vector.
        if (!document.Chars.empty()) {
            EXPECT_EQ(document.Chars.back().Size, c.size);
        }
    }
    // The lone semicolon that opens the colour table is entry 0, so red is entry 1.
    const TRichDocument coloured = Read("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 r\\cf99 x}");
    EXPECT_EQ(ColorToRGB(coloured.Chars[0].Color), static_cast<TColor>(0x0000FF));
    // An index outside the table falls back to the default colour; it does not keep the red that
    // was in force before it.
    EXPECT_EQ(coloured.Chars[1].Color, TRichCharFormat{}.Color);
}

// Unlike loading through Lines, which takes a stream without the signature as plain text, the
// reader itself throws when the signature is absent, and also for empty input.
TEST(RichTextReader, InputThatCannotBeADocumentIsRefused)
{
    EXPECT_THROW(Read("plain words"), EReadError);
    EXPECT_THROW(Read(""), EReadError);
    // Caught by hand because the message is checked along with the type. FAIL ends the test if the
    // reader returns normally.
    try {
        Read("{\\rtf1" + std::string(200000, '{'));
        FAIL() << "nesting without end was accepted";
    } catch (const EReadError& error) {
        EXPECT_EQ(error.Message(), "Rich text groups are nested too deeply");
    }
}

// The same text goes in by three routes, the reader, the EM_SETTEXTEX message and a stream, and
// each has to recognise the signature in all four spellings.
TEST_F(RichEdit, TheRichTextSignatureIsReadInAnyLetterCase)
{
    TRichEdit* edit = Make();
    for (const AnsiString signature : {"{\\rtf1", "{\\RTF1", "{\\Rtf1", "{\\rTF1"}) {
        SCOPED_TRACE(signature);
        const AnsiString rtf = signature + " {\\b bold} plain}";
        EXPECT_EQ(Read(rtf).Text, u"bold plain");

        SETTEXTEX settings{ST_DEFAULT, 0};
        edit->Perform(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>(rtf.c_str()));
        EXPECT_EQ(edit->GetWideText(), u"bold plain");
        EXPECT_TRUE(edit->CharFormatAt(0).Style.Contains(fsBold));

        // The stream is expected to give the same text as the message did, so the edit is emptied
        // first; otherwise a load that did nothing would pass.
        edit->SetWideText(u"");
        TMemoryStream stream;
        stream.WriteBuffer(rtf.data(), static_cast<int>(rtf.size()));
        stream.Seek(0, soBeginning);
        edit->Lines()->LoadFromStream(&stream);
        EXPECT_EQ(edit->GetWideText(), u"bold plain");
    }
}

TEST(RichTextReader, EightBitTextFollowsTheFontCharset)
{
    // \'e8 is č in the Central European page and и in the Cyrillic one.
    const TRichDocument document = Read("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset238 Arial;}{\\f1\\fcharset204 Arial;}}"
                                        "\\f0\\'e8\\f1\\'e8\\par\\pard\\qr\\li200 x}");
    // The \par becomes CR LF in the text, so two letters, a break and "x" make five positions and
    // two paragraphs.
    EXPECT_EQ(document.Text, Utf8ToWide("čи\r\nx"));
    EXPECT_EQ(document.Chars[0].Charset, 238);
    ASSERT_EQ(document.Paras.size(), 2u);
    EXPECT_EQ(document.Paras[1].Alignment, taRightJustify);
    // Rich text gives the indent in twentieths of a point, and the document keeps it in points:
    // 200 / 20 = 10.
    EXPECT_EQ(document.Paras[1].LeftIndent, 10);
}

TEST_F(RichEdit, FindTextHonoursCaseWholeWordsAndTheRange)
{
    TRichEdit* edit = Make();
    edit->SetWideText(Utf8ToWide("Kiln kiln KILNS\r\nčas Čas"));
    // Positions in the text: "Kiln" 0, "kiln" 5, "KILNS" 10 to 14, CR LF 15 and 16, "čas" 17,
    // "Čas" 21. A length of -1 searches to the end. "KILNS" needs a range of 15 from 0, so 14
    // misses it. From 6 on, "kiln" occurs only inside "KILNS", which the whole-word option
    // rejects. An empty search text and a start past the end both give -1.
    struct Case { const char* what; int start, length; TSearchTypes options; int found; } cases[] = {
        {"kiln", 0, -1, {}, 0},
        {"kiln", 0, -1, {stMatchCase}, 5},
        {"kiln", 1, -1, {}, 5},
        {"kilns", 0, -1, {stWholeWord}, 10},
        {"kiln", 6, -1, {stWholeWord}, -1},
        {"KILN", 0, 10, {}, 0},
        {"KILNS", 0, 14, {}, -1},          // the range ends inside the match
        {"Čas", 0, -1, {}, 17},            // after a line break counted as two positions
        {"Čas", 0, -1, {stMatchCase}, 21},
        {"missing", 0, -1, {}, -1},
        {"", 0, -1, {}, -1},
        {"kiln", 500, 10, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + std::string(" from ") + std::to_string(c.start));
        EXPECT_EQ(edit->FindText(AnsiString(c.what), c.start, c.length, c.options), c.found);
    }
}

TEST_F(RichEdit, TypedTextTakesTheAttributesAtTheCaret)
{
    TRichEdit* edit = Make();
    int changes = 0, selections = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnSelectionChange = [&](TObject*) { ++selections; };
    Focus(edit);

    TypeText("ab");
    edit->SelAttributes()->SetStyle(TFontStyles{fsBold});   // no selection: applies to what comes next
    TypeText("CD");
    // The caret goes from 4 back to 1, between "a" and "b", so the "x" lands among plain
    // characters although bold was the last style set.
    SendKey(VK_LEFT);
    SendKey(VK_LEFT);
    SendKey(VK_LEFT);
    TypeText("x");   // after the plain "a": plain
    SendKey(VK_END);
    TypeText("e");   // after the bold "D": bold

    ASSERT_EQ(edit->GetWideText(), u"axbCDe");
    const bool bold[] = {false, false, false, true, true, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(edit->CharFormatAt(i).Style.Contains(fsBold), bold[i]) << i;
    // Six typed characters, six changes: neither the caret keys nor setting a style without a
    // selection counts as a change.
    EXPECT_EQ(changes, 6);
    // A lower bound, as typing may report a moved caret too; the three left keys and End account
    // for four.
    EXPECT_GE(selections, 4);

    SendKey(VK_BACK);
    SendKey(VK_HOME);
    // Backspace took the "e" and Delete takes the "a", so "b" is now at 1 and "C" at 2. The checks
    // below show that formats move along with their characters.
    SendKey(VK_DELETE);   // "xbCD" left
    ASSERT_EQ(edit->GetWideText(), u"xbCD");
    EXPECT_FALSE(edit->CharFormatAt(1).Style.Contains(fsBold));
    EXPECT_TRUE(edit->CharFormatAt(2).Style.Contains(fsBold));
}

TEST_F(RichEdit, ScreenShowsFontsColoursStylesAndAlignment)
{
    TRichEdit* edit = Make();
    Form->Show();
    // Four lines: plain then bold; red then blue; small then large; a right-aligned word.
    TRichDocument document;
    document.Text = u"WWWW WWWW\r\nRRRR BBBB\r\nHH HH\r\nEnd";
    TRichCharFormat plain;
    plain.Name = "Arial";
    plain.Size = 12;
    plain.Color = clBlack;
    // The breaks need a format too, since Chars must be as long as Text. With CR LF as two
    // positions the lines start at 0, 11, 22 and 29, which the index ranges below follow.
    document.Chars.assign(document.Text.size(), plain);
    for (int i = 5; i < 9; ++i)
        document.Chars[static_cast<size_t>(i)].Style = TFontStyles{fsBold};
    for (int i = 11; i < 15; ++i)
        document.Chars[static_cast<size_t>(i)].Color = clRed;
    for (int i = 16; i < 20; ++i)
        document.Chars[static_cast<size_t>(i)].Color = clBlue;
    for (int i = 22; i < 24; ++i)
        document.Chars[static_cast<size_t>(i)].Size = 8;
    for (int i = 25; i < 27; ++i)
        document.Chars[static_cast<size_t>(i)].Size = 24;
    // One paragraph format for each of the four lines.
    document.Paras.assign(4, TRichParaFormat{});
    document.Paras[3].Alignment = taRightJustify;
    edit->SetDocument(document);

    const std::vector<TInk> bands = InkBands(Form.get(), edit);
    ASSERT_EQ(bands.size(), 4u);
    // The bold word takes more ink than the same word plain: split the first line at its middle.
    const TInk& first = bands[0];
    // Black text must give no coloured pixels, or the colour counts of the second line would prove
    // nothing.
    EXPECT_EQ(first.RedCount + first.BlueCount, 0);
    {
        const auto image = RenderToImage(Form.get());
        const TRect insets = Form->GetNonClientInsets();
        // Band columns count from the scanned area, so its left edge is added again to get image
        // columns.
        const int left = insets.Left + edit->GetLeft() + 3, middle = left + (first.Left + first.Right) / 2;
        int plainInk = 0, boldInk = 0;
        // A band keeps totals but no pixels, hence the second rendering. The red channel alone is
        // enough here because the line was just shown to hold neither red nor blue.
        for (int y = first.Top; y < first.Bottom; ++y)
            for (int x = left + first.Left; x <= left + first.Right; ++x)
                if ((PixelOf(image.get(), x, y) & 0xFF) < 110)
                    ++(x < middle ? plainInk : boldInk);
        // Bold must give over a quarter more ink than plain: with 100 dark pixels on the left,
        // more than 125 on the right.
        EXPECT_GT(boldInk, plainInk * 5 / 4);
    }
    // Colours reach the screen, each on its own word.
    EXPECT_GT(bands[1].RedCount, 20);
    EXPECT_GT(bands[1].BlueCount, 20);
    EXPECT_LT(bands[1].RedLeft, bands[1].BlueLeft);
    // The line with the large word is taller than the plain lines.
    EXPECT_GT(bands[2].Bottom - bands[2].Top, (bands[0].Bottom - bands[0].Top) * 3 / 2);
    // The right-aligned word sits in the right half.
    EXPECT_GT(bands[3].Left, (edit->GetWidth() - 24) / 2);
    EXPECT_LT(bands[0].Left, 10);

    // Attributes applied afterwards reach the screen too: the whole second line turns blue, the last
    // paragraph moves to the centre.
    Select(edit, 11, 9);
    edit->SelAttributes()->SetColor(clBlue);
    // The caret at the very end lies in the fourth paragraph. Paragraph attributes need no
    // selection; they go to the paragraph that holds the caret.
    edit->SetSelStart(static_cast<int>(document.Text.size()));
    edit->Paragraph()->SetAlignment(taCenter);
    const std::vector<TInk> after = InkBands(Form.get(), edit);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1].RedCount, 0);
    // Blue now begins where the red word used to, further left than the old blue word.
    EXPECT_LT(after[1].BlueLeft, bands[1].BlueLeft);
    EXPECT_LT(after[3].Left, bands[3].Left);
    EXPECT_GT(after[3].Right, after[3].Left);
}

TEST_F(RichEdit, TypedTextShowsTheTypingAttributes)
{
    TRichEdit* edit = Make();
    Focus(edit);
    TypeText("ab");
    edit->SelAttributes()->SetColor(clRed);   // no selection: applies to what comes next
    TypeText("cd");
    const std::vector<TInk> bands = InkBands(Form.get(), edit);
    // A single band shows that both pairs of letters stand on the same line.
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_GT(bands[0].RedCount, 5);
    EXPECT_GT(bands[0].RedLeft, bands[0].Left + 3);   // the plain "ab" comes first
}

TEST_F(RichEdit, ParagraphsFollowLineBreaksAndKeysRespectTheLimits)
{
    TRichEdit* edit = Make();
    Focus(edit);
    TypeText("first");
    edit->Paragraph()->SetAlignment(taRightJustify);
    SendKey(VK_RETURN);
    TypeText("second");
    EXPECT_EQ(edit->Lines()->GetCount(), 2);
    EXPECT_EQ(edit->ParaFormatAt(0).Alignment, taRightJustify);
    EXPECT_EQ(edit->ParaFormatAt(edit->GetSelStart()).Alignment, taRightJustify) << "a split paragraph keeps its attributes";
    // With the caret in the second paragraph, centring must leave the first one right-aligned; the
    // split made two independent formats out of one.
    edit->Paragraph()->SetAlignment(taCenter);
    EXPECT_EQ(edit->ParaFormatAt(0).Alignment, taRightJustify);
    // Backspace removes the break only from the start of the line; elsewhere it would take a
    // letter.
    SendKey(VK_HOME);
    SendKey(VK_BACK);   // joins the lines: the first paragraph's attributes stay
    EXPECT_EQ(edit->Lines()->GetCount(), 1);
    EXPECT_EQ(edit->ParaFormatAt(0).Alignment, taRightJustify);

    edit->SetWantReturns(false);
    // The text is 11 characters long, so the limit is 13: "x" and "y" fit and "z" is refused.
    edit->SetMaxLength(static_cast<int>(edit->GetWideText().size()) + 2);
    SendKey(VK_END);
    TypeText("xyz");
    EXPECT_EQ(edit->GetWideText(), u"firstsecondxy");
}

TEST_F(RichEdit, DefaultAttributesReachOnlyUnformattedText)
{
    TRichEdit* edit = Make();
    edit->SetWideText(u"plain bold");
    Select(edit, 6, 4);
    // Once the word has attributes of its own, later changes to the defaults pass it by. Its size
    // stays that of the edit's font while the plain word grows to 20.
    edit->SelAttributes()->SetStyle(TFontStyles{fsBold});
    edit->DefAttributes()->SetSize(20);
    edit->DefAttributes()->SetColor(clBlue);
    EXPECT_EQ(edit->CharFormatAt(0).Size, 20);
    EXPECT_EQ(edit->CharFormatAt(0).Color, clBlue);
    EXPECT_EQ(edit->CharFormatAt(7).Size, edit->GetFont()->GetSize());
    EXPECT_EQ(edit->DefAttributes()->GetSize(), 20);
    // A negative height is the Windows way to give the character height in pixels. At 96 dots per
    // inch, 20 points are 20 * 96 / 72 = 26.67, rounded to 27.
    EXPECT_EQ(edit->DefAttributes()->GetHeight(), -27);
}

TEST_F(RichEdit, PrintWritesTheDocumentAsOneJob)
{
    TRichEdit* edit = Make();
    WideString text;
    for (int line = 0; line < 120; ++line)
        text += Utf8ToWide("Ред " + std::to_string(line) + " šećer and a long tail of words that wraps on the page\r\n");
    edit->SetWideText(text);
    // One large, centred stretch among ordinary lines makes the job mix sizes and alignments.
    Select(edit, 0, 40);
    edit->SelAttributes()->SetSize(30);
    edit->Paragraph()->SetAlignment(taCenter);

    const auto folder = FreshFolder("print");
    auto* printer = SetPrinter(new TPrinter);
    // The PDF printer is expected last in the list. The assertion below stops the test before it
    // could print to any other device.
    printer->SetPrinterIndex(printer->GetPrinters()->GetCount() - 1);
    ASSERT_TRUE(printer->IsPdfPrinter());
    printer->SetFileName((folder / "doc.pdf").string());
    edit->Print("Batch report");
    // Print returns with the job already ended, so the file can be examined at once.
    EXPECT_FALSE(printer->GetPrinting());
    EXPECT_EQ(printer->GetTitle(), "Batch report");
    ASSERT_TRUE(std::filesystem::exists(folder / "doc.pdf"));
    EXPECT_GT(std::filesystem::file_size(folder / "doc.pdf"), 1000u);
    std::filesystem::remove_all(folder);
}

TEST_F(RichEdit, MessagesSelectSearchSilenceAndInsertRichText)
{
    TRichEdit* edit = Make();
    edit->SetWideText(u"alpha\r\nbeta gamma");
    int changes = 0, selections = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnSelectionChange = [&](TObject*) { ++selections; };

    // A range from 0 to -1 means the whole text: 5 + 2 + 10 = 17 positions. The variable read back
    // starts at -5 so that a message which writes nothing is noticed.
    CHARRANGE range{0, -1};
    edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARRANGE got{-5, -5};
    edit->Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cpMin, 0);
    EXPECT_EQ(got.cpMax, 17);
    range = {7, 11};
    edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    WideChar buffer[8] = {};
    EXPECT_EQ(edit->Perform(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(WideString(buffer), u"beta");
    // Two selections were set and two reported; reading the selection or its text reports nothing.
    EXPECT_EQ(selections, 2);
    // Lines count from zero, and position 8 is the "e" of "beta" on the second one.
    EXPECT_EQ(edit->Perform(EM_EXLINEFROMCHAR, 0, 8), 1);

    FINDTEXTW find{{0, -1}, u"Gamma"};
    EXPECT_EQ(edit->Perform(EM_FINDTEXTW, FR_DOWN | FR_MATCHCASE, reinterpret_cast<LPARAM>(&find)), -1);
    EXPECT_EQ(edit->Perform(EM_FINDTEXTW, FR_DOWN, reinterpret_cast<LPARAM>(&find)), 12);
    // The range ends at 11, just before the match at 12.
    FINDTEXTA narrow{{0, 11}, "gamma"};
    EXPECT_EQ(edit->Perform(EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&narrow)), -1);

    const LRESULT mask = edit->Perform(EM_GETEVENTMASK, 0, 0);
    EXPECT_EQ(mask & ENM_CHANGE, ENM_CHANGE);
    // Only the change bit is cleared and the other bits are written back as they were. Without it
    // OnChange stays silent even though the text is replaced.
    edit->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask & ~LRESULT(ENM_CHANGE)));
    edit->Lines()->SetTextStr("quiet\r\nreplacement");
    EXPECT_EQ(changes, 0);
    edit->Perform(EM_SETEVENTMASK, 0, mask);

    // Rich text into the selection keeps its attributes; the text around it keeps its own.
    range = {0, 5};
    edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SETTEXTEX settings{ST_SELECTION, 0};
    edit->Perform(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>("{\\rtf1 {\\b Loud}\\par\\pard\\qc next}"));
    // ST_SELECTION replaces "quiet" alone. "Loud" is at 0, "next" at 6 and the untouched
    // "replacement" at 12, the positions at which the formats are checked below.
    EXPECT_EQ(edit->GetWideText(), u"Loud\r\nnext\r\nreplacement");
    EXPECT_TRUE(edit->CharFormatAt(0).Style.Contains(fsBold));
    EXPECT_FALSE(edit->CharFormatAt(6).Style.Contains(fsBold));
    EXPECT_EQ(edit->ParaFormatAt(6).Alignment, taCenter);
    EXPECT_EQ(edit->ParaFormatAt(12).Alignment, taLeftJustify);
    // Replacing the selection and inserting two formatted paragraphs is reported as one change,
    // not several.
    EXPECT_EQ(changes, 1);
    settings = {ST_DEFAULT, 0};
    // The signature counts only at the start of the text, so this string is inserted literally.
    edit->Perform(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings), reinterpret_cast<LPARAM>("plain {\\rtf later"));
    EXPECT_EQ(edit->GetWideText(), u"plain {\\rtf later");
}

TEST_F(RichEdit, RaisedAndLoweredCharactersSurviveRichText)
{
    TRichEdit* source = Make();
    source->SetWideText(u"H2O x2 end");
    Select(source, 1, 1);
    source->SelAttributes()->SetOffset(-40);
    Select(source, 5, 1);
    source->SelAttributes()->SetOffset(47);   // whole half points only
    // Offsets are in twentieths of a point, ten to a half point. 47 holds four whole half points,
    // so 40 is kept.
    EXPECT_EQ(source->SelAttributes()->GetOffset(), 40);
    // Selected again to show that raising the second digit left the first one lowered.
    Select(source, 1, 1);
    EXPECT_EQ(source->SelAttributes()->GetOffset(), -40);

    const TRichDocument written = source->GetDocument();
    TMemoryStream stream;
    source->Lines()->SaveToStream(&stream);
    stream.SetPosition(0);
    TRichEdit* target = Make();
    target->Lines()->LoadFromStream(&stream);
    const TRichDocument read = target->GetDocument();
    ASSERT_EQ(read.Text, written.Text);
    for (size_t i = 0; i < read.Chars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.Chars[i].Offset, i == 1 ? -40 : i == 5 ? 40 : 0);
    }

    // Other writers' raised and lowered text, and what ends it.
    struct Case { const char* rtf; std::vector<int> offsets; };
    const Case cases[] = {
        {"{\\rtf1 a{\\up b}c}", {0, 60, 0}},
        {"{\\rtf1\\dn3 a\\nosupersub b}", {-30, 0}},
        {"{\\rtf1\\up8 a\\plain b}", {80, 0}},
        {"{\\rtf1\\up999999999 a\\dn-5 b}", {32760, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        const TRichDocument document = ReadRichText(c.rtf, TRichCharFormat{});
        std::vector<int> offsets;
        for (const TRichCharFormat& f : document.Chars)
            offsets.push_back(f.Offset);
        EXPECT_EQ(offsets, c.offsets);
    }
}

TEST_F(RichEdit, SingleCRMessagesCountEachBreakOnceWhileTheMembersKeepCRLF)
{
    TRichEdit* edit = Make();
    edit->SetMessageBreaks(rmbCR);
    edit->SetWideText(u"ab\rcd\nef\r\ngh");   // every kind of break is kept as CR LF
    EXPECT_EQ(edit->GetWideText(), u"ab\r\ncd\r\nef\r\ngh");
    EXPECT_EQ(edit->Lines()->GetCount(), 4);
    char text[32] = {};
    // Four words of two letters and three breaks: 11 when a break counts once, 14 for the members,
    // which count CR and LF.
    EXPECT_EQ(edit->Perform(WM_GETTEXTLENGTH, 0, 0), 11);
    EXPECT_EQ(edit->Perform(WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 11);
    EXPECT_EQ(AnsiString(text), "ab\rcd\ref\rgh");

    // Window 1..7 is "b\rcd\ref" (members 1..9).
    edit->Perform(EM_SETSEL, 1, 7);
    // The end is exclusive. Window position 7 lies before the "f", which the members number 9, so
    // the length is 8: "b", a break of two, "cd", a break of two, "e".
    EXPECT_EQ(edit->GetSelStart(), 1);
    EXPECT_EQ(edit->GetSelLength(), 8);
    DWORD start = 0, end = 0;
    edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 7u);
    CHARRANGE got{};
    edit->Perform(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cpMin, 1);
    EXPECT_EQ(got.cpMax, 7);
    WideChar buffer[7] = {};   // the selection's window length and its zero: no room for CR LF
    EXPECT_EQ(edit->Perform(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_EQ(WideString(buffer), u"b\rcd\re");

    CHARRANGE range{3, 9};
    // The message returns the end of the new selection, in window positions.
    EXPECT_EQ(edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range)), 9);
    EXPECT_EQ(edit->GetSelTextW(), u"cd\r\nef\r\n");
    range = {0, -1};
    edit->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(edit->GetSelLength(), 14);

    // Each line is two letters and one break, so starts are three apart in window positions; the
    // members would have 0, 4, 8 and 12.
    struct Line { int index, start, length; } lines[] = {{0, 0, 2}, {1, 3, 2}, {2, 6, 2}, {3, 9, 2}};
    for (const Line& line : lines) {
        SCOPED_TRACE(line.index);
        EXPECT_EQ(edit->Perform(EM_LINEINDEX, static_cast<WPARAM>(line.index), 0), line.start);
        // EM_LINELENGTH takes a character position, not a line number, which is why the start of
        // the line is passed.
        EXPECT_EQ(edit->Perform(EM_LINELENGTH, static_cast<WPARAM>(line.start), 0), line.length);
        EXPECT_EQ(edit->Perform(EM_EXLINEFROMCHAR, 0, line.start + 1), line.index);
        EXPECT_EQ(edit->Perform(EM_LINEFROMCHAR, static_cast<WPARAM>(line.start), 0), line.index);
    }
    FINDTEXTW find{{4, -1}, u"g"};
    EXPECT_EQ(edit->Perform(EM_FINDTEXTW, FR_DOWN, reinterpret_cast<LPARAM>(&find)), 9);
    FINDTEXTA narrow{{0, 9}, "gh"};   // the range ends before the match
    EXPECT_EQ(edit->Perform(EM_FINDTEXT, FR_DOWN, reinterpret_cast<LPARAM>(&narrow)), -1);

    edit->Perform(EM_SETSEL, 2, 3);   // the break between "ab" and "cd"
    // One window position covers both CR and LF, so the whole break is replaced. Each lone CR in
    // the new text becomes a full break again.
    edit->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>("\rx\r"));
    EXPECT_EQ(edit->GetWideText(), u"ab\r\nx\r\ncd\r\nef\r\ngh");
    EXPECT_EQ(edit->Perform(WM_GETTEXTLENGTH, 0, 0), 13);

    // The same edit counting as its members do.
    edit->SetMessageBreaks(rmbCRLF);
    EXPECT_EQ(edit->Perform(WM_GETTEXTLENGTH, 0, 0), 17);
    // The third line is now "cd". Before it stand "ab", a break, "x" and a break: 2 + 2 + 1 + 2 =
    // 7.
    EXPECT_EQ(edit->Perform(EM_LINEINDEX, 2, 0), 7);
}

namespace {

// Keeps the size requests the edit reflects to itself.
class TSizeRequestsRichEdit : public TRichEdit {
public:
    using TRichEdit::TRichEdit;
    std::vector<TRect> Requests;

protected:
    // The rectangle is copied before the edit handles the message, so the list does not depend on
    // the notification structure afterwards.
    void Dispatch(TMessage& message) override
    {
        // LParam is tested before it is followed. Notification structures begin with the same
        // header, so the code can be read first, and the rectangle is read only once the code says
        // it is there.
        if (message.Msg == CN_NOTIFY && message.LParam &&
            reinterpret_cast<const REQRESIZE*>(message.LParam)->nmhdr.code == EN_REQUESTRESIZE)
            Requests.push_back(reinterpret_cast<const REQRESIZE*>(message.LParam)->rc);
        TRichEdit::Dispatch(message);
    }
};

}  // namespace

TEST_F(RichEdit, SizeRequestsFollowTheHeightTheTextNeedsWhenAskedFor)
{
    auto* edit = new TSizeRequestsRichEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 300, 200);
    Form->Show();
    edit->SetWideText(u"one\r\ntwo");
    EXPECT_TRUE(edit->Requests.empty()) << "sent without ENM_REQUESTRESIZE";
    // Even the explicit request stays silent while the event mask lacks the bit.
    EXPECT_EQ(edit->Perform(EM_REQUESTRESIZE, 0, 0), 0);
    EXPECT_TRUE(edit->Requests.empty());

    // The bit is added to the current mask so that the notifications already enabled stay on.
    edit->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(edit->Perform(EM_GETEVENTMASK, 0, 0) | ENM_REQUESTRESIZE));
    edit->SetWideText(u"one");
    ASSERT_EQ(edit->Requests.size(), 1u);
    const TRect oneLine = edit->Requests.back();
    EXPECT_EQ(oneLine.Left, 0);
    EXPECT_EQ(oneLine.Top, 0);
    EXPECT_EQ(oneLine.Right, edit->GetClientWidth());
    EXPECT_GT(oneLine.Bottom, 0);

    // Typed lines each ask for more; text of the same height asks for nothing, unless asked to.
    Focus(edit);
    edit->SetSelStart(3);
    TypeText(AnsiString("\rtwo\rthree"), edit);
    ASSERT_EQ(edit->GetWideText(), u"one\r\ntwo\r\nthree");
    // Eleven typed characters add two requests to the first one: only the two line breaks change
    // the height.
    ASSERT_EQ(edit->Requests.size(), 3u);
    EXPECT_GT(edit->Requests[1].Bottom, oneLine.Bottom);
    EXPECT_GT(edit->Requests[2].Bottom, edit->Requests[1].Bottom);
    const int threeLines = edit->Requests[2].Bottom;
    // Equal line spacing: three lines need twice what two more lines add to one.
    EXPECT_EQ(threeLines - oneLine.Bottom, 2 * (edit->Requests[1].Bottom - oneLine.Bottom));
    edit->SetWideText(u"uno\r\ndue\r\ntre");
    // Three lines replaced by three others need the same height, so no request is sent until
    // EM_REQUESTRESIZE asks for one outright.
    EXPECT_EQ(edit->Requests.size(), 3u);
    edit->Perform(EM_REQUESTRESIZE, 0, 0);
    ASSERT_EQ(edit->Requests.size(), 4u);
    EXPECT_EQ(edit->Requests.back().Bottom, threeLines);
}
