// Forms and the application object of the kit.
#include "controls/unicode/Uktforms.h"

#include "controls/unicode/Uktclasses.h"
#include "controls/unicode/Uktmenus.h"
#include "controls/unicode/Uktsystem.h"
#include "framework/core/TextCodec.h"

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
    return Application ? UktAnsiToWide(Application->GetExeName()) : WideString();
}
