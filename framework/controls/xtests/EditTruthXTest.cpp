// Edits, memos and rich edits worked by real keys and clicks in a real window: after every road the
// control's text, selection and caret are what its widget shows, a click puts the caret at the character
// the widget lays out under the pointer, at two fonts and two sizes, and no caret or selection end ever
// splits a character.
#include "framework/controls/ComCtrlsRich.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/CharBoundaries.h"
#include "framework/core/TextCodec.h"
#include "framework/testing/RealInput.h"
#include "framework/testing/TestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Reads the caret end of the selection, which the control keeps to itself.
template <class TBase>
class TCaretProbe : public TBase {
public:
    using TBase::TBase;
    // The caret is the end of the selection that moves, the anchor the end that stays. The this->
    // is required: the fields sit in a base that depends on the template argument, where a bare
    // name is not looked up.
    int Caret() const { return this->FCaret; }
    int Anchor() const { return this->FAnchor; }
};

// RoadName uses these values as array indexes, so a road added or moved here needs its name added
// or moved there too.
enum TRoad { roKey, roClick, roShiftClick, roDoubleClick, roDrag, roType, roSetSel, roSelStart, roSelectAll };

// Filled by position in braces, so the order of the fields matters: {roSetSel, 0, {}, 0, 0, 0, 0,
// 3, 9} skips the key, the shift state and both points to reach A = 3 and B = 9.
struct TStep {
    TRoad Road;
    Word Key = 0;
    TShiftState Shift{};
    double X = 0, Y = 0;     // a point as fractions of the control's client size
    double X2 = 0, Y2 = 0;   // where a drag ends
    int A = 0, B = 0;        // positions of EM_SETSEL, the start of SelStart
};

TStep Key(Word key, TShiftState shift = {}) { return {roKey, key, shift}; }
TStep At(TRoad road, double x, double y) { return {road, 0, {}, x, y}; }

// Drops a carriage return only when a line feed follows it, so a lone one, even at the very end,
// stays. The four units of "a\r\nb" become the three of "a\nb".
WideString WithoutCarriageReturns(const WideString& text)
{
    WideString result;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))
            result += text[i];
    return result;
}

// The roads a person and a program take through a text, in one order for every kind and size.
std::vector<TStep> Roads(bool multiLine)
{
    // Fractions of the client height. A single-line edit has one row, so all three fall on its
    // middle and the same steps serve both kinds.
    const double row1 = multiLine ? 0.08 : 0.5, row2 = multiLine ? 0.3 : 0.5, row3 = multiLine ? 0.55 : 0.5;
    // The order matters, since each step starts from the text and selection the one before left:
    // the shift+click extends the selection made by Shift+Home, and Backspace and Delete work on
    // the text just typed into. EM_SETSEL gets its two ends both ways round, 3 to 9 and 9 to 3.
    std::vector<TStep> steps = {
        At(roClick, 0.3, row1), At(roClick, 0.7, row1), At(roClick, 0.12, row2), At(roClick, 0.9, row2),
        At(roClick, 0.45, row3), At(roClick, 0.05, row3), At(roClick, 0.97, row1),
        Key(VK_HOME), Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RIGHT, {ssShift}), Key(VK_RIGHT, {ssShift}),
        Key(VK_END), Key(VK_LEFT, {ssShift}), Key(VK_LEFT, {ssShift}), Key(VK_LEFT, {ssShift}),
        Key(VK_LEFT, {ssCtrl}), Key(VK_RIGHT, {ssCtrl}), Key(VK_RIGHT, {ssCtrl, ssShift}), Key(VK_HOME, {ssShift}),
        At(roShiftClick, 0.6, row2), At(roDoubleClick, 0.15, row1),
        {roDrag, 0, {}, 0.2, row1, 0.8, row3},
        {roDrag, 0, {}, 0.85, row3, 0.1, row1},
        {roSetSel, 0, {}, 0, 0, 0, 0, 3, 9}, {roSetSel, 0, {}, 0, 0, 0, 0, 9, 3}, {roSelStart, 0, {}, 0, 0, 0, 0, 5},
        At(roClick, 0.5, row2), {roType}, Key(VK_BACK), Key(VK_DELETE), Key(VK_LEFT), Key(VK_DELETE),
        {roSelectAll},
    };
    // These run after SelectAll, so the first click also has a full selection to replace. The
    // click on the first row gives the vertical keys a known start with rows below it.
    if (multiLine)
        for (const TStep& step : {At(roClick, 0.33, 0.72), At(roClick, 0.66, 0.9), At(roClick, 0.2, 0.42),
                                  At(roClick, 0.5, row1), Key(VK_DOWN), Key(VK_DOWN), Key(VK_UP, {ssShift}),
                                  Key(VK_DOWN, {ssShift}), Key(VK_END, {ssCtrl}), Key(VK_UP)})
            steps.push_back(step);
    return steps;
}

const char* RoadName(TRoad road)
{
    static const char* const names[] = {"key", "click", "shift+click", "double click", "drag", "typing",
                                        "EM_SETSEL", "SelStart", "SelectAll"};
    return names[road];
}

// Runs every step on a fresh form for each look, so nothing typed at one font size carries over to
// the next.
template <class TKind>
void CompareOnScreen(const char* kind, bool multiLine, const WideString& text)
{
    struct TLook {
        int FontSize;
        int Width, Height;
    } looks[] = {{8, multiLine ? 240 : 220, multiLine ? 150 : 24}, {16, multiLine ? 340 : 330, multiLine ? 220 : 34}};
    for (const TLook& look : looks) {
        SCOPED_TRACE(std::string(kind) + ", font size " + std::to_string(look.FontSize));
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(30, 30, look.Width + 60, look.Height + 60);
        auto* edit = new TCaretProbe<TKind>(form.get());
        edit->SetParent(form.get());
        edit->GetFont()->SetSize(look.FontSize);
        edit->SetBounds(20, 20, look.Width, look.Height);
        edit->SetWideText(text);
        form->Show();
        // The clicks go to a place on the screen, not to the control, so the window has to be
        // there before the first one.
        ASSERT_TRUE(WaitUntilExposed(form.get(), 20000));
        TRealInput input;
        // The focus is taken with a real click. Without it the key steps would have no edit to go
        // to.
        input.Click(ScreenPointOf(edit, {look.Width / 2, look.Height / 2}));
        ASSERT_TRUE(WaitUntil([&] { return edit->Focused(); }, 20000));
        const auto point = [&](double x, double y) {
            // The fractions are cut to whole pixels: 0.3 of a client width of 200 is 60. The size
            // is read anew at each call.
            return ScreenPointOf(edit, {static_cast<int>(x * edit->GetClientWidth()), static_cast<int>(y * edit->GetClientHeight())});
        };
        int index = 0;
        for (const TStep& step : Roads(multiLine)) {
            SCOPED_TRACE(std::string("step ") + std::to_string(index++) + " (" + RoadName(step.Road) + ")");
            switch (step.Road) {
            case roKey: input.Key(step.Key, step.Shift); break;
            case roClick: {
                // The caret goes where the widget lays out the character under the pointer.
                const TPoint at = point(step.X, step.Y);
                input.Click(at);
                // The caret is compared right here, so this case needs its own wait before the one
                // after the switch. The expected position is what the widget reports under the
                // pointer, moved back to a character boundary.
                ASSERT_TRUE(input.WaitUntilHandled());
                EXPECT_EQ(edit->Caret(), CharBoundaryAtOrBefore(edit->GetWideText(), ShownCharAt(edit, at)));
                break;
            }
            case roShiftClick:
                // The modifier has to be let go again after the click, or the steps that follow
                // would run with Shift held.
                input.HoldModifiers({ssShift}, true);
                input.Click(point(step.X, step.Y));
                input.HoldModifiers({ssShift}, false);
                break;
            case roDoubleClick:
                // Nothing is waited for between the two clicks, so that they come quickly enough
                // to count as one double click.
                input.Click(point(step.X, step.Y));
                input.Click(point(step.X, step.Y));
                break;
            case roDrag: input.Drag(point(step.X, step.Y), point(step.X2, step.Y2)); break;
            case roType: input.Key('Q'); break;
            case roSetSel: edit->Perform(EM_SETSEL, static_cast<WPARAM>(step.A), step.B); break;
            case roSelStart: edit->SetSelStart(step.A); break;
            case roSelectAll: edit->SelectAll(); break;
            }
            // Real input arrives through the window system some time after it is sent, so the
            // state may be read only once it has been handled.
            ASSERT_TRUE(input.WaitUntilHandled());
            TShownEdit shown;
            ASSERT_TRUE(ShownEditOf(edit, shown));
            const WideString own = edit->GetWideText();
            // Compared as UTF-8, which a failure message can print. The multi-line widgets are
            // expected to hold bare line feeds where the control's text has pairs.
            EXPECT_EQ(WideToUtf8(shown.Text), WideToUtf8(multiLine ? WithoutCarriageReturns(own) : own));
            EXPECT_EQ(shown.Anchor, edit->Anchor());
            EXPECT_EQ(shown.Caret, edit->Caret());
            // A selection made backwards has its caret below its anchor, yet the start is the
            // lower of the two.
            EXPECT_EQ(std::min(edit->Anchor(), edit->Caret()), edit->GetSelStart());
            // In the single-line text the emoji takes units 12 and 13, so an end at 13 would be
            // moved back to 12 and fail here.
            for (const int end : {edit->Anchor(), edit->Caret()})
                EXPECT_EQ(CodePointBoundaryAtOrBefore(own, end), end) << "an end splits a surrogate pair";
            // A fatal failure inside a called helper leaves only that helper, so it is checked for
            // here. Plain EXPECT failures let the remaining steps run.
            if (::testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_TRUE(edit->GetModified());
    }
}

}  // namespace

TEST(EditTruthOnScreen, AnEditShowsTheTextSelectionAndCaretItAnswersWith)
{
    // The skip returns only from the function it stands in, so it is in the test body and not in
    // the shared template.
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    CompareOnScreen<TEdit>("edit", false, u"Komora-dva a\U0001F525b e\u0301x Пећ 7");
}

TEST(EditTruthOnScreen, AMemoShowsTheTextSelectionAndCaretItAnswersWith)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // Six lines, the fifth of them empty, with surrogate pairs side by side and combining accents,
    // so that clicks and vertical moves meet rows of very different make-up.
    CompareOnScreen<TMemo>("memo", true,
                           u"Komora-dva a\U0001F525b\r\ne\u0301x Пећ 7 \U0001F525\U0001F525\r\nтреća линија\r\n"
                           u"four\r\n\r\nsix e\u0301e\u0301 end");
}

TEST(EditTruthOnScreen, ARichEditShowsTheTextSelectionAndCaretItAnswersWith)
{
    if (!RealScreenPresent())
        GTEST_SKIP() << "no virtual X screen";
    // The same text as the memo's, so a difference in the results comes from the kind of control.
    CompareOnScreen<TRichEdit>("rich edit", true,
                               u"Komora-dva a\U0001F525b\r\ne\u0301x Пећ 7 \U0001F525\U0001F525\r\nтреća линија\r\n"
                               u"four\r\n\r\nsix e\u0301e\u0301 end");
}
