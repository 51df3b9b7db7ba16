// Non-visual components of the Mv library: a shared store of bitmaps the bitmap controls take their
// pictures from (and are told when it changes), a string list as a component with change events, a
// file copier and a folder scanner that keep the application responsive while they work.
#pragma once

#include "controls/instruments/Mvclasses.h"
#include "controls/instruments/Mvcontrols.h"
#include "framework/controls/DesktopServices.h"
#include "framework/controls/Menus.h"
#include "framework/core/SysUtils.h"
#include "framework/system/SingleInstance.h"

#include <functional>
#include <memory>
#include <vector>

class TMvBitmapList : public TMvSharedComponent {
public:
    explicit TMvBitmapList(TComponent* owner);
    ~TMvBitmapList() override;

    TMvBitmaps* GetBitmaps() const { return FBitmaps.get(); }
    void SetBitmaps(TMvBitmaps* value) { FBitmaps->Assign(value); }
    // The list's own bitmap at index (not a copy); none outside the list.
    TBitmap* GetBitmap(int index) const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();
    // The published Bitmaps in the component stream: its list as the property "Bitmaps.Bitmaps".
    void DefineProperties(TFiler* filer) override;

private:
    void BitmapsChanged(TObject* sender);

    std::unique_ptr<TMvBitmaps> FBitmaps;
};

class TMvStringList : public TMvComponent {
public:
    explicit TMvStringList(TComponent* owner);
    ~TMvStringList() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    TStrings* GetStrings() const { return FStrings.get(); }
    void SetStrings(TStrings* value) { FStrings->Assign(value); }
    bool GetSorted() const { return FStrings->GetSorted(); }
    void SetSorted(bool value) { FStrings->SetSorted(value); }
    int GetCount() const { return FStrings->GetCount(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Change();
    virtual void Changing();

private:
    std::unique_ptr<TStringList> FStrings;
};

// --- lock keys ---

enum TMvKeyStateType : Byte { ksNUM, ksCAPS, ksSCROLL };
using TMvKeyStateTypes = TSet<TMvKeyStateType>;

class TMvTimer;

// Reads and sets Num Lock, Caps Lock and Scroll Lock, and reports their changes while MonitorEvents is
// on (polled every 100 ms). A key the desktop cannot set is reported with EMvException before anything
// changes.
class TMvKeyStatus : public TMvComponent {
public:
    explicit TMvKeyStatus(TComponent* owner);
    ~TMvKeyStatus() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    TMvKeyStateTypes GetKeys() const { return FKeys; }
    void SetKeys(TMvKeyStateTypes value);
    bool GetMonitorEvents() const { return FMonitorEvents; }
    void SetMonitorEvents(bool value);
    // Sets one lock key (VK_NUMLOCK, VK_CAPITAL or VK_SCROLL): on turns it on when it is off, off turns it
    // off. False when the desktop cannot set that key.
    bool ChangeState(Word vk, bool on);
    // The keys that are on now (a key that cannot be read counts as off).
    TMvKeyStateTypes ReadKeys() const;
    // One poll: Keys follows the keyboard and OnChange fires when it changed.
    void Timer();
    bool GetAvailable() const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    std::unique_ptr<TLockKeysBackend> FBackend;
    std::unique_ptr<TMvTimer> FTimer;
    TMvKeyStateTypes FKeys;
    bool FMonitorEvents = false;
};

// --- single instance ---

// Keeps a second copy of the application from running: at Loaded (after the form read it) it claims the
// application's title; when another copy holds it, OnExists fires, the other copy is asked to come
// forward, and the application ends (optionally after a message). Only "held by another copy" counts:
// any other failure lets this copy run.
class TMvRunOnce : public TMvComponent {
public:
    explicit TMvRunOnce(TComponent* owner);
    ~TMvRunOnce() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
    void Loaded() override;

    bool RestorePrevInst = true;
    bool Terminate = true;
    AnsiString MessageText;
    bool ShowMessage = false;
    TNotifyEvent OnExists;

    // What the claim came to (icFailed also when Loaded has not run).
    TInstanceClaim GetClaim() const { return FClaim; }
    const AnsiString& GetErrorText() const { return FInstance.GetErrorText(); }

private:
    void BringForward();

    TSingleInstance FInstance;
    TInstanceClaim FClaim = icFailed;
};

// --- notification-area icon ---

class TMvCustomTrayIcon : public TMvComponent {
public:
    explicit TMvCustomTrayIcon(TComponent* owner);
    ~TMvCustomTrayIcon() override;

    TIcon* GetIcon() const { return FIcon.get(); }
    void SetIcon(TIcon* value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }
    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& value);
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* value);
    bool GetHideTaskBtn() const { return FHideTaskBtn; }
    void SetHideTaskBtn(bool value) { FHideTaskBtn = value; }
    bool GetLeftBtnPopup() const { return FLeftBtnPopup; }
    void SetLeftBtnPopup(bool value) { FLeftBtnPopup = value; }

    // The icon is in the notification area now.
    bool GetInTray() const { return FAdded; }
    // Why the icon is not shown when it should be ("" when it is, or nothing asked for it).
    const AnsiString& GetTrayStatus() const { return FTrayStatus; }
    // The tip as the notification area gets it: at most 63 characters, cut on a character boundary.
    const AnsiString& GetTip() const { return FTip; }

    void ShowMainForm();
    void HideMainForm();
    // What the notification area reports of the user's action.
    void HandleAction(TTrayAction action);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void UpdateSystemTray();
    void UpdateHint();
    void ShowMenu();

private:
    void DoHideTaskBtn();

    std::unique_ptr<TIcon> FIcon;
    std::unique_ptr<TTrayBackend> FBackend;
    bool FVisible = false;
    bool FEnabled = true;
    AnsiString FHint;
    bool FShowHint = false;
    TPopupMenu* FPopupMenu = nullptr;
    bool FHideTaskBtn = false;
    bool FLeftBtnPopup = false;
    bool FAdded = false;
    AnsiString FTip;
    AnsiString FTrayStatus;
    int FApplicationHook = 0;   // the key of the hook on the application's window, 0 when none
};

class TMvTrayIcon : public TMvCustomTrayIcon {
public:
    using TMvCustomTrayIcon::TMvCustomTrayIcon;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;
};

// --- file copier and folder scanner ---

enum TMvOverwriteMode : Byte { omAlways, omEvent };
using TMvOverwriteEvent = std::function<void(TObject* sender, bool& overwrite)>;
// Sizes and counts are 64-bit: a file over 2 GiB is reported and counted right.
using TMvOpenEvent = std::function<void(TObject* sender, Int64 size, TDateTime date, TDateTime time)>;
using TMvProgressEvent = std::function<void(TObject* sender, Int64 bytesCopied, bool& cancel)>;

// Copies one file in blocks, letting the message loop run between them; optionally asks before it
// overwrites, reports progress (with a way to stop) and gives the copy the source's time stamp.
class TMvCopyFile : public TMvComponent {
public:
    // The largest block a copy reads at once (64 MiB), whatever BufferSize is.
    static constexpr Int64 MaxCopyBlock = Int64(64) << 20;

    explicit TMvCopyFile(TComponent* owner);
    ~TMvCopyFile() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    AnsiString DestFile;
    AnsiString SourceFile;
    TMvMaxInt BufferSize = 1024;
    TMvOverwriteMode Overwrite = omAlways;
    bool CopyDateTime = true;

    // Copies SourceFile to DestFile. A source that is the destination itself is refused with
    // EFCreateError before anything is opened for writing; AfterCopy fires in every case.
    void Execute();
    // A running copy ends after its current block.
    void Terminate() { FStop = true; }
    bool CheckExists();
    bool CheckOverwrite();

    TMvOverwriteEvent BeforeOverwrite;
    TMvOpenEvent BeforeOpen;
    TMvProgressEvent OnProgress;
    TNotifyEvent AfterCopy;

protected:
    // The stream the copy reads: SourceFile, opened for reading (EFOpenError when it cannot be).
    virtual std::unique_ptr<TStream> OpenSource();

private:
    bool FStop = false;
    // Cleared by the destructor: a copy whose component was freed by one of its own handlers stops at once.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

enum TFileAttribute : Byte { fatArchive, fatReadonly, fatHidden, fatSystem, fatDirectory };
using TFileAttributes = TSet<TFileAttribute>;
using TMvLocateEvent = std::function<void(TObject* sender, const AnsiString& path, const TSearchRec& searchRec,
                                          bool& cancel)>;
using TMvPathChange = std::function<void(TObject* sender, const AnsiString& path)>;

// Walks a folder (optionally its sub-folders, depth first) and reports every entry that matches the
// mask and attributes, and every folder it enters. Folders reached again through links are not
// entered twice, so a link loop ends.
class TMvDirScan : public TMvComponent {
public:
    explicit TMvDirScan(TComponent* owner);
    ~TMvDirScan() override;
    // The published properties in the component stream.
    void DefineProperties(TFiler* filer) override;

    AnsiString Mask = "*.*";
    AnsiString Path = "/";
    bool Recursive = true;
    TFileAttributes Attributes{fatArchive, fatReadonly};

    // Scans; a cancelled scan ends with EAbort and OnNotify does not fire.
    void Execute();
    void Cancel() { FCancel = true; }
    bool AbortScan() const;
    bool GetScanning() const { return FScanning; }

    TMvLocateEvent OnLocate;
    TNotifyEvent OnNotify;
    TMvPathChange OnPathChange;

private:
    void Scan(const AnsiString& folder, const AnsiString& mask, bool recurse, std::vector<TFileIdentity>& visited);
    void CheckAbort(const std::shared_ptr<bool>& alive) const;

    int FAttrMask = 0;
    bool FCancel = false;
    bool FScanning = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Links a bitmap control to a bitmap list: the control hears of every change of the list's bitmaps and
// forgets a list that is freed. Each control keeps one and forwards its Notification.
class TMvBitmapListLink {
public:
    TMvBitmapListLink(TComponent* client, TNotifyEvent changed);
    ~TMvBitmapListLink();
    TMvBitmapList* GetList() const { return FList; }
    // Unlinks from the old list (if any) and links into value (which may be none).
    void SetList(TMvBitmapList* value);
    // The list's bitmap at index; none without a list or outside it.
    TBitmap* GetBitmap(int index) const { return FList ? FList->GetBitmap(index) : nullptr; }
    // Call from the client's Notification: a list being freed is forgotten. True when it was ours.
    bool Removed(TComponent* component, TOperation operation);

private:
    TComponent* FClient;
    TMvChangeLink FLink;
    TMvBitmapList* FList = nullptr;
};
