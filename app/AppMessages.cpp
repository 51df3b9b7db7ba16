// The application's message dialog hook.

#include "app/AppMessages.h"

#include "bus/BusTexts.h"
#include "controls/unicode/Uktdialogs.h"
#include "framework/core/TextCodec.h"

// Shows the program's messages through a replaceable hook or, while that is unset, the framework's
// wide message dialog, with written-out line breaks made real first. InstallBusMessageDlg points
// the bus's two hooks at the same pair of functions: kind and button bits are translated on the
// way in, the modal result goes back unchanged. ExceptionText and MessageWith only build texts and
// show nothing.
TAppMessageDlg AppMessageDlg;

WideString MessageText(const WideString& text)
{
    WideString shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // compare looks at no more than what is left of the text, so a sequence cut off at the end
        // differs and is copied as it stands. The 3 added below and the loop's own step pass all
        // four characters.
        if (text.compare(i, 4, u"\\r\\n") == 0) {
            shown += u'\n';
            i += 3;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

int ShowAppMessage(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    if (AppMessageDlg)
        return AppMessageDlg(MessageText(text), type, buttons);
    return WideMessageDlg(MessageText(text), type, buttons, 0);
}

int ShowAppMessageWhile(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons, std::function<bool()> holds)
{
    if (AppMessageDlg)
        return AppMessageDlg(MessageText(text), type, buttons);
    return WideMessageDlgWhile(MessageText(text), type, buttons, 0, std::move(holds));
}

namespace {

TMsgDlgType BusDialogType(TBusDlgKind kind)
{
    static const TMsgDlgType types[] = {mtWarning, mtError, mtInformation, mtConfirmation};
    // The kind itself is the index, so the table must keep the order of the bus's kinds; the range
    // test comes first, and a kind outside it shows as information.
    return kind >= bdkWarning && kind <= bdkConfirmation ? types[kind] : mtInformation;
}

TMsgDlgButtons BusDialogButtons(int buttons)
{
    TMsgDlgButtons set;
    if (buttons & bdbYes)
        set.Include(mbYes);
    if (buttons & bdbNo)
        set.Include(mbNo);
    if (buttons & bdbOk)
        set.Include(mbOK);
    if (buttons & bdbCancel)
        set.Include(mbCancel);
    // Bits that name none of the four buttons leave the set empty; OK then gives the user
    // something to answer with.
    if (set.Empty())
        set.Include(mbOK);
    return set;
}

} // namespace

void InstallBusMessageDlg()
{
    // The platform's modal results are the bus's numbers (mrOk 1, mrCancel 2, mrYes 6, mrNo 7).
    BusMessageDlg = [](const WideString& text, TBusDlgKind kind, int buttons) {
        return ShowAppMessage(text, BusDialogType(kind), BusDialogButtons(buttons));
    };
    BusLapsingMessageDlg = [](const WideString& text, TBusDlgKind kind, int buttons, std::function<bool()> holds) {
        return ShowAppMessageWhile(text, BusDialogType(kind), BusDialogButtons(buttons), std::move(holds));
    };
}

WideString ExceptionText(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&error))
        return AnsiToWide(exception->Message());
    return AnsiToWide(error.what());
}

WideString MessageWith(const WideString& text, const std::exception& error, const WideString& separator)
{
    return text + separator + ExceptionText(error);
}
