// Bitmap list and string list components (see Mvsystem.h).

#include "controls/instruments/Mvsystem.h"

#include "controls/instruments/MvStreaming.h"
#include "controls/instruments/Mvthreads.h"
#include "framework/controls/Forms.h"
#include "framework/core/Filer.h"
#include "framework/core/TextCodec.h"

#include <algorithm>
#include <vector>

// --- TMvBitmapList ---

TMvBitmapList::TMvBitmapList(TComponent* owner) : TMvSharedComponent(owner), FBitmaps(std::make_unique<TMvBitmaps>())
{
    // Any change within the collection runs through BitmapsChanged, which serves the linked
    // clients and the component's own event.
    FBitmaps->OnChange = [this](TObject* sender) { BitmapsChanged(sender); };
}

TMvBitmapList::~TMvBitmapList()
{
    // The callback uses this component, so it is cut before the collection is destroyed.
    FBitmaps->OnChange = nullptr;
}

// An index out of range gives a null pointer instead of an exception, so callers have to test the
// result. The bitmap still belongs to the list.
TBitmap* TMvBitmapList::GetBitmap(int index) const
{
    if (index < 0 || index >= FBitmaps->GetCount())
        return nullptr;
    return FBitmaps->GetBitmap(index);
}

void TMvBitmapList::DefineProperties(TFiler* filer)
{
    TMvSharedComponent::DefineProperties(filer);
    TMvBitmaps* bitmaps = FBitmaps.get();
    // The whole collection is stored as one binary block, and HasStoredData decides whether it is
    // written. The callbacks hold a plain pointer, valid as long as this component lives.
    filer->DefineBinaryProperty(
        "Bitmaps.Bitmaps", [bitmaps](TStream* stream) { bitmaps->ReadData(stream); },
        [bitmaps](TStream* stream) { bitmaps->WriteData(stream); }, bitmaps->HasStoredData());
}

void TMvBitmapList::BitmapsChanged(TObject*)
{
    // Linked clients hear of the change before OnChange runs, so a handler finds them already
    // notified.
    NotifyClients();
    Changed();
}

void TMvBitmapList::Changed()
{
    if (OnChange)
        OnChange(this);
}

// --- TMvStringList ---

TMvStringList::TMvStringList(TComponent* owner) : TMvComponent(owner), FStrings(std::make_unique<TStringList>())
{
    // The string list raises OnChanging before a modification and OnChange after it; both are
    // passed on with this component as sender.
    FStrings->OnChange = [this](TObject*) { Change(); };
    FStrings->OnChanging = [this](TObject*) { Changing(); };
}

TMvStringList::~TMvStringList()
{
    // Both callbacks capture this component and must not fire while the strings are being
    // destroyed.
    FStrings->OnChange = nullptr;
    FStrings->OnChanging = nullptr;
}

void TMvStringList::Change()
{
    if (OnChange)
        OnChange(this);
}

void TMvStringList::Changing()
{
    if (OnChanging)
        OnChanging(this);
}

// --- TMvBitmapListLink ---

TMvBitmapListLink::TMvBitmapListLink(TComponent* client, TNotifyEvent changed) : FClient(client)
{
    // The client's callback sits in the link itself, so it is called for whichever list the link
    // is attached to at the time.
    FLink.OnChange = std::move(changed);
}

TMvBitmapListLink::~TMvBitmapListLink()
{
    // FList is null when no list was set or Removed has already seen it go; there is then nothing
    // to detach from.
    if (FList) {
        FList->RemoveLink(&FLink);
        FList->RemoveFreeNotification(FClient);
    }
}

// A link has two registrations with its list: the link for change notices and the free
// notification for its destruction. Both are made and undone together. Null just detaches, and
// setting the same list again detaches and reattaches it.
void TMvBitmapListLink::SetList(TMvBitmapList* value)
{
    if (FList) {
        FList->RemoveLink(&FLink);
        FList->RemoveFreeNotification(FClient);
    }
    FList = value;
    if (FList) {
        FList->InsertLink(&FLink);
        FList->FreeNotification(FClient);
    }
}

// To be called from the client's own Notification. True means the attached list is being destroyed
// and the link is now empty, so the client can react; any other component or operation gives
// false.
bool TMvBitmapListLink::Removed(TComponent* component, TOperation operation)
{
    if (operation != opRemove || component == nullptr || component != FList)
        return false;
    // The list unlinks its clients itself as it goes.
    FList = nullptr;
    return true;
}

// --- TMvCopyFile ---

namespace {

// Reads until count bytes or the end of the stream: one short read does not end a copy early.
int ReadFull(TStream& stream, Byte* buffer, int count)
{
    int total = 0;
    while (total < count) {
        const int n = stream.Read(buffer + total, count - total);
        if (n <= 0)
            break;
        total += n;
    }
    // Less than count means the stream has ended, and Execute relies on this to stop its loop.
    return total;
}

}  // namespace

TMvCopyFile::TMvCopyFile(TComponent* owner) : TMvComponent(owner)
{
}

// The component may be freed from a handler or message while Execute is running. Execute holds its
// own reference to the FAlive flag, sees it turn false and leaves.
TMvCopyFile::~TMvCopyFile()
{
    Terminate();
    *FAlive = false;
}

// A source that cannot be opened raises an exception here; Execute does not use the result of
// CheckExists for that.
std::unique_ptr<TStream> TMvCopyFile::OpenSource()
{
    return std::make_unique<TFileStream>(SourceFile, fmOpenRead);
}

// Looks the source up and reports it to BeforeOpen. The search is closed before the handler runs,
// so nothing stays open if the handler raises. A missing file skips the event.
bool TMvCopyFile::CheckExists()
{
    TSearchRec rec;
    const bool found = FindFirst(ExpandFileName(SourceFile), faAnyFile, rec) == 0;
    FindClose(rec);
    if (found && BeforeOpen)
        BeforeOpen(this, rec.Size, Date(), static_cast<TDateTime>(rec.Time));
    return found;
}

// BeforeOverwrite is asked when the mode is not omAlways, the destination exists and a handler is
// set; in all other cases the copy may go ahead. The answer is a local variable that starts as
// true, so a handler has to refuse explicitly.
bool TMvCopyFile::CheckOverwrite()
{
    if (Overwrite == omAlways)
        return true;
    bool overwrite = true;
    if (FileExists(DestFile) && BeforeOverwrite)
        BeforeOverwrite(this, overwrite);
    return overwrite;
}

void TMvCopyFile::Execute()
{
    // This shared copy outlives the component. Events and message handling can free it, so *alive
    // is tested after them before a member is used again.
    const std::shared_ptr<bool> alive = FAlive;
    FStop = false;
    // BufferSize is read within 1 .. MaxCopyBlock: an INT_MAX there must not hold 2 GB.
    std::vector<Byte> buffer(static_cast<size_t>(std::clamp<Int64>(BufferSize, 1, MaxCopyBlock)));
    // Reports the end of a copy, whether complete, stopped, refused by CheckOverwrite or failed.
    // It stays silent when the component has been freed.
    auto afterCopy = [this, &alive] {
        if (*alive && AfterCopy)
            AfterCopy(this);
    };
    try {
        CheckExists();
        if (!*alive)
            return;
        const std::unique_ptr<TStream> source = OpenSource();
        // Read before the destination is created; -1 means the date could not be read, and the
        // copy then keeps its own.
        const int age = FileAge(SourceFile);
        // CheckOverwrite runs a handler, so *alive has to be tested after it, not before. A
        // refusal leaves the existing destination untouched.
        if (CheckOverwrite() && *alive) {
            // Creating the destination truncates it: when it is the source itself, the data would be gone.
            if (SameFile(SourceFile, DestFile))
                throw EFCreateError(Format("Cannot create file \"%s\". %s",
                                           {ExpandFileName(DestFile), "It is the source file"}));
            // Creating the file empties an existing one, so this has to follow the overwrite
            // question and the same-file test.
            TFileStream dest(DestFile, fmCreate);
            Int64 copied = 0;
            int n = 0;
            // A completely filled buffer means there may be more. With 1024 bytes, a source of
            // 1500 takes two passes (1024 and 476), while one of 2048 takes three, the last
            // reading 0. An empty source still creates the file and reports progress once, with 0.
            do {
                // Handling messages between blocks keeps the windows responsive and lets a user
                // action stop the copy or free the component.
                Application->ProcessMessages();
                if (!*alive)
                    return;
                n = ReadFull(*source, buffer.data(), static_cast<int>(buffer.size()));
                if (n > 0)
                    dest.WriteBuffer(buffer.data(), n);
                copied += n;
                if (OnProgress)
                    OnProgress(this, copied, FStop);
                if (!*alive)
                    return;
            } while (n == static_cast<int>(buffer.size()) && !FStop);
            // Set after the last write, since writing would bring the file's time up to date
            // again.
            if (CopyDateTime && age != -1)
                FileSetDate(DestFile, age);
        }
    } catch (...) {
        // AfterCopy runs before the exception goes on, so a handler can tidy up after a failed
        // copy too.
        afterCopy();
        throw;
    }
    afterCopy();
}

// --- TMvDirScan ---

namespace {

int AttributeBits(TFileAttributes attributes)
{
    // The position is the numeric value of TFileAttribute, so the order must match that enum. A
    // set of archive and read-only gives faArchive | faReadOnly.
    static const int bits[] = {faArchive, faReadOnly, faHidden, faSysFile, faDirectory};
    int mask = 0;
    for (int i = 0; i < 5; ++i)
        if (attributes.Contains(static_cast<TFileAttribute>(i)))
            mask |= bits[i];
    return mask;
}

}  // namespace

TMvDirScan::TMvDirScan(TComponent* owner) : TMvComponent(owner)
{
}

TMvDirScan::~TMvDirScan()
{
    // A scan still running is inside this component's own call chain (a handler or a message handled
    // during the scan freed it): it sees the component gone and unwinds without touching it.
    FCancel = true;
    *FAlive = false;
}

// A scan ends early on the component's own cancel flag or when the application is shutting down.
bool TMvDirScan::AbortScan() const
{
    return FCancel || (Application && Application->GetTerminated());
}

// Leaves the scan by raising the silent abort exception, which unwinds all nested folders at once.
// The flag must be tested first: if the component is gone, AbortScan would read freed members.
void TMvDirScan::CheckAbort(const std::shared_ptr<bool>& alive) const
{
    if (!*alive || AbortScan())
        Abort();
}

// Prepares folder and mask, then walks the tree with Scan. A cancelled or failed scan leaves by
// exception, so OnNotify marks a scan that ran to its end.
void TMvDirScan::Execute()
{
    const std::shared_ptr<bool> alive = FAlive;
    FAttrMask = AttributeBits(Attributes);
    // Clears a cancel left from an earlier run, which would otherwise end this scan at its first
    // check.
    FCancel = false;
    FScanning = true;
    AnsiString folder = Path;
    // The classic separator is taken for this system's own.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // Scan joins folder and file name directly, so the separator has to be there: "docs" becomes
    // "docs/". An empty path stays empty and means the current folder, not the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    AnsiString mask = Trim(Mask);
    if (mask.empty())
        mask = "*.*";
    // One list for the whole run, passed down through all levels, so a folder is recognised
    // wherever it turns up again.
    std::vector<TFileIdentity> visited;
    try {
        Scan(folder, mask, Recursive, visited);
    } catch (...) {
        // The handler that ended the scan may have freed the component, and its fields must then
        // be left alone.
        if (*alive)
            FScanning = false;
        throw;
    }
    FScanning = false;
    if (OnNotify)
        OnNotify(this);
}

// Reports the folder, then its matching files, then descends into its subfolders, depth first.
// Events and message handling can cancel the scan or free the component, hence the repeated
// CheckAbort calls, which work on a local reference to the flag.
void TMvDirScan::Scan(const AnsiString& folder, const AnsiString& mask, bool recurse,
                      std::vector<TFileIdentity>& visited)
{
    const std::shared_ptr<bool> alive = FAlive;
    CheckAbort(alive);
    // A folder reached a second time through a link is not scanned again: a link loop ends here.
    TFileIdentity identity;
    // A folder whose identity cannot be read is scanned all the same, without being recorded as
    // visited.
    if (GetFileIdentity(folder.empty() ? AnsiString(".") : folder, identity)) {
        if (std::find(visited.begin(), visited.end(), identity) != visited.end())
            return;
        visited.push_back(identity);
    }
    // Runs after the visited test, so a folder reached again through a link is not announced a
    // second time.
    if (OnPathChange)
        OnPathChange(this, folder);
    CheckAbort(alive);
    TSearchRec rec;
    if (FindFirst(folder + mask, FAttrMask, rec) == 0) {
        try {
            do {
                // FCancel is handed to the handler by reference; setting it to true makes the next
                // line end the scan.
                if (OnLocate)
                    OnLocate(this, folder, rec, FCancel);
                CheckAbort(alive);
            } while (FindNext(rec) == 0);
        } catch (...) {
            // Cancelling is an exception as well, so this closes the search on that way out too.
            FindClose(rec);
            throw;
        }
    }
    FindClose(rec);
    if (recurse) {
        TSearchRec dir;
        // Subfolders need a search of their own: a mask such as "*.txt" would not match their
        // names.
        if (FindFirst(folder + "*.*", faDirectory, dir) == 0) {
            try {
                do {
                    Application->ProcessMessages();
                    CheckAbort(alive);
                    // Searching with faDirectory also returns ordinary files, so the attribute is
                    // tested. The entries "." and ".." are left out, since ".." would take the
                    // scan above its starting folder. From "a/", the subfolder "b" is scanned as
                    // "a/b/".
                    if ((dir.Attr & faDirectory) && dir.Name != "." && dir.Name != "..")
                        Scan(folder + dir.Name + "/", mask, recurse, visited);
                    CheckAbort(alive);
                } while (FindNext(dir) == 0);
            } catch (...) {
                FindClose(dir);
                throw;
            }
        }
        FindClose(dir);
    }
    Application->ProcessMessages();
}

// --- TMvKeyStatus ---

namespace {

// Any code other than VK_NUMLOCK and VK_CAPITAL is taken as Scroll Lock, so callers must pass one
// of the three lock keys.
TLockKey LockKeyOf(Word vk)
{
    return vk == VK_NUMLOCK ? lkNumLock : vk == VK_CAPITAL ? lkCapsLock : lkScrollLock;
}

const char* LockKeyName(TLockKey key)
{
    return key == lkNumLock ? "Num Lock" : key == lkCapsLock ? "Caps Lock" : "Scroll Lock";
}

}  // namespace

TMvKeyStatus::TMvKeyStatus(TComponent* owner) : TMvComponent(owner), FBackend(CreateLockKeysBackend())
{
    FTimer = std::make_unique<TMvTimer>(nullptr);
    // Polling is off until SetMonitorEvents turns it on.
    FTimer->SetEnabled(false);
    FTimer->SetTimerType(ttSystem);
    FTimer->SetInterval(100);
    FTimer->OnTimer = [this](TObject*) { Timer(); };
}

TMvKeyStatus::~TMvKeyStatus()
{
    // The timer's callback reads the backend through this object, so it is stopped before the
    // members go.
    FTimer.reset();
}

bool TMvKeyStatus::GetAvailable() const
{
    return FBackend && FBackend->Available();
}

// Reads the actual keyboard, not the FKeys field. Without access to the keyboard the result is the
// empty set, the same as with all lock keys off.
TMvKeyStateTypes TMvKeyStatus::ReadKeys() const
{
    TMvKeyStateTypes keys;
    if (!GetAvailable())
        return keys;
    if (FBackend->IsOn(lkNumLock))
        keys += ksNUM;
    if (FBackend->IsOn(lkCapsLock))
        keys += ksCAPS;
    if (FBackend->IsOn(lkScrollLock))
        keys += ksSCROLL;
    return keys;
}

// True means the key is in the wanted state, including when it already was and nothing had to be
// sent.
bool TMvKeyStatus::ChangeState(Word vk, bool on)
{
    if (!GetAvailable())
        return false;
    const TLockKey key = LockKeyOf(vk);
    if (FBackend->IsOn(key) == on)
        return true;
    return FBackend->Set(key, on);
}

// Works in two passes: the first checks that the whole request can be met, the second switches the
// keys. An exception therefore leaves FKeys and the keyboard as they were.
void TMvKeyStatus::SetKeys(TMvKeyStateTypes value)
{
    if (value == FKeys)
        return;
    // Every key that has to change must be settable here; otherwise nothing changes at all.
    const struct {
        Word Vk;
        TMvKeyStateType Type;
    } keys[] = {{VK_NUMLOCK, ksNUM}, {VK_CAPITAL, ksCAPS}, {VK_SCROLL, ksSCROLL}};
    if (!GetAvailable())
        throw EMvException("The lock keys cannot be set: the desktop gives no access to the keyboard.");
    for (const auto& k : keys) {
        const TLockKey key = LockKeyOf(k.Vk);
        // Compared with the actual keyboard, so a key already in the wanted state does no harm
        // even if it cannot be set.
        if (FBackend->IsOn(key) != value.Contains(k.Type) && !FBackend->CanSet(key))
            throw EMvException(Format("The %s key cannot be set on this desktop.", {LockKeyName(key)}));
    }
    FKeys = value;
    for (const auto& k : keys)
        ChangeState(k.Vk, value.Contains(k.Type));
    // One event for the whole set, however many keys were switched.
    Changed();
}

void TMvKeyStatus::SetMonitorEvents(bool value)
{
    if (value == FMonitorEvents)
        return;
    FMonitorEvents = value;
    FTimer->SetEnabled(value);
}

// Called by the polling timer. It reports a difference from the last known keys, so a lock key
// held steady causes no events, and at design time it does nothing.
void TMvKeyStatus::Timer()
{
    const TMvKeyStateTypes keys = ReadKeys();
    if (ComponentState().Contains(csDesigning))
        return;
    if (keys != FKeys) {
        // Stored before the event, so a handler reading Keys gets the new state and the next tick
        // does not report it again.
        FKeys = keys;
        Changed();
    }
}

void TMvKeyStatus::Changed()
{
    if (OnChange)
        OnChange(this);
}

// --- TMvRunOnce ---

TMvRunOnce::TMvRunOnce(TComponent* owner) : TMvComponent(owner)
{
}

TMvRunOnce::~TMvRunOnce() = default;

// Claims the instance name once the form's properties are loaded, because the steps for a second
// copy depend on them. That copy goes through the event, raising the first copy, the message and
// termination, in this order.
void TMvRunOnce::Loaded()
{
    TMvComponent::Loaded();
    const AnsiString name = Application ? Application->GetTitle().substr(0, 255) : AnsiString();
    // The title serves as the name, cut to 255 characters, so copies recognise each other as long
    // as their titles agree. The callback lets a later copy bring this one to the front.
    FClaim = FInstance.Acquire(name, [this] { BringForward(); });
    if (FClaim != icHeldByAnother)
        return;   // acquired, or a failure that lets this copy run normally
    // Comes before the flags are read, so the handler can still change RestorePrevInst, Terminate
    // or the message text.
    if (OnExists)
        OnExists(this);
    // The other copy is asked to raise its own window; no window of anyone else is renamed or moved here.
    if (RestorePrevInst)
        TSingleInstance::AskToActivate(name);
    if (Terminate) {
        // The message is modal and thus shown before the application is told to end.
        if (ShowMessage && Application)
            Application->MessageBox(MessageText, Application->GetTitle(), MB_OK | MB_ICONINFORMATION);
        if (Application)
            Application->Terminate();
    }
}

// Runs in the copy holding the claim when another asks for it. Without a main form there is
// nothing to raise.
void TMvRunOnce::BringForward()
{
    if (!Application || !Application->GetMainForm())
        return;
    TCustomForm* form = Application->GetMainForm();
    // Just a minimised window is set back to normal; a maximised one keeps its size.
    if (form->GetWindowState() == wsMinimized)
        form->SetWindowState(wsNormal);
    form->Show();
    form->BringToFront();
}

// --- TMvCustomTrayIcon ---

TMvCustomTrayIcon::TMvCustomTrayIcon(TComponent* owner)
    : TMvComponent(owner), FIcon(std::make_unique<TIcon>()), FBackend(CreateTrayBackend())
{
    // Assigning or editing the picture updates the tray without a further call.
    FIcon->OnChange = [this](TObject*) { UpdateSystemTray(); };
    FBackend->OnAction = [this](TTrayAction action) { HandleAction(action); };
    if (!ComponentState().Contains(csDesigning) && Application) {
        // Minimising the application with HideTaskBtn, by a call or through the window system, leaves
        // only the icon. Each icon has a hook of its own, so icons may go in any order.
        FApplicationHook = Application->HookMainWindow([this](TMessage& message) {
            if (message.Msg == WM_SIZE && message.WParam == SIZE_MINIMIZED && FHideTaskBtn)
                DoHideTaskBtn();
            // False lets the application go on handling the message; the hook merely watches.
            return false;
        });
    }
}

TMvCustomTrayIcon::~TMvCustomTrayIcon()
{
    // Takes the icon out of the tray while the backend still exists.
    SetVisible(false);
    FIcon->OnChange = nullptr;
    // The hook's callback uses this component and must not outlive it. Zero means none was
    // installed, as at design time.
    if (FApplicationHook != 0 && Application)
        Application->UnhookMainWindow(FApplicationHook);
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
}

void TMvCustomTrayIcon::SetIcon(TIcon* value)
{
    FIcon->Assign(value);   // the icon's change updates the tray
}

void TMvCustomTrayIcon::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    UpdateSystemTray();
}

void TMvCustomTrayIcon::SetHint(const AnsiString& value)
{
    if (value == FHint)
        return;
    FHint = value;
    UpdateHint();
}

void TMvCustomTrayIcon::SetShowHint(bool value)
{
    if (value == FShowHint)
        return;
    FShowHint = value;
    UpdateHint();
}

void TMvCustomTrayIcon::SetPopupMenu(TPopupMenu* value)
{
    if (value == FPopupMenu)
        return;
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = value;
    // The menu may be destroyed before this component; Notification then clears the pointer.
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void TMvCustomTrayIcon::Notification(TComponent* component, TOperation operation)
{
    TMvComponent::Notification(component, operation);
    if (operation == opRemove && component == FPopupMenu)
        FPopupMenu = nullptr;
}

// Derives the text shown in the tray from Hint and ShowHint. FHint keeps the full text, so
// switching the hint off and on loses nothing.
void TMvCustomTrayIcon::UpdateHint()
{
    FTip.clear();
    if (!FHint.empty() && FShowHint) {
        // At most 63 characters, never cutting a character in two.
        const WideString wide = AnsiToWide(FHint);
        WideString cut;
        int characters = 0;
        for (size_t i = 0; i < wide.size() && characters < 63; ++characters) {
            // A high surrogate and the unit after it form one character: 0xD83D & 0xFC00 is
            // 0xD800, so two units are taken and counted once. The size test keeps a lone
            // surrogate at the end from reading past the text.
            const bool pair = (wide[i] & 0xFC00) == 0xD800 && i + 1 < wide.size();
            cut += wide.substr(i, pair ? 2 : 1);
            i += pair ? 2 : 1;
        }
        FTip = WideToAnsi(cut);
    }
    UpdateSystemTray();
}

// Brings the tray in line with the fields, and the setters for visibility, hint and picture all
// end here. FAdded tells whether the icon has been handed to the backend, so Hide is called just
// after an earlier Show.
void TMvCustomTrayIcon::UpdateSystemTray()
{
    if (ComponentState().Contains(csDesigning))
        return;
    // Taking the icon out needs no picture: an icon emptied while in the tray still leaves it.
    if (!FVisible) {
        if (FAdded) {
            FBackend->Hide();
            FAdded = false;
        }
        FTrayStatus.clear();
        return;
    }
    // A visible icon without a picture waits; giving it one raises the icon's OnChange and comes
    // back here.
    if (FIcon->GetEmpty())
        return;
    if (!FBackend->Available()) {
        // The reason is kept as text instead of raised as an exception, so a form still loads on
        // such a desktop.
        FTrayStatus = "The desktop has no notification area: the icon cannot be shown.";
        return;
    }
    // Also called when the icon is already in the tray, to pass on a new picture or hint.
    FBackend->Show(*FIcon, AnsiToWide(FTip));
    FAdded = true;
    FTrayStatus.clear();
}

void TMvCustomTrayIcon::ShowMainForm()
{
    if (Application && Application->GetMainForm()) {
        TCustomForm* form = Application->GetMainForm();
        // Set before Show, so a form hidden while minimised does not come back minimised.
        form->SetWindowState(wsNormal);
        form->Show();
    }
}

void TMvCustomTrayIcon::HideMainForm()
{
    if (Application && Application->GetMainForm())
        Application->GetMainForm()->Hide();
}

void TMvCustomTrayIcon::DoHideTaskBtn()
{
    // The window goes only when the icon really is in the tray: otherwise the application could not be
    // reached any more.
    SetVisible(true);
    // FAdded is the test, not FVisible: without a picture or a notification area the icon can be
    // visible by its property and still not be in the tray.
    if (FAdded)
        HideMainForm();
}

// Turns one action of the tray into the usual run of mouse events: press, then click or menu, then
// release. A disabled icon ignores all actions but stays in the tray.
void TMvCustomTrayIcon::HandleAction(TTrayAction action)
{
    if (!FEnabled)
        return;
    TPoint p;
    // Read once, so press and release report the same point even if the pointer moved while the
    // menu was open.
    GetCursorPos(&p);
    // The modifier keys held at the moment the action is handled (the buttons come from the action).
    const TShiftState shift = GetShiftState() * TShiftState{ssShift, ssCtrl, ssAlt};
    switch (action) {
    case taLeftClick:
        MouseDown(mbLeft, shift + ssLeft, p.X, p.Y);
        // With LeftBtnPopup the menu takes the place of OnClick; the press and release events come
        // either way.
        if (FLeftBtnPopup) {
            ShowMenu();
        } else {
            Click();
        }
        MouseUp(mbLeft, shift + ssLeft, p.X, p.Y);
        break;
    case taContextMenu:
        MouseDown(mbRight, shift + ssRight, p.X, p.Y);
        ShowMenu();
        MouseUp(mbRight, shift + ssRight, p.X, p.Y);
        break;
    case taMiddleClick:
        MouseDown(mbMiddle, shift + ssMiddle, p.X, p.Y);
        MouseUp(mbMiddle, shift + ssMiddle, p.X, p.Y);
        break;
    case taDoubleClick:
        // A double click raises its own event alone, without press and release.
        DblClick();
        break;
    }
}

void TMvCustomTrayIcon::ShowMenu()
{
    if (!FPopupMenu)
        return;
    TPoint p;
    // Read again because the press handler may have taken time and the pointer moved; the menu
    // opens where it is now.
    GetCursorPos(&p);
    if (Application)
        Application->ProcessMessages();
    FPopupMenu->Popup(p.X, p.Y);
}

void TMvCustomTrayIcon::Click()
{
    if (OnClick)
        OnClick(this);
}

void TMvCustomTrayIcon::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TMvCustomTrayIcon::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TMvCustomTrayIcon::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

// --- the components in the component stream ---

namespace {
// These texts stand in stored forms, so renaming one would make existing forms unreadable; their
// order follows the enum values.
constexpr const char* KeyStateNames[] = {"ksNUM", "ksCAPS", "ksSCROLL"};
constexpr const char* OverwriteModeNames[] = {"omAlways", "omEvent"};
constexpr const char* FileAttributeNames[] = {"fatArchive", "fatReadonly", "fatHidden", "fatSystem", "fatDirectory"};
}  // namespace

void TMvStringList::DefineProperties(TFiler* filer)
{
    using T = TMvStringList;
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Strings("Strings", GetStrings());
    p.Bool("Sorted", &T::GetSorted, &T::SetSorted, false);
}

void TMvKeyStatus::DefineProperties(TFiler* filer)
{
    using T = TMvKeyStatus;
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // A form must load also where the desktop cannot set the lock keys: the stored keys are then kept
    // without touching the keyboard (a monitoring poll brings them in line with it).
    p.Set("Keys", &T::GetKeys,
          [](T* status, TMvKeyStateTypes keys) {
              try {
                  status->SetKeys(keys);
              } catch (const EMvException&) {
                  // Outside loading the caller gets the exception as usual.
                  if (!status->ComponentState().Contains(csLoading))
                      throw;
                  // Set directly, without OnChange. SetKeys raised before altering anything, so no
                  // key has been switched halfway.
                  status->FKeys = keys;
              }
          },
          KeyStateNames, 0);
    p.Bool("MonitorEvents", &T::GetMonitorEvents, &T::SetMonitorEvents, false);
}

void TMvRunOnce::DefineProperties(TFiler* filer)
{
    using T = TMvRunOnce;
    // Has these properties written whatever their value, so a stored form does not depend on the
    // component's initial settings.
    const TMvStored always = TMvStored::Always();
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Bool("RestorePrevInst", [](T* c) { return c->RestorePrevInst; }, [](T* c, bool v) { c->RestorePrevInst = v; }, always);
    p.Bool("Terminate", [](T* c) { return c->Terminate; }, [](T* c, bool v) { c->Terminate = v; }, always);
    p.Str("MessageText", [](T* c) { return c->MessageText; }, [](T* c, const AnsiString& v) { c->MessageText = v; },
          always);
    p.Bool("ShowMessage", [](T* c) { return c->ShowMessage; }, [](T* c, bool v) { c->ShowMessage = v; }, always);
}

void TMvTrayIcon::DefineProperties(TFiler* filer)
{
    using T = TMvTrayIcon;
    TMvCustomTrayIcon::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // The order of the tray properties is not critical: UpdateSystemTray waits for a picture, and
    // UpdateHint runs again for both Hint and ShowHint.
    p.Icon("Icon", &T::GetIcon, &T::SetIcon);
    p.Bool("Visible", &T::GetVisible, &T::SetVisible, false);
    p.Bool("Enabled", &T::GetEnabled, &T::SetEnabled, true);
    p.Str("Hint", &T::GetHint, &T::SetHint);
    p.Bool("ShowHint", &T::GetShowHint, &T::SetShowHint, false);
    p.Ref("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu);
    p.Bool("HideTaskBtn", &T::GetHideTaskBtn, &T::SetHideTaskBtn, false);
    p.Bool("LeftBtnPopup", &T::GetLeftBtnPopup, &T::SetLeftBtnPopup, false);
}

void TMvCopyFile::DefineProperties(TFiler* filer)
{
    using T = TMvCopyFile;
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    p.Str("DestFile", [](T* c) { return c->DestFile; }, [](T* c, const AnsiString& v) { c->DestFile = v; });
    p.Str("SourceFile", [](T* c) { return c->SourceFile; }, [](T* c, const AnsiString& v) { c->SourceFile = v; });
    // Stored as given, even outside the usable range; Execute limits it when a copy starts.
    p.Int("BufferSize", [](T* c) { return c->BufferSize; }, [](T* c, TMvMaxInt v) { c->BufferSize = v; }, 1024);
    p.Enum("Overwrite", [](T* c) { return c->Overwrite; }, [](T* c, TMvOverwriteMode v) { c->Overwrite = v; },
           OverwriteModeNames, omAlways);
    p.Bool("CopyDateTime", [](T* c) { return c->CopyDateTime; }, [](T* c, bool v) { c->CopyDateTime = v; },
           TMvStored::Always());
}

void TMvDirScan::DefineProperties(TFiler* filer)
{
    using T = TMvDirScan;
    TMvComponent::DefineProperties(filer);
    TMvPublished<T> p(filer, this);
    // Both texts are written also when empty: an empty path is the current folder and must not come back
    // as the fresh scanner's root.
    p.Str("Mask", [](T* c) { return c->Mask; }, [](T* c, const AnsiString& v) { c->Mask = v; }, TMvStored::Always());
    p.Str("Path", [](T* c) { return c->Path; }, [](T* c, const AnsiString& v) { c->Path = v; }, TMvStored::Always());
    p.Bool("Recursive", [](T* c) { return c->Recursive; }, [](T* c, bool v) { c->Recursive = v; }, true);
    p.Set("Attributes", [](T* c) { return c->Attributes; }, [](T* c, TFileAttributes v) { c->Attributes = v; },
          FileAttributeNames, TFileAttributes{fatArchive, fatReadonly}.Bits());
}
