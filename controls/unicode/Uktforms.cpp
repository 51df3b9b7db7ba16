// Forms and the application object of the kit.
#include "controls/unicode/Uktforms.h"

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktstdactns.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/controls/DockTree.h"
#include "framework/core/TextCodec.h"

#include <typeinfo>

bool IsWideCharAccel(Word charCode, const WideString& caption)
{
    const WideString hotkey = WideGetHotkey(caption);
    if (hotkey.empty())
        return false;
    // The framework delivers typed characters in UTF-16, so the code is compared as it comes.
    return WideUpperCase(WideString(1, static_cast<WideChar>(charCode))) == WideUpperCase(hotkey);
}

void TUktScrollBox::WMSize(TWMSize& message)
{
    ++FSizeDepth;
    try {
        if (FSizeDepth < 32)
            TScrollBox::WMSize(message);
    } catch (...) {
        --FSizeDepth;
        throw;
    }
    --FSizeDepth;
}

void TUktForm::UpdateActions()
{
    TForm::UpdateActions();
    if (UktApplication)
        UktApplication->DoIdle();
}

std::unique_ptr<TDockManager> TUktForm::CreateDockManager()
{
    if (!GetDockManager() && GetDockSite() && GetUseDockManager())
        HandleNeeded();
    return TForm::CreateDockManager();
}

namespace {
int manualPeekDepth = 0;
}

void EnableManualPeekMessageWithRemove() { ++manualPeekDepth; }

void DisableManualPeekMessageWithRemove()
{
    if (manualPeekDepth > 0)
        --manualPeekDepth;
}

int ManualPeekDepth() { return manualPeekDepth; }

TUktApplication* UktApplication = nullptr;

namespace {
// The application's hint action, when it carries the 8-bit form of the kit's wide application hint, is
// replaced by a wide hint action with the wide hint, so that wide status bars show the wide text. A
// descendant of the framework's hint action is someone's own and runs as it is.
bool ExecuteWideHintAction(THintAction& action)
{
    if (!UktApplication || typeid(action) != typeid(THintAction))
        return false;
    const WideString hint = UktApplication->GetHint();
    if (action.GetHint() != UktWideToAnsi(hint))
        return false;
    TUktHintAction substitute(UktApplication);
    substitute.SetHint(hint);
    substitute.Execute();
    return true;
}

const bool WideHintActionInstalled = (SetHintActionHook(&ExecuteWideHintAction), true);

// The unit's start-up makes the application object, its shutdown frees it.
struct TUktApplicationLifetime {
    TUktApplicationLifetime() { UktApplication = new TUktApplication(nullptr); }
    ~TUktApplicationLifetime()
    {
        delete UktApplication;
        UktApplication = nullptr;
    }
} uktApplicationLifetime;
} // namespace

TUktApplication::TUktApplication(TComponent* owner) : TComponent(owner) {}

TUktApplication::~TUktApplication() = default;

WideString TUktApplication::GetTitle()
{
    if (!Application)
        return FSyncedTitle;
    return GetSyncedWideString(FSyncedTitle, Application->GetTitle());
}

void TUktApplication::SetTitle(const WideString& value)
{
    if (!Application) {
        FSyncedTitle = value;
        return;
    }
    SetSyncedWideString(value, FSyncedTitle, Application->GetTitle(),
                        [](const AnsiString& ansi) { Application->SetTitle(ansi); });
}

WideString TUktApplication::MouseControlHint() const
{
    TPoint cursor;
    if (!GetCursorPos(&cursor))
        return WideString();
    TControl* control = FindDragTarget(cursor, false);
    return control ? WideGetLongHint(WideGetHint(control)) : WideString();
}

WideString TUktApplication::GetHint()
{
    if (!Application)
        return FSyncedHint;
    const WideString mouseHint = MouseControlHint();
    if (!mouseHint.empty() && Application->GetHint() == UktWideToAnsi(mouseHint))
        FSyncedHint = mouseHint;
    return GetSyncedWideString(FSyncedHint, Application->GetHint());
}

void TUktApplication::SetHint(const WideString& value)
{
    if (!Application) {
        FSyncedHint = value;
        return;
    }
    SetSyncedWideString(value, FSyncedHint, Application->GetHint(),
                        [](const AnsiString& ansi) { Application->SetHint(ansi); });
}

void TUktApplication::DoIdle()
{
    if (!Application)
        return;
    const WideString mouseHint = MouseControlHint();
    if (Application->GetHint() == UktWideToAnsi(mouseHint))
        SetHint(mouseHint);
}

WideString TUktApplication::GetExeName() const
{
    // The executable's name as the system spells it, not through the 8-bit page of the texts.
    return WideParamStr(0);
}
