// The application's message dialog hook.

#include "app/AppMessages.h"

#include "controls/unicode/Uktdialogs.h"
#include "framework/core/TextCodec.h"

TAppMessageDlg AppMessageDlg;

int ShowAppMessage(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    if (AppMessageDlg)
        return AppMessageDlg(text, type, buttons);
    return WideMessageDlg(text, type, buttons, 0);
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
