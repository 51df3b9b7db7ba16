// Message dialogs and the input box in wide text.
#include "controls/unicode/Uktdialogs.h"

#include "controls/unicode/Uktclipbrd.h"
#include "controls/unicode/Uktextctrls.h"
#include "controls/unicode/Uktstdctrls.h"
#include "controls/unicode/Uktstreaming.h"
#include "controls/unicode/Uktsysutils.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Windows' MulDiv: the product over the divisor, rounded half away from zero.
int MulDiv(int number, int numerator, int denominator)
{
    // The product is taken in 64 bits, so two large int factors cannot overflow before the
    // division. The divisor must not be zero; the callers here pass 4 or 8.
    const long long product = static_cast<long long>(number) * numerator;
    // Half the divisor is added to the magnitudes, which rounds halves away from zero whatever the
    // sign: 10 * 3 / 4 gives (30 + 2) / 4 = 8, and -10 * 3 / 4 gives -8.
    const long long magnitude = (std::llabs(product) + std::llabs(static_cast<long long>(denominator)) / 2) /
                                std::llabs(static_cast<long long>(denominator));
    return static_cast<int>((product < 0) != (denominator < 0) ? -magnitude : magnitude);
}

// One dialog button: the name its component gets, its built-in caption with the access key mark,
// and the modal result that pressing it gives the form.
struct TButtonInfo {
    const char16_t* Name;
    const char16_t* Caption;
    int ModalResult;
};

// ButtonInfo indexes this table with the button's own value, so the rows must stay in the order of
// the mb constants, from mbYes to mbHelp. Help carries result 0, so pressing it does not end the
// dialog; its OnClick opens the help instead.
const TButtonInfo ButtonTable[] = {
    {u"Yes", u"&Yes", mrYes},          {u"No", u"&No", mrNo},
    {u"OK", u"OK", mrOk},              {u"Cancel", u"Cancel", mrCancel},
    {u"Abort", u"&Abort", mrAbort},    {u"Retry", u"&Retry", mrRetry},
    {u"Ignore", u"&Ignore", mrIgnore}, {u"All", u"&All", mrAll},
    {u"NoToAll", u"N&o to All", mrNoToAll}, {u"YesToAll", u"Yes to &All", mrYesToAll},
    {u"Help", u"&Help", 0},
};

const TButtonInfo& ButtonInfo(int button)
{
    // The range check that the name, caption and modal result functions rely on: a value outside
    // the table throws before anything is indexed with it.
    if (button < mbYes || button > mbHelp)
        throw EUktInternalError("Unexpected MsgDlgBtn in GetButtonCaption.");
    return ButtonTable[button];
}

bool TypeHasIcon(TMsgDlgType type) { return type != mtCustom; }

// Both cases of the alphabet, 52 letters, as the sample for the average character width. Code that
// divides its width by 26 gets twice the average and halves it afterwards.
const WideString Letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

WideString StripAmpersands(const WideString& caption)
{
    // Used for the clipboard text, where access key marks would only be noise: "N&o to All"
    // becomes "No to All".
    WideString result;
    for (WideChar ch : caption)
        if (ch != u'&')
            result.push_back(ch);
    return result;
}

// The dialog font measured on an off-screen canvas, so the layout does not wait for a window.
class TFontMeasure {
public:
    explicit TFontMeasure(TFont* font)
    {
        // A canvas needs a bitmap with some area behind it; one pixel is enough, since text is
        // measured here and never drawn.
        FBitmap.SetSize(1, 1);
        FBitmap.GetCanvas()->GetFont()->Assign(font);
    }
    TCanvas* Canvas() { return FBitmap.GetCanvas(); }
    int FontHeight()
    {
        TEXTMETRIC metrics;
        GetTextMetrics(Canvas()->GetHandle(), &metrics);
        return metrics.tmHeight;
    }
    TMessageDlgMeasures Measures()
    {
        TMessageDlgMeasures measures;
        measures.LettersWidth = Canvas()->TextExtent(Letters).cx;
        measures.FontHeight = FontHeight();
        // This function and TextSize below capture this, so the returned measures may be used only
        // while the TFontMeasure object is alive.
        measures.CaptionWidth = [this](const WideString& caption) {
            TRect rect{0, 0, 0, 0};
            DrawTextW(Canvas()->GetHandle(), caption, -1, &rect, DT_CALCRECT | DT_SINGLELINE);
            return rect.Right - rect.Left;
        };
        measures.TextSize = [this](const WideString& text, int maxWidth) {
            // The rectangle goes in with maxWidth as the wrapping width and comes back as the
            // space the wrapped text takes. Tabs are expanded, so a message with tabs is measured
            // with them.
            TRect rect{0, 0, maxWidth, 0};
            DrawTextW(Canvas()->GetHandle(), text, -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
            return TSize{rect.Right - rect.Left, rect.Bottom - rect.Top};
        };
        // Without a Screen object the layout falls back to 1024 x 768 rather than failing.
        measures.ScreenWidth = Screen ? Screen->GetWidth() : 1024;
        measures.ScreenHeight = Screen ? Screen->GetHeight() : 768;
        return measures;
    }

private:
    TBitmap FBitmap;
};

// The four dialog icons, drawn by the program (32 x 32 on the dialog's face colour).
void DrawDialogIcon(TMsgDlgType type, TBitmap& bitmap)
{
    bitmap.SetSize(32, 32);
    TCanvas* canvas = bitmap.GetCanvas();
    // The whole square is filled with the dialog's face colour first, so the corners outside the
    // circle or triangle blend into the form.
    canvas->GetBrush()->SetColor(clBtnFace);
    canvas->FillRect(TRect{0, 0, 32, 32});
    canvas->GetPen()->SetColor(clBlack);
    WideString mark;
    TColor markColor = clWhite;
    switch (type) {
    case mtWarning: {
        canvas->GetBrush()->SetColor(clYellow);
        const TPoint triangle[] = {{16, 1}, {31, 30}, {1, 30}};
        canvas->Polygon(triangle, 3);
        mark = u"!";
        markColor = clBlack;
        break;
    }
    case mtError:
        canvas->GetBrush()->SetColor(clRed);
        canvas->Ellipse(1, 1, 31, 31);
        // The error icon has no text mark: its cross is two thick white lines, and mark stays
        // empty so that the text step below is skipped.
        canvas->GetPen()->SetColor(clWhite);
        canvas->GetPen()->SetWidth(3);
        canvas->MoveTo(10, 10);
        canvas->LineTo(22, 22);
        canvas->MoveTo(22, 10);
        canvas->LineTo(10, 22);
        break;
    case mtInformation:
        canvas->GetBrush()->SetColor(clBlue);
        canvas->Ellipse(1, 1, 31, 31);
        mark = u"i";
        break;
    case mtConfirmation:
        canvas->GetBrush()->SetColor(clBlue);
        canvas->Ellipse(1, 1, 31, 31);
        mark = u"?";
        break;
    case mtCustom: break;
    }
    if (!mark.empty()) {
        // A clear brush keeps the text output from painting a filled box over the shape just
        // drawn.
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetFont()->SetName("Arial");
        canvas->GetFont()->SetHeight(-20);
        canvas->GetFont()->SetStyle(TFontStyles{fsBold});
        canvas->GetFont()->SetColor(markColor);
        const TSize size = canvas->TextExtent(mark);
        // The mark is centred across the icon. In a circle it is centred vertically too, but in
        // the triangle it stands on the base at 30, where there is room: a mark 22 high starts at
        // 8 in the triangle and at 5 in a circle.
        canvas->TextOut((32 - size.cx) / 2, type == mtWarning ? 30 - size.cy : (32 - size.cy) / 2, mark);
    }
}

// Runs work on the UI thread and hands back its result or its failure; the calling worker waits. Work
// that never runs (the application ended first, or the work was withdrawn) releases the worker with an
// error instead of leaving it waiting for good. The work is tagged with the kit's application object.
template <typename TResult>
TResult CallOnUiThread(const std::function<TResult()>& work)
{
    // Shared by the waiting worker, the posted work and the release guard, so it lives until the
    // last of them lets go. Lock covers the writes and the check of Done.
    struct TState {
        std::mutex Lock;
        bool Done = false;
        TResult Result{};
        std::exception_ptr Error;
    };
    // Destroyed with the last copy of the posted work, whether it ran or was dropped.
    struct TReleaseGuard {
        std::shared_ptr<TState> State;
        ~TReleaseGuard()
        {
            if (!State)
                return;
            {
                // Work that ran has already set Done, and its result must stand. Only work dropped
                // without running gets the error here, which ends the worker's wait.
                std::lock_guard<std::mutex> guard(State->Lock);
                if (State->Done)
                    return;
                State->Error = std::make_exception_ptr(
                    EInvalidOperation("The dialog cannot be shown: the application has ended"));
                State->Done = true;
            }
            // Called after the lock is released, so a woken waiter can take it at once to check
            // Done.
            WakeUiWaiters();
        }
    };
    auto state = std::make_shared<TState>();
    auto release = std::make_shared<TReleaseGuard>();
    release->State = state;
    // The work is captured by reference, which holds because this function does not return before
    // the work has run or been dropped. The guard is captured only to tie its lifetime to the
    // posted closure.
    const bool posted = PostToUiThread(
        [state, release, &work] {
            // The work runs without the lock, since a modal dialog may stay open for long and the
            // waiting worker must be able to check Done meanwhile. An exception is caught here and
            // carried to the worker instead of escaping into the UI loop.
            TResult result{};
            std::exception_ptr error;
            try {
                result = work();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> guard(state->Lock);
                state->Result = result;
                state->Error = error;
                state->Done = true;
            }
            WakeUiWaiters();
        },
        UktApplication);
    // The worker gives up its own reference, leaving the guard to the posted closure alone. If it
    // were kept, dropping the closure would not destroy the guard, Done would never be set and the
    // wait below would not end.
    release.reset();
    if (!posted)
        throw EInvalidOperation("The dialog cannot be shown: the application has ended");
    WaitServingUiThread([state] {
        std::lock_guard<std::mutex> guard(state->Lock);
        return state->Done;
    });
    // Done has been seen under the lock, and nothing writes the state after that, so error and
    // result are read without it. The failure surfaces on the calling thread as if the work had
    // run there.
    if (state->Error)
        std::rethrow_exception(state->Error);
    return state->Result;
}

// OK when present, else Yes when present, else Retry.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbOK))
        return mbOK;
    if (buttons.Contains(mbYes))
        return mbYes;
    // Retry is returned without checking that it is in the set. For No and Cancel alone, no button
    // matches it, so the message form gets neither a default button nor an active control.
    return mbRetry;
}

// A dialog script of the framework (tests, automation) answers the dialog instead of a person.
bool AskScript(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int& answer);

} // namespace

namespace {
// Captions that replace the built-in ones, indexed by message type; an empty entry means the
// built-in caption. Custom has no entry, because its caption is the application's title.
WideString MessageCaptions[mtConfirmation + 1];
}

void SetMessageCaption(int msgType, const WideString& caption)
{
    if (msgType < mtWarning || msgType > mtConfirmation)
        throw EUktInternalError("Unexpected MsgType in GetMessageCaption.");
    MessageCaptions[msgType] = caption;
}

WideString GetMessageCaption(int msgType)
{
    // The range is checked before the index, so mtCustom and invalid values go on to the switch,
    // where an invalid one throws.
    if (msgType >= mtWarning && msgType <= mtConfirmation && !MessageCaptions[msgType].empty())
        return MessageCaptions[msgType];
    switch (msgType) {
    case mtWarning: return u"Warning";
    case mtError: return u"Error";
    case mtInformation: return u"Information";
    case mtConfirmation: return u"Confirm";
    case mtCustom: return UktApplication ? UktApplication->GetTitle() : WideString();
    default: throw EUktInternalError("Unexpected MsgType in GetMessageCaption.");
    }
}

WideString GetButtonName(int button) { return ButtonInfo(button).Name; }
namespace {
// Replacement button captions, indexed like ButtonTable; an empty entry means the table's caption,
// so setting an empty caption restores the built-in one.
WideString ButtonCaptions[mbHelp + 1];
}

void SetButtonCaption(int button, const WideString& caption)
{
    // Called only for its range check: an invalid button throws before the array is written.
    ButtonInfo(button);
    ButtonCaptions[button] = caption;
}

WideString GetButtonCaption(int button)
{
    const TButtonInfo& info = ButtonInfo(button);
    return ButtonCaptions[button].empty() ? WideString(info.Caption) : ButtonCaptions[button];
}
int GetButtonModalResult(int button) { return ButtonInfo(button).ModalResult; }

// Works on numbers and the two measuring functions alone, creating no form. Sizes are in dialog
// units: across, a quarter of the average character width; down, an eighth of the font height.
TMessageDlgLayout CalcMessageDlgLayout(const TMessageDlgMeasures& measures, const WideString& msg,
                                       TMsgDlgType type, TMsgDlgButtons buttons, int frameWidth, int frameHeight)
{
    if (type < mtWarning || type > mtCustom)
        throw EUktInternalError("Unexpected MsgType in GetMessageCaption.");
    TMessageDlgLayout layout;
    // Average character width, rounded to the nearest pixel: letters 312 wide give 312 / 26 = 12,
    // then 13 / 2 = 6. With that x the side margin is 8 * 6 / 4 = 12, the horizontal spacing 15
    // and the least button width 75.
    const int x = ((measures.LettersWidth / 26) + 1) / 2;
    const int y = measures.FontHeight;
    const int horzMargin = MulDiv(8, x, 4);
    const int vertMargin = MulDiv(8, y, 8);
    const int horzSpacing = MulDiv(10, x, 4);
    const int vertSpacing = MulDiv(10, y, 8);
    int buttonWidth = MulDiv(50, x, 4);
    // Walking the constants in order fixes the order of the buttons on the form, whatever order
    // the caller named them in. GetButtonCaption is asked here too, so replaced captions are
    // measured as they will be shown.
    for (int b = mbYes; b <= mbHelp; ++b) {
        if (!buttons.Contains(static_cast<TMsgDlgBtn>(b)))
            continue;
        layout.Buttons.push_back(static_cast<TMsgDlgBtn>(b));
        const int captionWidth = measures.CaptionWidth(GetButtonCaption(b));
        // All buttons share one width, that of the widest caption plus 8 pixels: with a base of
        // 75, a caption of 70 widens them all to 78.
        if (captionWidth + 8 > buttonWidth)
            buttonWidth = captionWidth + 8;
    }
    const int buttonHeight = MulDiv(14, y, 8);
    const int buttonSpacing = MulDiv(4, x, 4);
    // The message wraps at half the screen's width, which bounds the dialog for long texts.
    const TSize textSize = measures.TextSize(msg, measures.ScreenWidth / 2);
    int blockWidth = textSize.cx;
    int blockHeight = textSize.cy;
    layout.HasIcon = TypeHasIcon(type);
    // The icon stands left of the text, so it adds its 32 pixels and the spacing to the width, and
    // a one-line message still gets a block 32 high.
    if (layout.HasIcon) {
        blockWidth += horzSpacing + 32;
        blockHeight = std::max(blockHeight, 32);
    }
    const int count = static_cast<int>(layout.Buttons.size());
    // There is one gap fewer than buttons: three of 75 with gaps of 6 take 225 + 12 = 237. The
    // zero case avoids a negative width for an empty set.
    const int groupWidth = count == 0 ? 0 : count * buttonWidth + (count - 1) * buttonSpacing;
    layout.ClientWidth = std::max(blockWidth, groupWidth) + 2 * horzMargin;
    // Top margin, message block, spacing, buttons and bottom margin; ButtonTop below must use the
    // same parts, or the buttons lose their margin.
    layout.ClientHeight = blockHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    layout.Left = measures.ScreenWidth / 2 - (layout.ClientWidth + frameWidth) / 2;
    layout.Top = measures.ScreenHeight / 2 - (layout.ClientHeight + frameHeight) / 2;
    if (layout.HasIcon)
        layout.IconBounds = Bounds(horzMargin, vertMargin, 32, 32);
    // blockWidth less the text width is what the icon and its spacing take, or 0 without an icon.
    // With a margin of 12 and a spacing of 15 the text starts at 15 + 32 + 12 = 59, else at 12.
    layout.MessageBounds = Bounds(blockWidth - textSize.cx + horzMargin, vertMargin, textSize.cx, textSize.cy);
    layout.ButtonWidth = buttonWidth;
    layout.ButtonHeight = buttonHeight;
    layout.ButtonTop = blockHeight + vertMargin + vertSpacing;
    // The group is centred as a whole: in a client width of 300, a group of 237 starts at 31, and
    // the next buttons follow at 112 and 193.
    int left = (layout.ClientWidth - groupWidth) / 2;
    for (int i = 0; i < count; ++i) {
        layout.ButtonLefts.push_back(left);
        left += buttonWidth + buttonSpacing;
    }
    return layout;
}

// ---------------------------------------------------------------------------------------------------------
// The message form

TUktMessageForm::TUktMessageForm(TComponent* owner) : TUktForm(owner)
{
    SetBorderStyle(bsDialog);
    // The form sees keys before the focused button does, which CustomKeyDown needs to catch Ctrl+C
    // while a button has the focus.
    SetKeyPreview(true);
    SetPosition(poDesigned);
    OnKeyDown = [this](TObject* sender, Word& key, TShiftState shift) { CustomKeyDown(sender, key, shift); };
}

// Builds a plain text picture of the dialog for the clipboard: caption, message and button
// captions between lines of 27 dashes. The buttons are found among the form's components, so they
// come in the order they were created.
WideString TUktMessageForm::GetFormText()
{
    const WideString divider = WideString(27, u'-') + u"\r\n";
    WideString buttonCaptions;
    for (int i = 0; i < GetComponentCount(); ++i)
        if (auto* button = dynamic_cast<TUktButton*>(GetComponent(i)))
            buttonCaptions += StripAmpersands(button->GetCaption()) + u"   ";
    // Message is set by WideCreateMessageDialog; a form without it yields an empty message line.
    const WideString messageText = Message ? Message->GetCaption() : WideString();
    return divider + GetCaption() + u"\r\n" + divider + messageText + u"\r\n" + divider + buttonCaptions + u"\r\n" +
           divider;
}

void TUktMessageForm::CustomKeyDown(TObject*, Word& key, TShiftState shift)
{
    // The shift state must be exactly Ctrl, so Ctrl+Shift+C or Ctrl+Alt+C does not copy.
    if (shift == TShiftState{ssCtrl} && (key == 'C' || key == 'c')) {
        MessageBeep(0);
        UktClipboard()->SetAsWideText(GetFormText());
    }
}

TUktMessageForm* WideCreateMessageDialog(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return WideCreateMessageDialog(msg, type, buttons, DefaultButtonOf(buttons));
}

TUktMessageForm* WideCreateMessageDialog(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                                         TMsgDlgBtn defaultButton)
{
    // Fetched before the form is made, so an invalid type throws with nothing built yet.
    const WideString caption = GetMessageCaption(type);
    // Held by a unique_ptr while it is being filled, so an exception on the way frees the form and
    // the controls it owns. The caller receives it through release() and must delete it.
    auto form = std::make_unique<TUktMessageForm>(Application);
    TFontMeasure measure(form->GetFont());
    const TMessageDlgMeasures measures = measure.Measures();
    TMessageDlgLayout layout = CalcMessageDlgLayout(measures, msg, type, buttons);
    form->SetClientWidth(layout.ClientWidth);
    form->SetClientHeight(layout.ClientHeight);
    // Centred by the form's real outer width, known once the client size is set; the layout's own
    // Left and Top are not used here.
    form->SetLeft(measures.ScreenWidth / 2 - form->GetWidth() / 2);
    form->SetTop(measures.ScreenHeight / 2 - form->GetHeight() / 2);
    form->SetCaption(caption);

    if (layout.HasIcon) {
        auto* image = new TUktImage(form.get());
        image->SetName("Image");
        image->SetParent(form.get());
        TBitmap icon;
        DrawDialogIcon(type, icon);
        image->GetPicture()->SetGraphic(&icon);
        image->SetBoundsRect(layout.IconBounds);
    }

    auto* label = new TUktLabel(form.get());
    label->SetName("Message");
    label->SetParent(form.get());
    // Automatic sizing is off so the label keeps the bounds that were measured for the wrapped
    // message.
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    label->SetCaption(msg);
    label->SetBiDiMode(form->GetBiDiMode());
    label->SetBoundsRect(layout.MessageBounds);
    form->Message = label;

    // The button that Escape presses: Cancel if present, else No, else OK. For Yes and No that is
    // No; for Abort, Retry and Ignore none matches, so no button gets the role.
    TMsgDlgBtn cancelButton = mbOK;
    if (buttons.Contains(mbCancel))
        cancelButton = mbCancel;
    else if (buttons.Contains(mbNo))
        cancelButton = mbNo;
    for (size_t i = 0; i < layout.Buttons.size(); ++i) {
        const TMsgDlgBtn b = layout.Buttons[i];
        auto* button = new TUktButton(form.get());
        button->SetName(UktWideToAnsi(GetButtonName(b)));
        button->SetParent(form.get());
        button->SetCaption(GetButtonCaption(b));
        button->SetModalResult(GetButtonModalResult(b));
        if (b == defaultButton) {
            button->SetDefault(true);
            form->SetActiveControl(button);
        }
        if (b == cancelButton)
            button->SetCancel(true);
        if (b == mbHelp) {
            // The plain pointer is enough, because the button and its handler belong to the form.
            // The help context is read at the click, so the value the callers set after creation
            // is the one used.
            TUktMessageForm* owner = form.get();
            button->OnClick = [owner](TObject*) { Application->HelpContext(owner->GetHelpContext()); };
        }
        button->SetBounds(layout.ButtonLefts[i], layout.ButtonTop, layout.ButtonWidth, layout.ButtonHeight);
    }
    return form.release();
}

int WideMessageDlgPosHelp(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x,
                          int y, const WideString& helpFileName, TMsgDlgBtn defaultButton)
{
    // A form belongs to the UI thread; a worker's dialog is shown there while the worker waits.
    if (!IsUiThread())
        return CallOnUiThread<int>(
            [&] { return WideMessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, helpFileName, defaultButton); });
    // A script is asked before a form is built, so an answered dialog never appears on screen.
    if (int answer = 0; AskScript(msg, type, buttons, defaultButton, answer))
        return answer;
    std::unique_ptr<TUktMessageForm> form(WideCreateMessageDialog(msg, type, buttons, defaultButton));
    form->SetHelpContext(helpCtx);
    // A file name is the system's bytes (UTF-8), whatever the 8-bit page of the texts.
    form->SetHelpFile(WideToUtf8(helpFileName));
    // A negative coordinate means "not given". With only one given, the other keeps the centred
    // value from WideCreateMessageDialog; with both negative the form is centred when shown.
    if (x >= 0)
        form->SetLeft(x);
    if (y >= 0)
        form->SetTop(y);
    if (x < 0 && y < 0)
        form->SetPosition(poScreenCenter);
    return form->ShowModal();
}

// Shows the dialog for as long as holds returns true. Once it returns false, the dialog ends with
// the default button's result, which the caller cannot tell from a real press.
int WideMessageDlgWhile(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                        std::function<bool()> holds)
{
    if (!IsUiThread())
        return CallOnUiThread<int>([&] { return WideMessageDlgWhile(msg, type, buttons, helpCtx, holds); });
    const TMsgDlgBtn defaultButton = DefaultButtonOf(buttons);
    if (int answer = 0; AskScript(msg, type, buttons, defaultButton, answer))
        return answer;
    std::unique_ptr<TUktMessageForm> form(WideCreateMessageDialog(msg, type, buttons, defaultButton));
    form->SetHelpContext(helpCtx);
    form->SetPosition(poScreenCenter);
    constexpr Cardinal CheckMs = 250;
    TUktMessageForm* shown = form.get();
    const int lapsed = GetButtonModalResult(defaultButton);
    // The dialog's own loop ends only once a dialog opened on top of it is gone: until then the
    // lapsed one at least leaves the screen.
    const Cardinal check = AddTimer(CheckMs, [shown, lapsed, holds = std::move(holds)] {
        // Nothing happens when an answer is already chosen, when the form is not in its modal
        // loop, when holds is empty, or while the condition still stands. holds comes last, so it
        // is called only for a dialog that is open and unanswered.
        if (shown->GetModalResult() != mrNone || !shown->GetModal() || !holds || holds())
            return;
        shown->SetModalResult(lapsed);
        if (shown->GetVisible())
            shown->Hide();
    });
    // The timer keeps a plain pointer to the form, so it has to be removed before the form is
    // destroyed, both on a normal end and when ShowModal throws.
    try {
        const int result = form->ShowModal();
        RemoveTimer(check);
        return result;
    } catch (...) {
        RemoveTimer(check);
        throw;
    }
}

int WideMessageDlgPosHelp(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x,
                          int y, const WideString& helpFileName)
{
    return WideMessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, helpFileName, DefaultButtonOf(buttons));
}

int WideMessageDlg(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx)
{
    // The two -1 coordinates ask for a centred dialog, and the empty name sets no particular help
    // file.
    return WideMessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, WideString());
}

int WideMessageDlg(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx,
                   TMsgDlgBtn defaultButton)
{
    return WideMessageDlgPosHelp(msg, type, buttons, helpCtx, -1, -1, WideString(), defaultButton);
}

int WideMessageDlgPos(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y)
{
    return WideMessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, WideString());
}

int WideMessageDlgPos(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx, int x, int y,
                      TMsgDlgBtn defaultButton)
{
    return WideMessageDlgPosHelp(msg, type, buttons, helpCtx, x, y, WideString(), defaultButton);
}

void WideShowMessage(const WideString& msg) { WideShowMessagePos(msg, -1, -1); }

void WideShowMessagePos(const WideString& msg, int x, int y)
{
    // The custom type gives a dialog without an icon whose caption is the application's title.
    WideMessageDlgPos(msg, mtCustom, TMsgDlgButtons{mbOK}, 0, x, y);
}

void WideShowMessageFmt(const WideString& msg, TVarRecs params) { WideShowMessage(WideFormat(msg, params)); }

// ---------------------------------------------------------------------------------------------------------
// Input box

bool WideInputQuery(const WideString& caption, const WideString& prompt, WideString& value)
{
    // value is written by the UI thread through the reference while the worker waits, so the two
    // never touch it at the same time.
    if (!IsUiThread())
        return CallOnUiThread<bool>([&] { return WideInputQuery(caption, prompt, value); });
    auto form = std::make_unique<TUktForm>(Application);
    form->SetBorderStyle(bsDialog);
    TFontMeasure measure(form->GetFont());
    // The same dialog units as in CalcMessageDlgLayout: x is the rounded average character width,
    // y the font height.
    const int x = ((measure.Canvas()->TextExtent(Letters).cx / 26) + 1) / 2;
    const int y = measure.FontHeight();
    form->SetCaption(caption);
    form->SetClientWidth(MulDiv(180, x, 4));
    form->SetPosition(poScreenCenter);

    auto* promptLabel = new TUktLabel(form.get());
    promptLabel->SetParent(form.get());
    promptLabel->SetWordWrap(true);
    // 164 units of text between margins of 8 fill the client width of 180. The limit is set before
    // the caption, so a long prompt wraps instead of running out of the form.
    promptLabel->GetConstraints()->SetMaxWidth(MulDiv(164, x, 4));
    promptLabel->SetLeft(MulDiv(8, x, 4));
    promptLabel->SetTop(MulDiv(8, y, 8));
    promptLabel->SetCaption(prompt);

    auto* edit = new TUktEdit(form.get());
    edit->SetParent(form.get());
    // Placed from the label's height, so the prompt must have its caption and width limit by now;
    // the buttons and the form's height then follow from the edit in the same way.
    edit->SetBounds(promptLabel->GetLeft(), promptLabel->GetTop() + promptLabel->GetHeight() + 5, MulDiv(164, x, 4),
                    edit->GetHeight());
    edit->SetMaxLength(255);
    edit->SetText(value);
    edit->SelectAll();

    const int buttonTop = edit->GetTop() + edit->GetHeight() + 15;
    const int buttonWidth = MulDiv(50, x, 4);
    const int buttonHeight = MulDiv(14, y, 8);
    auto* okButton = new TUktButton(form.get());
    okButton->SetParent(form.get());
    okButton->SetCaption(u"OK");
    okButton->SetModalResult(mrOk);
    okButton->SetDefault(true);
    // The two buttons are centred: 38 + 50 + a gap of 4 + 50 + 38 = 180 units. With x = 6 they
    // stand at 57 and 138, each 75 wide, in a client width of 270.
    okButton->SetBounds(MulDiv(38, x, 4), buttonTop, buttonWidth, buttonHeight);
    auto* cancelButton = new TUktButton(form.get());
    cancelButton->SetParent(form.get());
    cancelButton->SetCaption(u"Cancel");
    cancelButton->SetModalResult(mrCancel);
    cancelButton->SetCancel(true);
    cancelButton->SetBounds(MulDiv(92, x, 4), buttonTop, buttonWidth, buttonHeight);
    form->SetClientHeight(cancelButton->GetTop() + cancelButton->GetHeight() + 13);
    form->SetActiveControl(edit);

    // Any other way of closing the form leaves the caller's value as it was.
    if (form->ShowModal() != mrOk)
        return false;
    value = edit->GetText();
    return true;
}

WideString WideInputBox(const WideString& caption, const WideString& prompt, const WideString& defaultValue)
{
    WideString value = defaultValue;
    // The result can be ignored, because value still holds defaultValue when the query is
    // cancelled.
    WideInputQuery(caption, prompt, value);
    return value;
}

namespace {

bool AskScript(const WideString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton, int& answer)
{
    // Without a hook the request is not built and the caller shows the real dialog. The hook gets
    // caption and text in 8-bit form; answer counts only when true is returned.
    if (!DialogHookInstalled())
        return false;
    TDialogRequest request;
    request.Kind = dkMessage;
    request.Caption = UktWideToAnsi(GetMessageCaption(type));
    request.Text = UktWideToAnsi(msg);
    request.Type = type;
    request.Buttons = buttons;
    request.DefaultButton = defaultButton;
    return AskDialogHook(request, answer);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// File dialogs

TUktOpenDialog::TUktOpenDialog(TComponent* owner) : TOpenDialog(owner), FFiles(std::make_unique<TUktStringList>()) {}

TUktOpenDialog::~TUktOpenDialog() = default;

bool TUktOpenDialog::Execute()
{
    if (!IsUiThread())
        return CallOnUiThread<bool>([this] { return Execute(); });
    // Cleared before the dialog opens, so a cancelled run leaves no names from an earlier one.
    FFiles->Clear();
    // The wide title as it stands now: the 8-bit one may have been changed behind the kit's back.
    SetWideTitle(GetTitle());
    if (!TOpenDialog::Execute())
        return false;
    TStrings* files = TOpenDialog::GetFiles();
    for (int i = 0; i < files->GetCount(); ++i)
        FFiles->Add(Utf8ToWide(files->Get(i)));
    // The file name is set again from the first chosen file, so GetFileName agrees with the first
    // entry of FFiles.
    if (FFiles->GetCount() > 0)
        SetFileName(FFiles->Get(0));
    return true;
}

bool TUktOpenDialog::DoCanClose()
{
    // The names chosen so far are put into FFiles for the length of the framework's check, so code
    // that runs during it can read them wide.
    FFiles->Clear();
    TStrings* files = TOpenDialog::GetFiles();
    for (int i = 0; i < files->GetCount(); ++i)
        FFiles->Add(Utf8ToWide(files->Get(i)));
    bool canClose = false;
    try {
        canClose = TOpenDialog::DoCanClose();
    } catch (...) {
        FFiles->Clear();
        throw;
    }
    // Emptied again after the check, on failure as well: Execute appends the final names without
    // clearing first, so names left here would appear twice.
    FFiles->Clear();
    return canClose;
}

// File names, folders, filters and extensions are the system's own bytes (UTF-8) in the framework's
// dialog, whatever the 8-bit page of the texts, so every name travels whole; the title is kept as a
// synced wide text and shown wide.
WideString TUktOpenDialog::GetDefaultExt() { return Utf8ToWide(TOpenDialog::GetDefaultExt()); }
void TUktOpenDialog::SetDefaultExt(const WideString& value) { TOpenDialog::SetDefaultExt(WideToUtf8(value)); }

WideString TUktOpenDialog::GetFileName() { return Utf8ToWide(TOpenDialog::GetFileName()); }
void TUktOpenDialog::SetFileName(const WideString& value) { TOpenDialog::SetFileName(WideToUtf8(value)); }

WideString TUktOpenDialog::GetFilter() { return Utf8ToWide(TOpenDialog::GetFilter()); }
void TUktOpenDialog::SetFilter(const WideString& value) { TOpenDialog::SetFilter(WideToUtf8(value)); }

WideString TUktOpenDialog::GetInitialDir() { return Utf8ToWide(TOpenDialog::GetInitialDir()); }
void TUktOpenDialog::SetInitialDir(const WideString& value)
{
    WideString dir = value;
    const size_t n = dir.size();
    // One trailing separator is removed, except where it makes the path a root: "C:\temp\" becomes
    // "C:\temp", while "C:\" and a lone "/" stay whole.
    if (n > 0 && (dir[n - 1] == u'\\' || dir[n - 1] == u'/') && !(n > 1 && dir[n - 2] == u':') && n > 1)
        dir.pop_back();
    TOpenDialog::SetInitialDir(WideToUtf8(dir));
}

void TUktOpenDialog::DefineProperties(TFiler* filer)
{
    TOpenDialog::DefineProperties(filer);
    // The framework's own properties come first, then the wide ones. Reading goes through the
    // setters, so a streamed InitialDir loses its trailing separator just like an assigned one.
    UktPersistent_DefineWideProperties(
        filer, {{"DefaultExt", pkWideString, [this] { return GetDefaultExt(); },
                 [this](const WideString& v) { SetDefaultExt(v); }, {}, NoDefault},
                {"FileName", pkWideString, [this] { return GetFileName(); },
                 [this](const WideString& v) { SetFileName(v); }, {}, NoDefault},
                {"Filter", pkWideString, [this] { return GetFilter(); }, [this](const WideString& v) { SetFilter(v); },
                 {}, NoDefault},
                {"InitialDir", pkWideString, [this] { return GetInitialDir(); },
                 [this](const WideString& v) { SetInitialDir(v); }, {}, NoDefault},
                {"Title", pkWideString, [this] { return GetTitle(); }, [this](const WideString& v) { SetTitle(v); },
                 {}, NoDefault}});
}

WideString TUktOpenDialog::GetTitle() { return GetSyncedWideString(FTitle, TOpenDialog::GetTitle()); }
void TUktOpenDialog::SetTitle(const WideString& value)
{
    // The 8-bit title is handed over together with a setter for it, so the framework's title and
    // FTitle are updated in one step.
    SetSyncedWideString(value, FTitle, TOpenDialog::GetTitle(),
                        [this](const AnsiString& a) { TOpenDialog::SetTitle(a); });
}

bool WidePromptForFileName(WideString& fileName, const WideString& filter, const WideString& defaultExt,
                           const WideString& title, const WideString& initialDir, bool saveDialog)
{
    // The dialog has no owner component, so this pointer frees it on each return. The save dialog
    // is held through the open dialog's type, and the steps below serve both.
    std::unique_ptr<TUktOpenDialog> dialog;
    if (saveDialog) {
        dialog = std::make_unique<TUktSaveDialog>(nullptr);
        TOpenOptions options = dialog->GetOptions();
        // Added to the options the dialog already has, so choosing an existing file to save to
        // asks for confirmation first.
        options.Include(ofOverwritePrompt);
        dialog->SetOptions(options);
    } else {
        dialog = std::make_unique<TUktOpenDialog>(nullptr);
    }
    dialog->SetTitle(title);
    dialog->SetDefaultExt(defaultExt);
    dialog->SetFilter(filter.empty() ? WideString(u"All files (*.*)|*.*") : filter);
    dialog->SetInitialDir(initialDir);
    dialog->SetFileName(fileName);
    // Execute moves itself to the UI thread when called from a worker. On cancel fileName keeps
    // the caller's value.
    if (!dialog->Execute())
        return false;
    fileName = dialog->GetFileName();
    return true;
}
