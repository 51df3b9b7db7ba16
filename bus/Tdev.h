// The controller bus: request and answer frames, the parameter rows every controller model publishes,
// the worker thread that alone talks on the link with its shared request queue and answer mailbox,
// and the device frame that identifies one controller, reads its table and keeps it current. The
// shared protocol types are in TdevBase.h, the worker in TdevWorker.h; both are included here.
//
// Thread rule: everything here runs on the user-interface thread except Comm::Execute. The two meet
// only in RequestQueue (QueueLock) and ResponseMailbox (MailboxLock), and in the worker's error slot.
#pragma once

#include "bus/TdevBase.h"
#include "bus/TdevWorker.h"
#include "framework/controls/Forms.h"
#include "framework/core/SysUtils.h"
#include "framework/system/SyncObjs.h"
#include "framework/system/Threads.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// ---------------------------------------------------------------------------------------------------
// Protocol

class TBelvoDevice;
struct TConfigRow;
struct TConfigChange;

AnsiString BuildReadRequest(const TBelvoDevice& frame, int row);
// Raises EConvertError for a mnemonic or value that holds a control character: the protocol has no
// escape, so ETX inside a value would end the frame early.
AnsiString BuildWriteRequest(const TBelvoDevice& frame, WriteMode mode, const AnsiString& mnemonic,
                             const AnsiString& value);
BusStatus ParseReadResponse(TBelvoDevice& frame, AnsiString answer, int row);
bool HexDigitAt(const TBelvoDevice& frame, int row, int position, Byte& digit);

// Runs on the user-interface thread: every live frame with an answer filed since the last call (or a
// write whose repeat is due) takes what was filed for it, and a frame whose cycle is complete starts
// the next one. The other frames are left alone: their answers reach them when filed, or at their tick.
void DeliverAnswers();

// ---------------------------------------------------------------------------------------------------
// Device frame

// A request the frame waits for: its bytes, the row it concerns (tag), and its ticket.
struct TPendingEntry {
    AnsiString Request;
    int Tag = 0;
    UInt64 Ticket = 0;
    // Messages a write's answer brings: parameter writes report both, commands (start and stop)
    // report only a refusal, the status-word handshake reports nothing.
    bool ReportAck = true;
    bool ReportNak = true;
    // A write to a group or to the whole bus: its controllers may all hold their answers back, so
    // silence ends it as sent.
    bool Group = false;
    // A write of a row's value (not of a command word): once the controller takes it, it is the row's
    // value, since a row that is not polled is not read again before the table shows it.
    bool StoresValue = false;
    AnsiString Value;
    // Sends so far; a write waiting for its retry has no ticket and goes out at RetryAtMs.
    int Attempts = 1;
    Int64 RetryAtMs = 0;
    // One write of a configuration file's load: its outcome goes into the load's one report.
    bool FromLoad = false;
};

// Consecutive failed exchanges (no answer, or one that fails its checks) after which a controller
// counts as gone: the frame leaves dsReadAll or dsOnline for dsIdentify, so nothing it last read
// passes for a current value.
inline constexpr int FailureLimit = 3;
// Reads of a row that is not polled cyclically before a full read goes on without it; the row stays
// marked as not current and is asked again every GivenUpRetryCycles poll cycles.
inline constexpr int ReadAttemptLimit = 3;
inline constexpr int GivenUpRetryCycles = 10;
// Sends of a write that gets no acceptable answer, and the pause before each repeat.
inline constexpr int WriteAttemptLimit = 3;
inline constexpr int WriteRetryPauseMs = 500;
// The shortest time between the starts of two poll cycles when a cycle's last answer starts the next
// one: the chamber window's processing period, so a link that answers at once (a gateway on the same
// machine) is polled once per processing step, as a tick-driven cycle would be, and not flat out. A
// slower line (a serial bus of several controllers) takes longer than that per cycle and never waits.
inline constexpr int MinCyclePeriodMs = 250;
// A controller that does not answer its identity read is asked again after a pause: the window's
// processing period at first, doubled while it stays silent up to the longest pause. A gateway that
// reports a missing controller at once would otherwise be asked thousands of times a second.
inline constexpr int IdentifyRetryPauseMs = 250;
inline constexpr int IdentifyRetryMaxPauseMs = 8000;

class TPanel;
class TLabel;
class TComboBox;
class TEdit;
class TCheckBox;
class TButton;
class TOpenDialog;
class TSaveDialog;
class TPopupMenu;
class TMenuItem;
class TUpDown;
class TOutDioda;
class TImage;

// Where the panels find their controller pictures; empty: the folder of the program's executable.
extern AnsiString PanelPictureFolder;

class TBelvoDevice : public TFrame {
public:
    // rowCount: the row count of the final class's table; the value stores are sized by it before the
    // model's own constructor runs.
    TBelvoDevice(TComponent* owner, Byte groupDigit, Byte unitDigit, int rowCount = 3);
    ~TBelvoDevice() override;
    TBelvoDevice(const TBelvoDevice&) = delete;
    TBelvoDevice& operator=(const TBelvoDevice&) = delete;

    virtual int ParameterCount() const;
    virtual const ParameterDef* Parameter(int i) const;
    virtual void UpdateMenus() {}
    virtual bool Identify() { return false; }
    virtual void RefreshDisplay() {}
    virtual void ApplyLanguage() {}

    void ProcessTick();

    // Queueing, as every producer does it: the request under QueueLock, the expectation in the frame.
    void QueueRead(int row, bool atFront);
    void QueueWrite(WriteMode mode, const AnsiString& mnemonic, const AnsiString& value, int tag,
                    bool reportAck, bool reportNak);

    // The edit panel's Set: formats the value by the row's decimals and writes it to the controller,
    // its group or the whole bus (network wins over group). Only a write to the controller itself is
    // awaited; the others are sent once. Returns the value text sent.
    AnsiString SendEditedValue(bool group, bool network);
    // The edit panel's up-down moving to newPosition within its range, which is one count wider than
    // the row's limits on each side: keeps the position inside the limits, sets FEditValue to it in
    // the row's units and FEditText to what the edit shows. Returns the position kept.
    SmallInt DialEditValue(SmallInt newPosition, SmallInt upDownMin, SmallInt upDownMax);
    // Dragging the value with the mouse over the up-down: a press starts the drag at y (client
    // coordinates); each move returns the counts to add to the up-down's position (one per pixel
    // upwards). When the cursor reached the top or bottom edge of the desktop, newCursorY is where to
    // put it (the other edge), so the drag goes on without end and without a jump; otherwise -1.
    void BeginDrag(int y);
    int DragTo(int y, int cursorScreenY, int desktopHeight, int& newCursorY);
    void EndDrag();
    // Start (">010p", p the 0-based program) or stop (">000p", p the program running) of a chamber's
    // program, written to mnemonic ("3KS"). p goes out as one upper-case hex digit. A refusal is
    // reported with the caption of `row`, an acceptance is not.
    void SendProgramCommand(const AnsiString& mnemonic, int row, bool start, int program);
    // Lock keyboard: flips bit 4 of the status word's last digit at the next idle step.
    void ToggleKeyboardLock(bool checked);

    // The parameter menu's caption of a row: its caption, ": ", then its option label or raw text.
    WideString ParameterItemCaption(int row) const;

    // Configuration files: one raw value per row, CR LF after every line.
    void SaveConfiguration(const AnsiString& fileName) const;
    // Checks the whole file before anything is queued (at most a megabyte, the identity, one line per
    // row, every writable line a number; a changed one a short plain decimal at the row's decimals
    // within its limits, since it is sent as typed) and raises EReadError for a file too large or
    // EConvertError naming the line on the first fault. Then writes every changed writable row to
    // this frame's controller alone (never to its whole group) and awaits the answers; once all are
    // in, one message says how many it took and names the rows it refused or left unanswered. Each
    // value it took is the row's value from then on. Returns the number of writes queued.
    int LoadConfiguration(const AnsiString& fileName);
    // The writes the file asks for, checked as above, without queueing them.
    std::vector<TConfigChange> ReadConfiguration(const AnsiString& fileName) const;
    void QueueConfigurationWrites(const std::vector<TConfigChange>& changes);
    // The menu commands around them: the file dialogs propose the frame's name + ".cfg"; a failure
    // is shown in an error box and changes nothing else.
    void Zapamti1Click(TObject* sender);
    void Ucitaj1Click(TObject* sender);

    // Fields the protocol, the model panels and the chamber window read.
    DeviceState FState = dsIdentify;
    Byte FGroupDigit = 0;
    Byte FUnitDigit = 0;
    std::deque<TPendingEntry> FPendingReads;
    std::deque<TPendingEntry> FPendingWrites;
    std::vector<AnsiString> FRawValues;
    std::vector<float> FValues;
    bool FStatusWritePending = false;
    Byte FStatusSetMask[4] = {0, 0, 0, 0};
    Byte FStatusClearMask[4] = {0, 0, 0, 0};
    Byte FModelCode = 0;

    // Edit fields.
    int FSelectedParameter = 0;
    int FEditDecimals = 0;
    float FEditValue = 0;
    AnsiString FEditText = "0";
    bool FDragging = false;
    int FDragY = 0;

    // The frame's form: the picture area with the error and address labels, the edit panel and the
    // file dialogs.
    TPanel* Panel1 = nullptr;
    TImage* Image1 = nullptr;
    TOutDioda* FTrafficLamp = nullptr;
    TLabel* GreskaLb = nullptr;
    TLabel* AddressLb = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* ImeParametra = nullptr;
    TComboBox* VrednostCombo = nullptr;
    TEdit* VrednostEdit = nullptr;
    TUpDown* VrednostParametra = nullptr;
    TCheckBox* CheckBoxGrupi = nullptr;
    TCheckBox* CheckBoxMrezi = nullptr;
    TButton* PostaviBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    // The popup menu; the models fill PrmTable with their own items (PrmProces is gone then).
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* Konfiguracija = nullptr;
    TMenuItem* Zapamti1 = nullptr;
    TMenuItem* Ucitaj1 = nullptr;
    TMenuItem* PosebneFunkcije = nullptr;
    TMenuItem* ZakljucanaTastatura = nullptr;
    TMenuItem* PrmTable = nullptr;
    TMenuItem* PrmProces = nullptr;

    // Before the menu shows: the captions of the language, the commands usable only online.
    void PopupMenuPopup(TObject* sender);
    // Lock keyboard: flips the item's check mark and the lock bit at the next idle step.
    void ZakljucanaTastaturaClick(TObject* sender);

    // The models' parameter menu, built alike for both: the reset-alarm item under the special
    // functions, group items under PrmTable and one item per table row (tag = row) in the group of its
    // MenuGroup, enabled for writable rows.
    TMenuItem* FResetAlarmItem = nullptr;
    std::vector<TMenuItem*> FGroupItems;
    // Before PrmTable opens: every row item shows its caption and current value.
    void PrmTableClick(TObject* sender);
    // A row item: opens the edit panel on its row; a read-only row is refused with a message.
    void ParameterItemClick(TObject* sender);

    // The edit panel: opened on a row of the model's table (an option row shows its options in the
    // combo box, a number row its value in the edit), closed by Set, which writes the value, or by
    // Cancel. The frame grows by the panel's height while it is open.
    void OpenEditPanel(int row);
    void VrednostComboChange(TObject* sender);
    // The up-down moved to newValue (by a click or a drag); the edit shows the value kept within the
    // row's limits. The platform's up-down reports its new position after the step, which comes to the
    // same here since every change is allowed.
    void VrednostParametraChangingEx(TObject* sender, bool& allowChange, SmallInt newValue);
    void VrednostParametraMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void VrednostParametraMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void VrednostParametraMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void PostaviBtnClick(TObject* sender);
    void CancelBtnClick(TObject* sender);

    // What the frame's labels and lamp show: the error label (caption, visible), the address label,
    // the traffic lamp. The labels follow these after every processing step.
    AnsiString FErrorCaption = "SCAN";
    bool FErrorVisible = true;
    AnsiString FAddressCaption;
    bool FTrafficLampOn = false;
    // An answer was accepted since the last tick, between ticks (answers are taken as they arrive):
    // the tick keeps the lamp lit for it rather than putting it out until the next answer.
    bool FLitSinceTick = false;
    // What ShowLabels last put on the labels and the lamp: every frame runs a step on each answer of
    // the bus, and a frame whose state did not change has nothing to show.
    struct TShownLabels {
        AnsiString ErrorCaption;
        bool ErrorVisible = false;
        AnsiString AddressCaption;
        bool TrafficLampOn = false;
    };
    std::optional<TShownLabels> FShownLabels;

    // The popup menu's state the models set in UpdateMenus: configuration, special functions and
    // reset alarm usable, and the check mark of Lock keyboard.
    bool FMenusEnabled = false;
    bool FKeyboardLockChecked = false;

    // Rows still owed a valid answer in dsReadAll.
    std::vector<bool> FRowMissing;
    // Per row: its last read gave a valid value (a value whose last read failed is not current), the
    // failed reads in a row, and the status of the last read (0 before the first).
    std::vector<bool> FRowCurrent;
    std::vector<int> FRowFailures;
    std::vector<Byte> FRowStatus;
    int FFailureCount = 0;
    // Failed identity reads in a row, and when the next one is due (while FIdentifyRetryDue).
    int FIdentifyFailures = 0;
    Int64 FIdentifyRetryAtMs = 0;
    bool FIdentifyRetryDue = false;
    int FCycleCount = 0;
    Int64 FCycleStartMs = 0;
    // SchedulePollCycle's lists, kept from cycle to cycle, and each row's read request once built.
    std::vector<AnsiString> FReadRequests;
    std::vector<TBusRequest> FCycleRequests;
    std::vector<int> FCycleRows;
    // The cyclic rows of the model's table, in order, and the row count they were found for (-1: none yet).
    std::vector<int> FCyclicRows;
    int FCyclicRowsOf = -1;
    // Answers of the leading reads, taken out of the mailbox together and not handled yet: the i-th is
    // the answer to FPendingReads[i]. TakeFrontReadAnswer fills and empties it.
    std::deque<AnsiString> FAnswersInHand;
    std::vector<UInt64> FTicketsWanted;

    bool RowCurrent(int row) const { return FRowCurrent[static_cast<std::size_t>(row)]; }
    // A row a full read went on without after ReadAttemptLimit failed reads.
    bool RowGivenUp(int row) const;

    // The step DeliverAnswers runs when answers came in between ticks: takes them and, when the cycle
    // is complete, queues the next one. Unlike ProcessTick it leaves the traffic lamp alone.
    void AnswersArrived();
    // Whether one of the frame's outstanding requests has its ticket among `tickets` (sorted), or a
    // write of its waits for a repeat that is due.
    bool AwaitsAny(const std::vector<UInt64>& tickets) const;

protected:
    void StartFullRead();
    void BuildParameterMenu(int groupCount, TNotifyEvent resetAlarmClick);
    // Shows the controller's picture from the program's folder. The name is looked up without regard
    // to case; a picture that is missing or unreadable leaves a plain background and is reported once
    // per run, since a kiln window must not be lost over its decoration.
    void LoadPicture(const AnsiString& fileName);
    // Group item captions in order; null makes a separator line.
    void CaptionGroupItems(std::initializer_list<const WideString*> captions);
    // The menu state UpdateMenus decided, put on the items.
    void ShowMenuState();

private:
    void CreateForm();
    void CloseEditPanel();
    void ShowLabels();
    void HandleWriteAnswers();
    // The value a write sent, taken as the row's once the controller acknowledged it.
    void TakeWrittenValue(int row, const AnsiString& value);
    void HandleReadAnswers();
    // The answer to the front read, false when none is filed yet; the filed answers of the reads after
    // it come out of the mailbox with it.
    bool TakeFrontReadAnswer(AnsiString& answer);
    // Forgets the outstanding requests (ForgetRequests); answers already in hand are dropped with them.
    void ForgetPending(bool writesToo);
    void IdleStep();
    void QueueStatusWordWrite();
    void Step();
    void NoteFailure();
    void NoteAnswer();
    void ScheduleIdentifyRetry();
    void ShowLastFailure();
    void Unregister();
    // The rows as the configuration files see them, in table order.
    std::vector<TConfigRow> ConfigurationRows() const;
    // The load under way: its writes still awaited, and the rows taken, refused and left unanswered.
    void NoteLoadOutcome(const TPendingEntry& entry, int outcome);
    WideString AddressText() const;
    int FLoadAwaited = 0;
    std::vector<int> FLoadTaken, FLoadRefused, FLoadUnanswered;
    WideString CaptionOf(int row) const;

    // A message a step decided on, with what follows the operator's answer. It is shown once the step
    // is over, never inside it, so the frame's own ticks go on polling while the box is open.
    struct TFrameMessage {
        WideString Text;
        int Kind = 0;      // TBusDlgKind
        int Buttons = 0;   // TBusDlgButton flags
        // While set, the message stands only as long as this holds (a failure that may end).
        std::function<bool()> Holds;
        std::function<void(int answer)> Then;
    };
    void Tell(TFrameMessage message);
    // Shows the messages the steps left, one box at a time: one that comes while a box of the frame
    // is open waits for that box.
    void ShowMessages();
    std::deque<TFrameMessage> FMessages;
    bool FShowingMessage = false;
    // False once the frame is gone: a box it opened may outlive it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

    bool FInTick = false;
    int FLastFailedRow = -1;
    // The timer that starts the next cycle at the end of MinCyclePeriodMs, or 0.
    Cardinal FNextCycleTimer = 0;
};

// Queues one poll cycle: in dsReadAll every row still owed an answer (and not given up) and every
// cyclic row, otherwise the cyclic rows; every GivenUpRetryCycles-th cycle also the rows given up.
// In table order at the back of the queue.
void SchedulePollCycle(TBelvoDevice& frame);

// Helpers of the model panels, which decode the stored values.

// Digit k (1 to 4) of a status word ">hhhh", read the lenient way the panels read it: a character up
// to "9" gives its low four bits, any other its code minus 7, low four bits (so lower-case letters
// pass). False when the text is too short to hold the digit; a panel then leaves what depends on it.
bool PlainDigitAt(const AnsiString& raw, int k, Byte& digit);
// A stored float truncated toward zero, saturated to the int range (NaN gives 0).
int TruncValue(float value);
// The shortest text that reads back as the same single-precision value ("23.4", not the digits of
// the wider type).
AnsiString GeneralFloatText(float value);

// The value text of an edited value: rounded to the row's decimals (half away from zero), "." as the
// separator; 0 decimals "###0", 2 "#0.00", any other "##0.0".
AnsiString FormatEditValue(float value, int decimals);
