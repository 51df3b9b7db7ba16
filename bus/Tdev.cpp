// The device frame's conversation with its controller: identify it, read its whole table, then keep
// the cyclic rows current; writes are retried until the controller accepts or refuses them, and the
// status word carries the controller's re-read request and the frame's keyboard lock.

#include "bus/Tdev.h"
#include "bus/TdevConfig.h"

#include "bus/BusTexts.h"
#include "bus/Outdioda.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdExtCtrls.h"
#include "framework/core/TextCodec.h"
#include "framework/controls/StdCtrls.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

using namespace BusChar;

namespace {

// The frames alive now, for the worker's call that hands them their answers: kept sorted, so they are
// handed their answers in one fixed order; a vector, as the call runs for every answer of the bus.
std::vector<TBelvoDevice*> LiveFrames;

bool IsLiveFrame(TBelvoDevice* frame) { return std::binary_search(LiveFrames.begin(), LiveFrames.end(), frame); }

ParameterDef BaseParameters[3] = {
    {0, "II", 0, 0, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, 0, &StrDeviceType, nullptr},
    {0, "SW", 0, 5, 0, 0, 0, 0, {' ', ' ', ' ', ' '}, 0, &StrDeviceStatus, nullptr},
    {0, "VO", 0, 0, 1, 0, 0, 0, {'V', 'E', 'r', ' '}, 0, &StrSoftwareVersion, nullptr},
};

// Takes the frame's requests back from the bus: queued reads are removed, answers already filed are
// thrown away, and requests the worker holds right now have their answers dropped when they come.
// Writes still queued go out (the user asked for them) but nobody waits for their answers.
void ForgetRequests(const std::deque<TPendingEntry>& reads, const std::deque<TPendingEntry>& writes)
{
    std::set<UInt64> readTickets;
    std::set<UInt64> writeTickets;
    for (const TPendingEntry& entry : reads)
        readTickets.insert(entry.Ticket);
    for (const TPendingEntry& entry : writes) {
        // A write waiting for its repeat is not on the bus at all.
        if (entry.Ticket != 0)
            writeTickets.insert(entry.Ticket);
    }
    std::set<UInt64> unseen = readTickets;
    unseen.insert(writeTickets.begin(), writeTickets.end());

    {
        TBusWriteLock queueLock(QueueLock);
        for (auto it = RequestQueue.begin(); it != RequestQueue.end();) {
            if (readTickets.count(it->Ticket)) {
                unseen.erase(it->Ticket);
                it = RequestQueue.erase(it);
                continue;
            }
            if (writeTickets.count(it->Ticket)) {
                unseen.erase(it->Ticket);
                it->WantsAnswer = false;
            }
            ++it;
        }
    }
    // What is neither queued any more nor filed is in the worker's hands, or was filed since the queue
    // was looked at. The worker files under MailboxLock, so looking in the mailbox and marking the
    // rest abandoned under one hold of it leaves no gap for an answer to slip through.
    TBusWriteLock mailboxLock(MailboxLock);
    for (UInt64 ticket : std::set<UInt64>(unseen)) {
        if (ResponseMailbox.erase(ticket))
            unseen.erase(ticket);
    }
    AbandonedTickets.insert(unseen.begin(), unseen.end());
}

} // namespace

TBelvoDevice::TBelvoDevice(TComponent* owner, Byte groupDigit, Byte unitDigit, int rowCount)
    : TFrame(owner),
      FRawValues(static_cast<std::size_t>(rowCount)),
      FValues(static_cast<std::size_t>(rowCount), 0.0f),
      FRowMissing(static_cast<std::size_t>(rowCount), false),
      FRowCurrent(static_cast<std::size_t>(rowCount), false),
      FRowFailures(static_cast<std::size_t>(rowCount), 0),
      FRowStatus(static_cast<std::size_t>(rowCount), 0)
{
    if (DeviceCount == 0) {
        QueueLock = new TMultiReadExclusiveWriteSynchronizer;
        MailboxLock = new TMultiReadExclusiveWriteSynchronizer;
        SetAnswerDelivery(&DeliverAnswers);
    }
    ++DeviceCount;
    LiveFrames.insert(std::lower_bound(LiveFrames.begin(), LiveFrames.end(), this), this);
    // A constructor that fails halfway leaves no trace: the count, the worker and the locks go as the
    // destructor would take them, which does not run for a frame that was never whole.
    try {
        if (groupDigit <= 9)
            FGroupDigit = groupDigit;
        if (unitDigit <= 9)
            FUnitDigit = unitDigit;
        if (!CommThread) {
            CommThread = new Comm(false);
            CommThread->SetFreeOnTerminate(false);
        }
        FAddressCaption = "adr:" + IntToStr(groupDigit) + IntToStr(unitDigit);
        CreateForm();
        FTrafficLamp = new TOutDioda(Panel1, 8, clLime, clGreen);
        FTrafficLamp->SetParent(Panel1);
        FTrafficLamp->SetTop(56);
        FTrafficLamp->SetLeft(56);
        FTrafficLamp->SetVisible(true);
        FState = dsIdentify;
        QueueRead(0, true);
    } catch (...) {
        ForgetPending(true);
        Unregister();
        throw;
    }
}

void TBelvoDevice::Unregister()
{
    if (IsLiveFrame(this))
        LiveFrames.erase(std::lower_bound(LiveFrames.begin(), LiveFrames.end(), this));
    --DeviceCount;
    if (DeviceCount == 0) {
        if (CommThread) {
            CommThread->Terminate();
            CommThread->WaitFor();
            delete CommThread;
            CommThread = nullptr;
        }
        WithdrawAnswerCalls();
        delete QueueLock;
        delete MailboxLock;
        QueueLock = nullptr;
        MailboxLock = nullptr;
    }
}

void TBelvoDevice::CreateForm()
{
    SetBounds(0, 0, 236, 236);
    GetFont()->SetName("Tahoma");
    GetFont()->SetSize(8);
    GetFont()->SetStyle(TFontStyles{fsBold});
    SetDragMode(dmAutomatic);

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelInner(bvLowered);
    Panel1->SetBevelWidth(4);

    Image1 = new TImage(this);
    Image1->SetParent(Panel1);
    Image1->SetAlign(alClient);

    GreskaLb = new TLabel(this);
    GreskaLb->SetParent(Panel1);
    GreskaLb->SetBounds(16, 8, 113, 13);
    AddressLb = new TLabel(this);
    AddressLb->SetParent(Panel1);
    AddressLb->SetAlignment(taRightJustify);
    AddressLb->SetBounds(Panel1->GetClientWidth() - 60, 8, 48, 13);
    AddressLb->SetAnchors(TAnchors{akTop, akRight});

    Panel2 = new TPanel(this);
    Panel2->SetParent(Panel1);
    Panel2->SetBounds(8, 152, 220, 76);
    Panel2->SetAnchors(TAnchors{akLeft, akBottom});
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetVisible(false);
    ImeParametra = new TLabel(this);
    ImeParametra->SetParent(Panel2);
    ImeParametra->SetBounds(8, 4, 100, 13);
    VrednostCombo = new TComboBox(this);
    VrednostCombo->SetParent(Panel2);
    VrednostCombo->SetStyle(csDropDownList);
    VrednostCombo->SetBounds(8, 19, 201, 21);
    VrednostCombo->OnChange = [this](TObject* sender) { VrednostComboChange(sender); };
    VrednostEdit = new TEdit(this);
    VrednostEdit->SetParent(Panel2);
    VrednostEdit->SetBounds(8, 19, 185, 21);
    VrednostEdit->SetReadOnly(true);
    VrednostEdit->SetMaxLength(5);
    VrednostEdit->SetColor(clWhite);
    VrednostEdit->SetText("0");
    VrednostEdit->SetVisible(false);
    VrednostParametra = new TUpDown(this);
    VrednostParametra->SetParent(Panel2);
    VrednostParametra->SetBounds(193, 19, 16, 21);
    VrednostParametra->SetWrap(false);
    VrednostParametra->SetCursor(crVSplit);
    VrednostParametra->SetVisible(false);
    VrednostParametra->OnClick = [this](TObject* sender, TUDBtnType) {
        bool allow = true;
        VrednostParametraChangingEx(sender, allow, static_cast<SmallInt>(VrednostParametra->GetPosition()));
    };
    VrednostParametra->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        VrednostParametraMouseDown(sender, button, shift, x, y);
    };
    VrednostParametra->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
        VrednostParametraMouseMove(sender, shift, x, y);
    };
    VrednostParametra->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        VrednostParametraMouseUp(sender, button, shift, x, y);
    };
    CheckBoxGrupi = new TCheckBox(this);
    CheckBoxGrupi->SetParent(Panel2);
    CheckBoxGrupi->SetBounds(4, 43, 80, 17);
    CheckBoxGrupi->SetCaption("group");
    CheckBoxMrezi = new TCheckBox(this);
    CheckBoxMrezi->SetParent(Panel2);
    CheckBoxMrezi->SetBounds(4, 60, 80, 17);
    CheckBoxMrezi->SetCaption("network");
    PostaviBtn = new TButton(this);
    PostaviBtn->SetParent(Panel2);
    PostaviBtn->SetBounds(96, 48, 51, 24);
    PostaviBtn->SetCaption("Set");
    PostaviBtn->OnClick = [this](TObject* sender) { PostaviBtnClick(sender); };
    CancelBtn = new TButton(this);
    CancelBtn->SetParent(Panel2);
    CancelBtn->SetBounds(152, 48, 57, 24);
    CancelBtn->SetCaption("Cancel");
    CancelBtn->OnClick = [this](TObject* sender) { CancelBtnClick(sender); };

    // A name typed without an extension gets the one the dialogs propose, so the file saved is the
    // file found again (an extension with a wildcard in it would make a name no dialog lists).
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetFilter("*.txt");
    OpenDialog1->SetDefaultExt("cfg");
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetFilter("*.txt");
    SaveDialog1->SetDefaultExt("cfg");

    PopupMenu = new TPopupMenu(this);
    PopupMenu->OnPopup = [this](TObject* sender) { PopupMenuPopup(sender); };
    auto item = [this](TMenuItem* parent, const AnsiString& caption) {
        TMenuItem* made = new TMenuItem(this);
        made->SetCaption(caption);
        parent->Add(made);
        return made;
    };
    Konfiguracija = item(PopupMenu->GetItems(), "&Configuration");
    Konfiguracija->SetEnabled(false);
    Zapamti1 = item(Konfiguracija, "Write to file");
    Zapamti1->OnClick = [this](TObject* sender) { Zapamti1Click(sender); };
    Ucitaj1 = item(Konfiguracija, "Read from file");
    Ucitaj1->OnClick = [this](TObject* sender) { Ucitaj1Click(sender); };
    PosebneFunkcije = item(PopupMenu->GetItems(), "Special functions");
    PosebneFunkcije->SetEnabled(false);
    ZakljucanaTastatura = item(PosebneFunkcije, "Lock keyboard");
    ZakljucanaTastatura->OnClick = [this](TObject* sender) { ZakljucanaTastaturaClick(sender); };
    PrmTable = item(PopupMenu->GetItems(), "&Parameter table");
    PrmTable->SetEnabled(false);
    PrmTable->SetHint("Prikazuje listu parametara");
    PrmProces = item(PrmTable, "Measured values and status");
    PrmProces->SetTag(5);
    SetPopupMenu(PopupMenu);
    ShowLabels();
}

void TBelvoDevice::PopupMenuPopup(TObject* /*sender*/)
{
    Konfiguracija->SetCaption(UiText(StrMenuConf));
    Zapamti1->SetCaption(UiText(StrMenuWriteTFile));
    Ucitaj1->SetCaption(UiText(StrMenuReadFFile));
    PosebneFunkcije->SetCaption(UiText(StrMenuSpecFunc));
    ZakljucanaTastatura->SetCaption(UiText(StrMenuLockKeyb));
    PrmTable->SetCaption(UiText(StrMenuParTab));
    if (PrmProces)
        PrmProces->SetCaption(UiText(StrMenuMeasStat));
    bool online = FState == dsOnline;
    PrmTable->SetEnabled(online);
    Konfiguracija->SetEnabled(online);
    PosebneFunkcije->SetEnabled(online);
    if (online)
        UpdateMenus();
}

void TBelvoDevice::BuildParameterMenu(int groupCount, TNotifyEvent resetAlarmClick)
{
    PrmTable->OnClick = [this](TObject* sender) { PrmTableClick(sender); };
    PrmTable->Clear();
    PrmProces = nullptr;
    FResetAlarmItem = new TMenuItem(this);
    FResetAlarmItem->OnClick = std::move(resetAlarmClick);
    PosebneFunkcije->Add(FResetAlarmItem);
    for (int i = 0; i < groupCount; ++i) {
        TMenuItem* group = new TMenuItem(this);
        PrmTable->Add(group);
        FGroupItems.push_back(group);
    }
    for (int r = 0; r < ParameterCount(); ++r) {
        const ParameterDef* def = Parameter(r);
        TMenuItem* row = new TMenuItem(this);
        row->SetTag(r);
        row->SetEnabled(def->Writable == 1);
        row->OnClick = [this](TObject* sender) { ParameterItemClick(sender); };
        // A group number beyond the menu would have no item to go in.
        int group = def->MenuGroup >= 0 && def->MenuGroup < groupCount ? def->MenuGroup : 0;
        FGroupItems[static_cast<std::size_t>(group)]->Add(row);
    }
    PrmTable->SetEnabled(false);
}

AnsiString PanelPictureFolder;

void TBelvoDevice::LoadPicture(const AnsiString& fileName)
{
    static std::set<AnsiString> reported;
    AnsiString folder = PanelPictureFolder.empty() ? ExtractFilePath(Application->GetExeName())
                                                   : IncludeTrailingPathDelimiter(PanelPictureFolder);
    AnsiString path = folder + fileName;
    if (!FileExists(path)) {
        TSearchRec entry;
        if (FindFirst(folder + "*", faAnyFile & ~faDirectory, entry) == 0) {
            do {
                if (SameText(entry.Name, fileName)) {
                    path = folder + entry.Name;
                    break;
                }
            } while (FindNext(entry) == 0);
        }
        FindClose(entry);
    }
    try {
        Image1->GetPicture()->LoadFromFile(path);
    } catch (const Exception& e) {
        if (reported.insert(LowerCase(fileName)).second)
            ShowBusMessage(Utf8ToWide(e.Message()), bdkWarning, bdbOk);
    }
}

void TBelvoDevice::CaptionGroupItems(std::initializer_list<const WideString*> captions)
{
    std::size_t i = 0;
    for (const WideString* caption : captions) {
        if (i >= FGroupItems.size())
            break;
        FGroupItems[i++]->SetCaption(caption ? UiText(*caption) : AnsiString("-"));
    }
}

void TBelvoDevice::ShowMenuState()
{
    Konfiguracija->SetEnabled(FMenusEnabled);
    PosebneFunkcije->SetEnabled(FMenusEnabled);
    if (FResetAlarmItem)
        FResetAlarmItem->SetEnabled(FMenusEnabled);
    ZakljucanaTastatura->SetChecked(FKeyboardLockChecked);
}

void TBelvoDevice::PrmTableClick(TObject* /*sender*/)
{
    for (TMenuItem* group : FGroupItems) {
        for (int i = 0; i < group->GetCount(); ++i) {
            TMenuItem* item = group->Items(i);
            AnsiString caption = UiText(ParameterItemCaption(item->GetTag()));
            if (item->GetCaption() != caption)
                item->SetCaption(caption);
        }
    }
}

void TBelvoDevice::ParameterItemClick(TObject* sender)
{
    TMenuItem* item = dynamic_cast<TMenuItem*>(sender);
    if (!item)
        return;
    int row = item->GetTag();
    if (row < 0 || row >= ParameterCount())
        return;
    FSelectedParameter = row;
    FEditValue = FValues[static_cast<std::size_t>(row)];
    if (Parameter(row)->Writable != 1) {
        ShowBusMessage(FormatText(StrParameterError, {CaptionOf(row)}), bdkError, bdbOk);
        return;
    }
    OpenEditPanel(row);
}

void TBelvoDevice::ZakljucanaTastaturaClick(TObject* /*sender*/)
{
    bool checked = ZakljucanaTastatura->GetChecked();
    ZakljucanaTastatura->SetChecked(!checked);
    FKeyboardLockChecked = !checked;
    ToggleKeyboardLock(checked);
}

void TBelvoDevice::ShowLabels()
{
    if (FShownLabels && FShownLabels->ErrorCaption == FErrorCaption && FShownLabels->ErrorVisible == FErrorVisible &&
        FShownLabels->AddressCaption == FAddressCaption && FShownLabels->TrafficLampOn == FTrafficLampOn)
        return;
    FShownLabels = TShownLabels{FErrorCaption, FErrorVisible, FAddressCaption, FTrafficLampOn};
    GreskaLb->SetCaption(FErrorCaption);
    GreskaLb->SetVisible(FErrorVisible);
    AddressLb->SetCaption(FAddressCaption);
    if (FTrafficLamp) {
        if (FTrafficLampOn)
            FTrafficLamp->LampOn();
        else
            FTrafficLamp->LampOff();
    }
}

void TBelvoDevice::OpenEditPanel(int row)
{
    const ParameterDef* def = Parameter(row);
    FSelectedParameter = row;
    FEditValue = FValues[static_cast<std::size_t>(row)];
    if (def->Options) {
        VrednostCombo->GetItems()->Clear();
        int last = TruncValue(def->Max);
        for (int i = 0; i <= last; ++i)
            VrednostCombo->GetItems()->Add(def->Options[i]);
        int option = TruncValue(FEditValue);
        VrednostCombo->SetItemIndex(option >= 0 && option <= last ? option : -1);
        VrednostCombo->SetVisible(true);
        VrednostEdit->SetVisible(false);
        VrednostParametra->SetVisible(false);
    } else {
        FEditDecimals = def->Decimals;
        // The up-down runs one count beyond the row's limits on each side (16-bit, as the tables keep).
        int lowest = std::clamp(TruncValue(def->Min) - 1, -32768, 32767);
        int highest = std::clamp(TruncValue(def->Max) + 1, -32768, 32767);
        int position = std::clamp(TruncValue(static_cast<float>(FEditValue * std::pow(10.0, FEditDecimals))), -32768, 32767);
        VrednostParametra->SetMin(lowest);
        VrednostParametra->SetMax(highest);
        VrednostParametra->SetPosition(position);
        // The edit shows the value at once, whatever position the dial had before, and that shown
        // value is the one Set sends: a value finer than the row shows, or beyond its limits, stands on
        // the nearest count the dial can take, not on a figure the operator never saw.
        DialEditValue(static_cast<SmallInt>(position), static_cast<SmallInt>(lowest), static_cast<SmallInt>(highest));
        VrednostEdit->SetText(FEditText);
        VrednostCombo->SetVisible(false);
        VrednostEdit->SetVisible(true);
        VrednostParametra->SetVisible(true);
    }
    ImeParametra->SetCaption(UiText(CaptionOf(row)));
    if (!Panel2->GetVisible()) {
        // The panel's own words follow the language active when it opens.
        PostaviBtn->SetCaption(UiText(StrSetButton));
        CancelBtn->SetCaption(UiText(StrCancelButton));
        CheckBoxGrupi->SetCaption(UiText(StrGroup));
        CheckBoxMrezi->SetCaption(UiText(StrMreza));
        Panel2->SetVisible(true);
        SetHeight(GetHeight() + Panel2->GetHeight());
    }
}

void TBelvoDevice::CloseEditPanel()
{
    if (!Panel2->GetVisible())
        return;
    Panel2->SetVisible(false);
    SetHeight(GetHeight() - Panel2->GetHeight());
}

void TBelvoDevice::VrednostComboChange(TObject* /*sender*/)
{
    FEditValue = static_cast<float>(VrednostCombo->GetItemIndex());
}

void TBelvoDevice::VrednostParametraChangingEx(TObject* /*sender*/, bool& allowChange, SmallInt newValue)
{
    DialEditValue(newValue, static_cast<SmallInt>(VrednostParametra->GetMin()),
                  static_cast<SmallInt>(VrednostParametra->GetMax()));
    VrednostEdit->SetText(FEditText);
    allowChange = true;
}

void TBelvoDevice::VrednostParametraMouseDown(TObject* /*sender*/, TMouseButton, TShiftState, int, int y)
{
    BeginDrag(y);
}

void TBelvoDevice::VrednostParametraMouseMove(TObject* sender, TShiftState, int, int y)
{
    if (!FDragging)
        return;
    TPoint cursor;
    GetCursorPos(&cursor);
    int newCursorY = -1;
    int delta = DragTo(y, cursor.Y, Screen->GetHeight(), newCursorY);
    int position = std::clamp(VrednostParametra->GetPosition() + delta, -32768, 32767);
    VrednostParametra->SetPosition(position);
    bool allow = true;
    VrednostParametraChangingEx(sender, allow, static_cast<SmallInt>(position));
    if (newCursorY >= 0)
        SetCursorPos(cursor.X, newCursorY);
}

void TBelvoDevice::VrednostParametraMouseUp(TObject* /*sender*/, TMouseButton, TShiftState, int, int)
{
    EndDrag();
}

void TBelvoDevice::PostaviBtnClick(TObject* /*sender*/)
{
    SendEditedValue(CheckBoxGrupi->GetChecked(), CheckBoxMrezi->GetChecked());
    CloseEditPanel();
}

void TBelvoDevice::CancelBtnClick(TObject* /*sender*/)
{
    CloseEditPanel();
}

TBelvoDevice::~TBelvoDevice()
{
    *FAlive = false;
    if (FNextCycleTimer != 0)
        RemoveTimer(FNextCycleTimer);
    ForgetPending(true);
    Unregister();
}

int TBelvoDevice::ParameterCount() const
{
    return 3;
}

const ParameterDef* TBelvoDevice::Parameter(int i) const
{
    return &BaseParameters[i];
}

WideString TBelvoDevice::CaptionOf(int row) const
{
    const ParameterDef* def = Parameter(row);
    return def->Caption ? *def->Caption : WideString();
}

void TBelvoDevice::QueueRead(int row, bool atFront)
{
    AnsiString request = BuildReadRequest(*this, row);
    TPendingEntry entry;
    entry.Request = request;
    entry.Tag = row;
    entry.Ticket = QueueRequest(request, atFront);
    FPendingReads.push_back(std::move(entry));
}

void TBelvoDevice::QueueWrite(WriteMode mode, const AnsiString& mnemonic, const AnsiString& value, int tag,
                              bool reportAck, bool reportNak)
{
    AnsiString request = BuildWriteRequest(*this, mode, mnemonic, value);
    TPendingEntry entry;
    entry.Request = request;
    entry.Tag = tag;
    entry.ReportAck = reportAck;
    entry.ReportNak = reportNak;
    entry.Group = mode != wmDevice;
    if (tag >= 0 && tag < ParameterCount()) {
        const ParameterDef* def = Parameter(tag);
        entry.StoresValue = !def->Cyclic && mnemonic == def->Mnemonic;
        entry.Value = value;
    }
    entry.Ticket = QueueRequest(request, true);
    FPendingWrites.push_back(std::move(entry));
}

void TBelvoDevice::StartFullRead()
{
    FRowMissing.assign(FRowMissing.size(), true);
    FRowFailures.assign(FRowFailures.size(), 0);
}

bool TBelvoDevice::RowGivenUp(int row) const
{
    std::size_t r = static_cast<std::size_t>(row);
    return FRowMissing[r] && !Parameter(row)->Cyclic && FRowFailures[r] >= ReadAttemptLimit;
}

void SchedulePollCycle(TBelvoDevice& frame)
{
    // Rows a full read went on without are asked again now and then, so a controller that got over
    // its fault has them read.
    bool retryGivenUp = frame.FCycleCount++ % GivenUpRetryCycles == GivenUpRetryCycles - 1;
    frame.FCycleStartMs = TimerClockMs();
    // The lists of the previous cycle are reused: a cycle starts ten times a second on a fast link.
    std::vector<TBusRequest>& requests = frame.FCycleRequests;
    std::vector<int>& rows = frame.FCycleRows;
    requests.clear();
    rows.clear();
    // A row's read request depends only on the frame's address and the row's mnemonic: built once.
    const int count = frame.ParameterCount();
    frame.FReadRequests.resize(static_cast<std::size_t>(count));
    auto ask = [&frame, &requests, &rows](int i) {
        AnsiString& bytes = frame.FReadRequests[static_cast<std::size_t>(i)];
        if (bytes.empty())
            bytes = BuildReadRequest(frame, i);
        requests.push_back(TBusRequest{bytes});
        rows.push_back(i);
    };
    if (frame.FState != dsReadAll && !retryGivenUp) {
        // Most cycles ask for the cyclic rows alone: the model's table names them, found once.
        if (frame.FCyclicRowsOf != count) {
            frame.FCyclicRows.clear();
            for (int i = 0; i < count; ++i)
                if (frame.Parameter(i)->Cyclic)
                    frame.FCyclicRows.push_back(i);
            frame.FCyclicRowsOf = count;
        }
        for (int i : frame.FCyclicRows)
            ask(i);
    } else {
        for (int i = 0; i < count; ++i) {
            std::size_t r = static_cast<std::size_t>(i);
            // A full read also repeats, cycle after cycle, every row that has not been answered yet, up
            // to its limit of attempts.
            bool owed = frame.FState == dsReadAll && frame.FRowMissing[r] && !frame.RowGivenUp(i);
            bool retry = retryGivenUp && frame.RowGivenUp(i);
            if (frame.Parameter(i)->Cyclic || owed || retry)
                ask(i);
        }
    }
    QueueRequestsAtBack(requests);
    for (std::size_t k = 0; k < requests.size(); ++k) {
        TPendingEntry& entry = frame.FPendingReads.emplace_back();
        entry.Request = std::move(requests[k].Bytes);
        entry.Tag = rows[k];
        entry.Ticket = requests[k].Ticket;
    }
}

void TBelvoDevice::ProcessTick()
{
    // A tick inside another step of the frame (one that runs the event loop) leaves the answers to it.
    if (FInTick)
        return;
    {
        FInTick = true;
        struct TTickGuard {
            TBelvoDevice& Frame;
            ~TTickGuard()
            {
                Frame.FInTick = false;
                Frame.ShowLabels();
            }
        } guard{*this};

        AnsiString workerError;
        if (TakeCommError(workerError))
            Tell({StrThreadError + u" - " + AnsiToWide(workerError), bdkError, bdbOk, [] { return CommFailing(); }, nullptr});

        // The lamp shows whether an answer was accepted since the previous tick: lit through a run of
        // answers, dark once the controller is silent for a whole tick, and redrawn only when that changes.
        FTrafficLampOn = FLitSinceTick;
        Step();
        FLitSinceTick = false;
    }
    ShowMessages();
}

void TBelvoDevice::Tell(TFrameMessage message)
{
    FMessages.push_back(std::move(message));
}

void TBelvoDevice::ShowMessages()
{
    if (FShowingMessage || FInTick || FMessages.empty())
        return;
    const std::shared_ptr<bool> alive = FAlive;
    FShowingMessage = true;
    try {
        while (!FMessages.empty()) {
            TFrameMessage message = std::move(FMessages.front());
            FMessages.pop_front();
            const TBusDlgKind kind = static_cast<TBusDlgKind>(message.Kind);
            const int answer = message.Holds ? ShowBusMessageWhile(message.Text, kind, message.Buttons, message.Holds)
                                             : ShowBusMessage(message.Text, kind, message.Buttons);
            if (!*alive)
                return;
            if (message.Then)
                message.Then(answer);
        }
    } catch (...) {
        if (*alive)
            FShowingMessage = false;
        throw;
    }
    FShowingMessage = false;
}

void TBelvoDevice::Step()
{
    if (!FPendingWrites.empty()) {
        HandleWriteAnswers();
        return;
    }
    if (!FPendingReads.empty()) {
        HandleReadAnswers();
        return;
    }
    IdleStep();
}

void TBelvoDevice::AnswersArrived()
{
    if (FInTick || (FPendingReads.empty() && FPendingWrites.empty()))
        return;
    {
        FInTick = true;
        struct TStepGuard {
            TBelvoDevice& Frame;
            ~TStepGuard()
            {
                Frame.FInTick = false;
                Frame.ShowLabels();
            }
        } guard{*this};
        Step();
        if (FPendingReads.empty() && FPendingWrites.empty() && FNextCycleTimer == 0) {
            // The cycle's last answer is in: the next cycle need not wait for the window's next tick,
            // only for the shortest period between cycles.
            Int64 wait = FCycleStartMs + MinCyclePeriodMs - TimerClockMs();
            if (wait <= 0) {
                Step();
            } else {
                FNextCycleTimer = AddTimer(static_cast<Cardinal>(wait), [this] {
                    RemoveTimer(FNextCycleTimer);
                    FNextCycleTimer = 0;
                    if (FInTick || !FPendingReads.empty() || !FPendingWrites.empty())
                        return;
                    FInTick = true;
                    Step();
                    FInTick = false;
                    ShowLabels();
                    ShowMessages();
                });
            }
        }
    }
    ShowMessages();
}

bool TBelvoDevice::AwaitsAny(const std::vector<UInt64>& tickets) const
{
    auto arrived = [&](UInt64 ticket) { return std::binary_search(tickets.begin(), tickets.end(), ticket); };
    for (const TPendingEntry& entry : FPendingWrites)
        if (entry.Ticket == 0 ? TimerClockMs() >= entry.RetryAtMs : arrived(entry.Ticket))
            return true;
    if (FPendingReads.empty())
        return false;
    // Reads are appended as they are queued and tickets only grow, so the frame's reads are in ticket
    // order: only the arrived tickets between its first and last can be its own, and each is looked up.
    auto byTicket = [](const TPendingEntry& entry, UInt64 ticket) { return entry.Ticket < ticket; };
    auto first = std::lower_bound(tickets.begin(), tickets.end(), FPendingReads.front().Ticket);
    auto last = std::upper_bound(first, tickets.end(), FPendingReads.back().Ticket);
    for (auto ticket = first; ticket != last; ++ticket) {
        auto entry = std::lower_bound(FPendingReads.begin(), FPendingReads.end(), *ticket, byTicket);
        if (entry != FPendingReads.end() && entry->Ticket == *ticket)
            return true;
    }
    return false;
}

void DeliverAnswers()
{
    std::vector<UInt64> arrived = TakeArrivedTickets();
    std::sort(arrived.begin(), arrived.end());
    for (TBelvoDevice* frame : std::vector<TBelvoDevice*>(LiveFrames)) {
        // A frame may go while another one's message box is open.
        if (IsLiveFrame(frame) && frame->AwaitsAny(arrived))
            frame->AnswersArrived();
    }
}

void TBelvoDevice::HandleWriteAnswers()
{
    while (!FPendingWrites.empty()) {
        TPendingEntry& front = FPendingWrites.front();
        if (front.Ticket == 0) {
            // A repeat waits for its pause, so a controller that does not take a write is not flooded.
            if (TimerClockMs() < front.RetryAtMs)
                return;
            front.Ticket = QueueRequest(front.Request, true);
            return;
        }
        AnsiString answer = TakeResponse(front.Ticket);
        if (answer.empty())
            return;
        TPendingEntry entry = front;
        FPendingWrites.pop_front();
        if (answer[0] == ACK || answer[0] == NAK) {
            FTrafficLampOn = true;
            FLitSinceTick = true;
            NoteAnswer();
            if (answer[0] == ACK && entry.StoresValue)
                TakeWrittenValue(entry.Tag, entry.Value);
            NoteLoadOutcome(entry, answer[0]);
            if (answer[0] == ACK && entry.ReportAck)
                Tell({FormatText(StrParameterChanged, {CaptionOf(entry.Tag)}), bdkInformation, bdbOk, nullptr, nullptr});
            else if (answer[0] == NAK && entry.ReportNak)
                Tell({FormatText(StrParameterError, {CaptionOf(entry.Tag)}), bdkInformation, bdbOk, nullptr, nullptr});
            continue;
        }
        bool silence = answer[0] == static_cast<char>(bsTimeOut);
        // The controllers of a group may all hold their answers back: silence is the usual end of a
        // group write, and it went out.
        if (silence && entry.Group)
            continue;
        BusStatus status = silence ? bsTimeOut : bsProtocol;
        NoteFailure();
        if (entry.Attempts >= WriteAttemptLimit) {
            // Given up: the error label says why; the value on the controller is what it reads back.
            FErrorCaption = ErrorNames[status & 0x7F];
            FErrorVisible = true;
            NoteLoadOutcome(entry, 0);
            continue;
        }
        // No answer or a garbled one: the same write again, ahead of everything else, after a pause.
        ++entry.Attempts;
        entry.Ticket = 0;
        entry.RetryAtMs = TimerClockMs() + WriteRetryPauseMs;
        FPendingWrites.push_back(entry);
    }
}

void TBelvoDevice::TakeWrittenValue(int row, const AnsiString& value)
{
    std::size_t at = static_cast<std::size_t>(row);
    FRawValues[at] = value;
    float number = 0;
    if (Parameter(row)->Numeric == 1 && TryBusStrToFloat(value, number))
        FValues[at] = number;
}

void TBelvoDevice::HandleReadAnswers()
{
    AnsiString answer;
    while (!FPendingReads.empty()) {
        if (!TakeFrontReadAnswer(answer))
            return;
        // Off the list with its answer, so the answers still in hand stay those of the reads in front.
        TPendingEntry entry = std::move(FPendingReads.front());
        FPendingReads.pop_front();
        BusStatus status = ParseReadResponse(*this, answer, entry.Tag);
        // A read the controller refused brought no value.
        if (status == bsOk && answer[0] == NAK)
            status = bsProtocol;
        std::size_t row = static_cast<std::size_t>(entry.Tag);
        FRowStatus[row] = status;
        if (status == bsOk) {
            FRowMissing[row] = false;
            FRowCurrent[row] = true;
            FRowFailures[row] = 0;
            FTrafficLampOn = true;
            FLitSinceTick = true;
            NoteAnswer();
            if (entry.Tag == 0 && FState == dsIdentify) {
                FIdentifyFailures = 0;
                if (Identify()) {
                    FState = dsReadAll;
                    StartFullRead();
                    SchedulePollCycle(*this);
                } else {
                    WideString address = WideFromBytes(IntToStr(FGroupDigit) + "." + IntToStr(FUnitDigit));
                    // Until the operator answers, the frame waits in dsIdentify with nothing queued.
                    Tell({FormatText(StrMisplacedDevice, {address, WideFromBytes(FRawValues[0])}), bdkWarning,
                          bdbOk | bdbCancel, nullptr, [this](int choice) {
                              if (FState != dsIdentify)
                                  return;
                              if (choice == bdrOk)
                                  QueueRead(0, false);
                              else
                                  FState = dsDeclined;
                          }});
                }
            }
        } else {
            FRowCurrent[row] = false;
            ++FRowFailures[row];
            FLastFailedRow = entry.Tag;
            if (FState == dsIdentify) {
                ScheduleIdentifyRetry();
            } else {
                // A live value that could not be read: the frame is not online (the chamber window
                // neither plots nor records) until the row is read again.
                if (FState == dsOnline && Parameter(entry.Tag)->Cyclic)
                    FState = dsReadAll;
                NoteFailure();
            }
        }
        ShowLastFailure();
    }
}

bool TBelvoDevice::TakeFrontReadAnswer(AnsiString& answer)
{
    // A cycle's answers mostly arrive together: one hold of the mailbox takes all that are filed.
    if (FAnswersInHand.empty()) {
        FTicketsWanted.clear();
        for (const TPendingEntry& entry : FPendingReads)
            FTicketsWanted.push_back(entry.Ticket);
        if (TakeResponses(FTicketsWanted, FAnswersInHand) == 0)
            return false;
    }
    answer = std::move(FAnswersInHand.front());
    FAnswersInHand.pop_front();
    return true;
}

void TBelvoDevice::ForgetPending(bool writesToo)
{
    static const std::deque<TPendingEntry> noWrites;
    const std::deque<TPendingEntry>& writes = writesToo ? FPendingWrites : noWrites;
    if (FAnswersInHand.empty()) {
        ForgetRequests(FPendingReads, writes);
        return;
    }
    // The leading reads whose answers are in hand are neither queued nor filed any more: their answers
    // go with the hand, and only the reads after them are looked for.
    const std::size_t inHand = std::min(FAnswersInHand.size(), FPendingReads.size());
    ForgetRequests(std::deque<TPendingEntry>(FPendingReads.begin() + static_cast<std::ptrdiff_t>(inHand), FPendingReads.end()),
                   writes);
    FAnswersInHand.clear();
}

void TBelvoDevice::ShowLastFailure()
{
    // The label names a failure for as long as its row has not been read again, not just until the
    // next good answer of the same cycle. Once that row is read again, the last other row still
    // failing is named. A row fails only in HandleReadAnswers, which names it, so with no row named
    // there is none to look for.
    if (FLastFailedRow >= 0 && FRowCurrent[static_cast<std::size_t>(FLastFailedRow)]) {
        FLastFailedRow = -1;
        for (std::size_t r = 0; r < FRowStatus.size(); ++r)
            if (!FRowCurrent[r] && FRowStatus[r] != 0 && FRowStatus[r] != bsOk)
                FLastFailedRow = static_cast<int>(r);
    }
    Byte status = FLastFailedRow < 0 ? Byte(bsOk) : FRowStatus[static_cast<std::size_t>(FLastFailedRow)];
    FErrorCaption = ErrorNames[status & 0x7F];
    FErrorVisible = (status & 0x7F) != 0;
}

void TBelvoDevice::ScheduleIdentifyRetry()
{
    const int doublings = std::min(FIdentifyFailures, 5);
    ++FIdentifyFailures;
    FIdentifyRetryAtMs = TimerClockMs() + std::min(IdentifyRetryPauseMs << doublings, IdentifyRetryMaxPauseMs);
    FIdentifyRetryDue = true;
}

void TBelvoDevice::NoteAnswer()
{
    FFailureCount = 0;
}

void TBelvoDevice::NoteFailure()
{
    ++FFailureCount;
    if (FFailureCount < FailureLimit || (FState != dsReadAll && FState != dsOnline))
        return;
    // The controller has gone quiet or garbles everything: what the frame holds is no longer current.
    // Back to identifying, which stops plotting and recording and, once the controller answers,
    // reads everything again.
    FState = dsIdentify;
    FIdentifyRetryDue = false;
    FRowCurrent.assign(FRowCurrent.size(), false);
    ForgetPending(false);
    FPendingReads.clear();
    QueueRead(0, false);
}

void TBelvoDevice::IdleStep()
{
    if (FState == dsIdentify && FIdentifyRetryDue && TimerClockMs() >= FIdentifyRetryAtMs) {
        FIdentifyRetryDue = false;
        QueueRead(0, false);
        return;
    }
    if (FState != dsReadAll && FState != dsOnline)
        return;
    // A cycle whose last answer came early starts the next one by its timer at the end of the
    // shortest period; a tick before then leaves it to the timer.
    if (FNextCycleTimer != 0) {
        if (TimerClockMs() < FCycleStartMs + MinCyclePeriodMs)
            return;
        RemoveTimer(FNextCycleTimer);
        FNextCycleTimer = 0;
    }
    Byte digit = 0;
    if (HexDigitAt(*this, 1, 5, digit)) {
        if (digit & 8) {
            FStatusClearMask[3] |= 8;
            FStatusWritePending = true;
            FState = dsReadAll;
            StartFullRead();
        } else {
            // Online once every row has a valid value or was given up after its attempts, and every
            // live row was read in the last cycle.
            bool complete = true;
            for (int r = 0; r < ParameterCount() && complete; ++r) {
                std::size_t i = static_cast<std::size_t>(r);
                complete = Parameter(r)->Cyclic ? FRowCurrent[i] : !FRowMissing[i] || RowGivenUp(r);
            }
            bool cameOnline = complete && FState != dsOnline;
            FState = complete ? dsOnline : dsReadAll;
            // The panel's readings (what a chamber window records) follow the rows just read at once,
            // not at the next display refresh: until then they would be those of before, or zeros.
            if (cameOnline)
                RefreshDisplay();
        }
        if (FStatusWritePending) {
            FStatusWritePending = false;
            QueueStatusWordWrite();
        }
    }
    SchedulePollCycle(*this);
}

void TBelvoDevice::QueueStatusWordWrite()
{
    // Read-modify-write of the word last polled; only called once its fourth digit was readable, so
    // the text holds all five characters.
    const AnsiString& word = FRawValues[1];
    static const char hex[] = "0123456789ABCDEF";
    AnsiString value = ">";
    for (int k = 1; k <= 4; ++k) {
        int c = static_cast<unsigned char>(word[static_cast<std::size_t>(k)]);
        if (c >= 'A')
            c -= 7;
        c = (c | FStatusSetMask[k - 1]) & ~FStatusClearMask[k - 1] & 0x0F;
        FStatusSetMask[k - 1] = 0;
        FStatusClearMask[k - 1] = 0;
        value += hex[c];
    }
    QueueWrite(wmDevice, "SW", value, 1, false, false);
}

AnsiString TBelvoDevice::SendEditedValue(bool group, bool network)
{
    WriteMode mode = network ? wmNetwork : group ? wmGroup : wmDevice;
    const ParameterDef* def = Parameter(FSelectedParameter);
    AnsiString value = FormatEditValue(FEditValue, def->Decimals);
    if (mode == wmDevice) {
        QueueWrite(mode, def->Mnemonic, value, FSelectedParameter, true, true);
    } else {
        // Several controllers may answer a group or network write, or none; its answer is not awaited.
        QueueRequest(BuildWriteRequest(*this, mode, def->Mnemonic, value), true, false);
    }
    return value;
}

void TBelvoDevice::ToggleKeyboardLock(bool checked)
{
    if (checked)
        FStatusClearMask[3] |= 4;
    else
        FStatusSetMask[3] |= 4;
    FStatusWritePending = true;
}

SmallInt TBelvoDevice::DialEditValue(SmallInt newPosition, SmallInt upDownMin, SmallInt upDownMax)
{
    SmallInt position = newPosition;
    if (position <= upDownMin)
        position = static_cast<SmallInt>(upDownMin + 1);
    if (position >= upDownMax)
        position = static_cast<SmallInt>(upDownMax - 1);
    static const double scales[] = {1, 10, 100, 1000};
    double scale = FEditDecimals >= 0 && FEditDecimals <= 3 ? scales[FEditDecimals] : std::pow(10.0, FEditDecimals);
    FEditValue = static_cast<float>(position / scale);
    // "###0", "###0.0", "##0.00", "#0.000": the position is already the value in counts of its last
    // digit, so the text is that count with the point set in; other decimals leave the text alone.
    if (FEditDecimals >= 0 && FEditDecimals <= 3) {
        AnsiString digits = IntToStr(position < 0 ? -position : position);
        if (FEditDecimals > 0) {
            while (static_cast<int>(digits.size()) <= FEditDecimals)
                digits.insert(0, 1, '0');
            digits.insert(digits.size() - static_cast<std::size_t>(FEditDecimals), 1, '.');
        }
        FEditText = position < 0 ? "-" + digits : digits;
    }
    return position;
}

void TBelvoDevice::SendProgramCommand(const AnsiString& mnemonic, int row, bool start, int program)
{
    static const char hex[] = "0123456789ABCDEF";
    // A program index from the status word's last digit can be A to F; in decimal it would make a
    // six-character status word the controller cannot take.
    AnsiString value = start ? ">010" : ">000";
    value += hex[program & 0x0F];
    QueueWrite(wmDevice, mnemonic, value, row, false, true);
}

WideString TBelvoDevice::ParameterItemCaption(int row) const
{
    const ParameterDef* def = Parameter(row);
    WideString caption = (def->Caption ? *def->Caption : WideString()) + u": ";
    if (!def->Options)
        return caption + WideFromBytes(FRawValues[static_cast<std::size_t>(row)]);
    int option = TruncValue(FValues[static_cast<std::size_t>(row)]);
    // A value outside the row's options shows as the controller sent it.
    if (option < 0 || option > TruncValue(def->Max))
        return caption + WideFromBytes(FRawValues[static_cast<std::size_t>(row)]);
    return caption + WideFromBytes(def->Options[option]);
}

void TBelvoDevice::BeginDrag(int y)
{
    FDragY = y;
    FDragging = true;
}

int TBelvoDevice::DragTo(int y, int cursorScreenY, int desktopHeight, int& newCursorY)
{
    newCursorY = -1;
    if (!FDragging)
        return 0;
    int delta = FDragY - y;
    FDragY = y;
    if (cursorScreenY == 0) {
        newCursorY = desktopHeight - 2;
        FDragY += desktopHeight - 2;
    } else if (cursorScreenY >= desktopHeight - 1) {
        newCursorY = 1;
        FDragY -= desktopHeight - 2;
    }
    return delta;
}

void TBelvoDevice::EndDrag()
{
    FDragging = false;
}

// ---------------------------------------------------------------------------------------------------
// Configuration files (their format in TdevConfig)

std::vector<TConfigRow> TBelvoDevice::ConfigurationRows() const
{
    std::vector<TConfigRow> rows;
    for (int i = 0; i < ParameterCount(); ++i)
        rows.push_back({Parameter(i), FRawValues[static_cast<std::size_t>(i)], FValues[static_cast<std::size_t>(i)]});
    return rows;
}

void TBelvoDevice::SaveConfiguration(const AnsiString& fileName) const
{
    SaveConfigurationFile(fileName, ConfigurationRows());
}

std::vector<TConfigChange> TBelvoDevice::ReadConfiguration(const AnsiString& fileName) const
{
    return ReadConfigurationFile(fileName, ConfigurationRows());
}

// A file's values go to the controller the operator chose, not to every controller of its group:
// those were never asked about, and their answers could not be heard.
void TBelvoDevice::QueueConfigurationWrites(const std::vector<TConfigChange>& changes)
{
    FLoadTaken.clear();
    FLoadRefused.clear();
    FLoadUnanswered.clear();
    FLoadAwaited = 0;
    for (const TConfigChange& change : changes) {
        QueueWrite(wmDevice, Parameter(change.Row)->Mnemonic, change.Text, change.Row, false, false);
        FPendingWrites.back().FromLoad = true;
        ++FLoadAwaited;
    }
}

int TBelvoDevice::LoadConfiguration(const AnsiString& fileName)
{
    const std::vector<TConfigChange> changes = ReadConfiguration(fileName);
    QueueConfigurationWrites(changes);
    return static_cast<int>(changes.size());
}

WideString TBelvoDevice::AddressText() const
{
    return AnsiToWide(IntToStr(FGroupDigit) + "." + IntToStr(FUnitDigit));
}

void TBelvoDevice::NoteLoadOutcome(const TPendingEntry& entry, int outcome)
{
    if (!entry.FromLoad || FLoadAwaited == 0)
        return;
    (outcome == ACK ? FLoadTaken : outcome == NAK ? FLoadRefused : FLoadUnanswered).push_back(entry.Tag);
    if (--FLoadAwaited > 0)
        return;
    auto names = [this](const std::vector<int>& rows) {
        WideString text;
        for (int row : rows)
            text += (text.empty() ? u"" : u", ") + AnsiToWide(Parameter(row)->Mnemonic);
        return text;
    };
    const int all = static_cast<int>(FLoadTaken.size() + FLoadRefused.size() + FLoadUnanswered.size());
    WideString report = FormatText(StrKonfigRezultat, {AddressText(), AnsiToWide(IntToStr(static_cast<int>(FLoadTaken.size()))),
                                                       AnsiToWide(IntToStr(all))});
    if (!FLoadRefused.empty())
        report += u"\n" + FormatText(StrKonfigOdbijeno, {names(FLoadRefused)});
    if (!FLoadUnanswered.empty())
        report += u"\n" + FormatText(StrKonfigBezOdgovora, {names(FLoadUnanswered)});
    Tell({report, FLoadRefused.empty() && FLoadUnanswered.empty() ? bdkInformation : bdkWarning, bdbOk, nullptr, nullptr});
}

void TBelvoDevice::Zapamti1Click(TObject* /*sender*/)
{
    SaveDialog1->SetFileName(GetName() + ".cfg");
    if (!SaveDialog1->Execute())
        return;
    try {
        SaveConfiguration(SaveDialog1->GetFileName());
    } catch (const Exception& e) {
        ShowBusMessage(Utf8ToWide(e.Message()), bdkError, bdbOk);
    }
}

void TBelvoDevice::Ucitaj1Click(TObject* /*sender*/)
{
    OpenDialog1->SetTitle("Config file");
    OpenDialog1->SetFilter("*.cfg");
    OpenDialog1->SetFileName(GetName() + ".cfg");
    if (!OpenDialog1->Execute() || !FileExists(OpenDialog1->GetFileName()))
        return;
    std::vector<TConfigChange> changes;
    try {
        changes = ReadConfiguration(OpenDialog1->GetFileName());
    } catch (const Exception& e) {
        ShowBusMessage(Utf8ToWide(e.Message()), bdkError, bdbOk);
        return;
    }
    if (changes.empty()) {
        ShowBusMessage(FormatText(StrKonfigBezPromena, {AddressText()}), bdkInformation, bdbOk);
        return;
    }
    const WideString question =
        FormatText(StrKonfigPitanje, {AnsiToWide(IntToStr(static_cast<int>(changes.size()))),
                                      AnsiToWide(ExtractFileName(OpenDialog1->GetFileName())), AddressText()});
    if (ShowBusMessage(question, bdkConfirmation, bdbYes | bdbNo) != bdrYes)
        return;
    QueueConfigurationWrites(changes);
}
