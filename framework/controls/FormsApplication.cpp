// The application object (running, idle work, hints, exceptions, shutdown), the screen and help.

#include "framework/controls/Forms.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/FormsInternal.h"
#include "framework/controls/ActnList.h"
#include "framework/controls/MenuText.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/qt/ApplicationBackend.h"
#include "framework/controls/qt/MenuBackend.h"
#include "framework/controls/qt/WindowBackend.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Desktop.h"
#include "framework/system/EventLoop.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <utility>
#include <vector>
#include <string>

using namespace FormsInternal;

namespace {

AnsiString ShortHint(const AnsiString& hint)
{
    const auto bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

AnsiString LongHint(const AnsiString& hint)
{
    const auto bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

}  // namespace

// --- TApplication -----------------------------------------------------------------------------------

namespace {
// Whether Initialize made the widget application (a test main makes its own and ends it itself).
bool& OwnsQtApplication()
{
    static bool owns = false;
    return owns;
}
}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication()
{
    StopHintTimer();
}

void TApplication::Initialize()
{
    if (FInitialized)
        return;
    FInitialized = true;
    // A program with windows needs the widget application; it lives as long as the process.
    if (StartToolkitApplication())
        OwnsQtApplication() = true;
    SetExceptionHandler([](TObject* sender, std::exception_ptr error) {
        if (Application)
            Application->HandleException(sender, error);
    });
    if (FTitle.empty()) {
        AnsiString name = GetExeName();
        const auto slash = name.find_last_of('/');
        if (slash != AnsiString::npos)
            name = name.substr(slash + 1);
        FTitle = name;
    }
}

AnsiString TApplication::GetExeName() const { return ToolkitExeName(); }

void TApplication::FormCreated(TCustomForm* form)
{
    form->AfterConstruction();
    if (!FMainForm)
        FMainForm = form;
}

void TApplication::Run()
{
    Initialize();
    FRunning = true;
    if (FMainForm && FShowMainForm && !FTerminated) {
        if (FMainForm->GetWindowState() == wsMinimized)
            Minimize();
        FMainForm->Show();
    }
    while (!FTerminated && FMainForm)
        HandleMessage();
    FRunning = false;
    // The program ends after its loop: the application and its forms go first, the toolkit last. The
    // exit handler is registered now, after every static the forms and the toolkit have made so far,
    // so it runs before any of them is destroyed.
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(ShutDownApplication);
    }
}

void ShutDownApplication()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (Application) {
        try {
            Application->CancelHint();
            // The forms and data modules, the last made first: their destructors stop workers and remove
            // what they made, while the window system is still there.
            Application->DestroyComponents();
        } catch (...) {
            // Ending anyway: a destructor's failure cannot be shown any more.
        }
        TApplication* application = Application;
        Application = nullptr;
        delete application;
    }
    if (OwnsQtApplication()) {
        OwnsQtApplication() = false;
        EndToolkitApplication();
    }
}

void TApplication::ProcessMessages() { ::ProcessMessages(); }

void TApplication::HandleMessage()
{
    RunPostedWork();
    WaitForToolkitEvents();
    RunPostedWork();
    DoIdle();
}

void TApplication::Terminate()
{
    FTerminated = true;
    WakeUiLoop();
    if (EventLoopRunning())
        QuitEventLoop(0);
}

void TCustomForm::UpdateActions() { UpdateFormActions(this); }

void TApplication::DoIdle()
{
    bool done = true;
    if (OnIdle)
        OnIdle(this, done);
    // The actions of the shown forms refresh their state (OnUpdate) while the application is idle.
    if (!Screen)
        return;
    std::vector<TCustomForm*> shown;
    for (int i = 0; i < Screen->GetFormCount(); ++i)
        if (TCustomForm* form = Screen->GetForm(i); form && form->GetVisible())
            shown.push_back(form);
    // An earlier OnUpdate may have closed and freed a form: only then are the rest looked up again.
    const unsigned removals = Screen->GetFormRemovals();
    for (TCustomForm* form : shown) {
        if (Screen->GetFormRemovals() != removals) {
            bool listed = false;
            for (int i = 0; i < Screen->GetFormCount() && !listed; ++i)
                listed = Screen->GetForm(i) == form;
            if (!listed)
                continue;
        }
        form->UpdateActions();
    }
}

void TApplication::HandleException(TObject* sender) { HandleException(sender, std::current_exception()); }

void TApplication::HandleException(TObject* sender, std::exception_ptr error)
{
    if (!error)
        return;
    auto report = [&](Exception& e) {
        try {
            if (OnException)
                OnException(sender, &e);
            else
                ShowException(&e);
        } catch (const std::exception& nested) {
            std::cerr << "Exception while reporting an exception: " << nested.what() << '\n';
        } catch (...) {
            std::cerr << "Exception while reporting an exception\n";
        }
    };
    try {
        std::rethrow_exception(error);
    } catch (EAbort&) {
        // An abort is the quiet way out of an operation: nothing to show.
    } catch (Exception& e) {
        report(e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        report(wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        report(wrapped);
    }
}

void TApplication::ShowException(Exception* e)
{
    // The wide message, so that a name the process code page lacks shows whole.
    WideString message = e->WideMessage();
    if (!message.empty() && message.back() > u'.')
        message += u'.';
    MessageBox(message, GetTitle(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    return ShowMessageBox(text, AnsiToWide(text), caption, flags, false);
}

int TApplication::MessageBox(const WideString& text, const AnsiString& caption, UINT flags)
{
    return ShowMessageBox(WideToAnsi(text), text, caption, flags, true);
}

int TApplication::ShowMessageBox(const AnsiString& text, const WideString& wideText, const AnsiString& caption,
                                 UINT flags, bool wide)
{
    // Modal like a modal form: the control that held the mouse (a button held down when its handler
    // asks) would otherwise take the next click anywhere in the window once the box is gone.
    SetCaptureControl(nullptr);
    const AnsiString title = caption.empty() ? GetTitle() : caption;
    if (MessageBoxHook())
        return MessageBoxHook()(text, title, flags);
    struct TButtonSet {
        std::vector<int> Ids;
    };
    std::vector<int> ids;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: ids = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: ids = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: ids = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: ids = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: ids = {IDRETRY, IDCANCEL}; break;
    default: ids = {IDOK}; break;
    }
    const size_t defaultIndex = std::min(ids.size() - 1, static_cast<size_t>((flags & MB_DEFMASK) >> 8));
    if (!ToolkitMessageBoxVisible()) {
        // Nobody can see a box here: the message goes to the error stream and the default button answers.
        // Wide text goes out as UTF-8, which the stream's readers take; 8-bit text as it is.
        std::cerr << title << ": " << (wide ? WideToUtf8(wideText) : text) << '\n';
        return ids[defaultIndex];
    }
    // 8-bit text in the process code page.
    ++FModalLevel;
    int answer = 0;
    try {
        answer = ShowToolkitMessageBox(AnsiToWide(title), wideText, flags, ids, defaultIndex);
    } catch (...) {
        --FModalLevel;
        throw;
    }
    --FModalLevel;
    if (answer != 0)
        return answer;
    // Closed without a button: Cancel when it is offered, else the default.
    for (int id : ids)
        if (id == IDCANCEL)
            return IDCANCEL;
    return ids[defaultIndex];
}

void TApplication::Minimize()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsMinimized);
    Minimized();
}

void TApplication::Restore()
{
    if (FMainForm)
        FMainForm->SetWindowState(wsNormal);
    Restored();
}

void TApplication::Minimized()
{
    TMessage message{WM_SIZE, SIZE_MINIMIZED, 0, 0};
    CallWindowHooks(message);
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restored()
{
    TMessage message{WM_SIZE, SIZE_RESTORED, 0, 0};
    CallWindowHooks(message);
    if (OnRestore)
        OnRestore(this);
}

int TApplication::HookMainWindow(TWindowHook hook)
{
    FWindowHooks.emplace_back(++FLastWindowHook, std::move(hook));
    return FLastWindowHook;
}

void TApplication::UnhookMainWindow(int key)
{
    FWindowHooks.erase(std::remove_if(FWindowHooks.begin(), FWindowHooks.end(),
                                      [key](const auto& entry) { return entry.first == key; }),
                       FWindowHooks.end());
}

void TApplication::CallWindowHooks(TMessage& message)
{
    // A hook may remove itself or another: walk the keys of the hooks there now and call each that is
    // still there, through a copy that outlives its removal.
    std::vector<int> keys;
    for (const auto& entry : FWindowHooks)
        keys.push_back(entry.first);
    for (int key : keys) {
        auto found = std::find_if(FWindowHooks.begin(), FWindowHooks.end(),
                                  [key](const auto& entry) { return entry.first == key; });
        if (found == FWindowHooks.end())
            continue;
        const TWindowHook hook = found->second;
        if (hook && hook(message))
            return;
    }
}

void TApplication::BringToFront()
{
    if (FMainForm && FMainForm->Backend())
        FMainForm->Backend()->Raise();
}

namespace {
THintDisplay DefaultHintDisplay = nullptr;
THintActionHook HintActionHook = nullptr;
}

void SetDefaultHintDisplay(THintDisplay display) { DefaultHintDisplay = display; }

bool DisplayHintAction(THintAction& action) { return DefaultHintDisplay && DefaultHintDisplay(action); }

void SetHintActionHook(THintActionHook hook) { HintActionHook = hook; }

void TApplication::SetHint(const AnsiString& value)
{
    if (value == FHint)
        return;
    FHint = value;
    if (OnHint) {
        OnHint(this);
        return;
    }
    if (!DefaultHintDisplay && !HintActionHook)
        return;
    THintAction action(nullptr);
    action.SetHint(FHint);
    if (HintActionHook && HintActionHook(action))
        return;
    action.Execute();
}

void TApplication::SetShowHint(bool value)
{
    FShowHint = value;
    if (!value)
        CancelHint();
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FHintWindow) {
        FHintWindow = nullptr;
        FHintShowing = false;
    }
}

void TApplication::StopHintTimer()
{
    if (FHintTimer != 0) {
        RemoveTimer(FHintTimer);
        FHintTimer = 0;
    }
}

void TApplication::HintMouseMessage(TControl* control, const TPoint& screenPoint)
{
    FHintCursor = screenPoint;
    // The control that shows the hint: the first one up the parent chain with ShowHint.
    TControl* hintControl = control;
    while (hintControl && !hintControl->GetShowHint())
        hintControl = hintControl->GetParent();
    if (control)
        SetHint(LongHint(control->GetHint()));
    if (hintControl == FHintControl)
        return;
    CancelHint();
    FHintControl = hintControl;
    // A control without a hint text of its own may still give one when asked (CM_HINTSHOW): the pause
    // runs for every control that shows hints, and an empty answer shows nothing.
    if (!FShowHint || !hintControl)
        return;
    FHintTimer = AddTimer(static_cast<Cardinal>(std::max(0, FHintPause)), [this] { HintTimerExpired(); });
}

void TApplication::HintTimerExpired()
{
    StopHintTimer();
    if (FHintShowing)
        CancelHint();
    else
        ActivateHint(FHintCursor);
}

void TApplication::ActivateHint(const TPoint& cursorPos)
{
    TControl* control = FHintControl;
    if (!control)
        return;
    THintInfo info;
    info.HintControl = control;
    info.HintPos = {cursorPos.X, cursorPos.Y + 20};
    info.HintMaxWidth = Screen->GetWidth();
    info.HintColor = FHintColor;
    info.CursorRect = control->GetClientRect();
    try {
        info.CursorPos = control->ScreenToClient(cursorPos);
    } catch (const EInvalidOperation&) {
        info.CursorPos = cursorPos;
    }
    info.HideTimeout = FHintHidePause;
    info.HintStr = ShortHint(control->GetHint());
    info.HintWindowClass = FHintWindowClass;
    bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
    if (OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (!canShow || info.HintStr.empty())
        return;
    if (FHintWindow && !(info.HintWindowClass == FHintWindowMadeAs)) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
    if (!FHintWindow) {
        FHintWindow = info.HintWindowClass.Create(this);
        FHintWindowMadeAs = info.HintWindowClass;
        FHintWindow->FreeNotification(this);
    }
    FHintWindow->SetColor(info.HintColor);
    TRect rect = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    rect = Bounds(info.HintPos.X, info.HintPos.Y, rect.Width(), rect.Height());
    FHintWindow->ActivateHintData(rect, info.HintStr, info.HintData);
    FHintShowing = true;
    if (info.HideTimeout > 0)
        FHintTimer = AddTimer(static_cast<Cardinal>(info.HideTimeout), [this] { HintTimerExpired(); });
}

bool TApplication::IsHintActive() const { return FHintShowing; }

void TApplication::SetHintWindowClass(THintWindowClass value)
{
    if (value == FHintWindowClass)
        return;
    CancelHint();
    FHintWindowClass = value;
}

void TApplication::CancelHint()
{
    StopHintTimer();
    if (FHintWindow && FHintShowing)
        FHintWindow->ReleaseHandle();
    FHintShowing = false;
    FHintControl = nullptr;
}

// --- TScreen ------------------------------------------------------------------------------------------

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), FHintFont(std::make_unique<TFont>()), FMenuFont(std::make_unique<TFont>())
{
    FHintFont->SetColor(clInfoText);
    FMenuFont->SetColor(clMenuText);
}

TScreen::~TScreen() = default;

int TScreen::GetWidth() const
{
    TRect bounds;
    return ToolkitScreenBounds(bounds) ? bounds.Width() : 1024;
}

int TScreen::GetHeight() const
{
    TRect bounds;
    return ToolkitScreenBounds(bounds) ? bounds.Height() : 768;
}

TRect TScreen::GetWorkAreaRect() const
{
    TRect area;
    if (ToolkitScreenWorkArea(area))
        return area;
    return {0, 0, GetWidth(), GetHeight()};
}

TCustomForm* TScreen::GetForm(int index) const
{
    if (index < 0 || index >= GetFormCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FForms[static_cast<size_t>(index)];
}

TDataModule* TScreen::GetDataModule(int index) const
{
    if (index < 0 || index >= GetDataModuleCount())
        throw EListError(Format("List index out of bounds (%d)", {index}));
    return FDataModules[static_cast<size_t>(index)];
}

TWinControl* TScreen::GetActiveControl() const
{
    TWinControl* focused = ControlsInternal::FocusedWindow();
    if (focused && FActiveForm && focused != FActiveForm && focused->GetParentForm() == FActiveForm)
        return focused;
    return nullptr;
}

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    const TCursor old = FCursor;
    FCursor = value;
    SetToolkitApplicationCursor(old, value);
}

TStrings* TScreen::GetFonts()
{
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        for (const AnsiString& family : ToolkitFontFamilies())
            FFonts->Add(family);
        FFonts->SetSorted(true);
    }
    return FFonts.get();
}

void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form)
{
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
    ++FFormRemovals;
    if (FActiveForm == form) {
        FActiveForm = nullptr;
        for (TCustomForm* other : FForms)
            if (other->GetVisible() && !other->GetParent()) {
                FActiveForm = other;
                break;
            }
        if (OnActiveFormChange)
            OnActiveFormChange(this);
    }
}

void TScreen::SetActiveForm(TCustomForm* form)
{
    if (form == FActiveForm)
        return;
    TCustomForm* old = FActiveForm;
    FActiveForm = form;
    if (form) {
        FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
        FForms.insert(FForms.begin(), form);
    }
    if (old && old != form && std::find(FForms.begin(), FForms.end(), old) != FForms.end())
        old->SetActive(false);
    if (OnActiveFormChange)
        OnActiveFormChange(this);
}

// --- help -----------------------------------------------------------------------------------------------

bool TApplication::HelpCommand(int command, LPARAM)
{
    // The viewer is a program of its own: there is no help window of ours to close.
    if (command == HELP_QUIT)
        return true;
    // The active form's own help file wins over the application's.
    AnsiString file = FHelpFile;
    if (TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr; form && !form->GetHelpFile().empty())
        file = form->GetHelpFile();
    return !file.empty() && OpenDocument(file);
}

bool TApplication::HelpContext(int) { return HelpCommand(HELP_CONTEXT, 0); }
