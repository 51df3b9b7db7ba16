// The common controls: status bar with panels, tool bar and tool buttons, tab control, page control
// with tab sheets, up-down, progress bar, track bar, date-time picker, month calendar, list view and
// tree view. Each control keeps its whole state and paints
// itself with the canvas, so what it shows is the same on screen, in pictures and headless.
#pragma once

#include "framework/controls/Controls.h"
#include "framework/graphics/ImgList.h"

#include <functional>

class THintAction;
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class TStatusBar;
class TPageControl;

// --- status bar ------------------------------------------------------------------------------------

enum TStatusPanelStyle { psText, psOwnerDraw };
enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel : public TCollectionItem {
public:
    explicit TStatusPanel(TCollection* collection);
    void Assign(TPersistent* source) override;
    AnsiString GetText() const { return FText; }
    void SetText(const AnsiString& value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TStatusPanelBevel GetBevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel value);
    TStatusPanelStyle GetStyle() const { return FStyle; }
    void SetStyle(TStatusPanelStyle value);

private:
    AnsiString FText;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelBevel FBevel = pbLowered;
    TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public TCollection {
public:
    explicit TStatusPanels(TStatusBar* statusBar, TCollectionItemClass itemClass = CollectionItemClass<TStatusPanel>());
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* GetItem(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
    TStatusPanel* Items(int index) const { return GetItem(index); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* item) override;

private:
    TStatusBar* FStatusBar;
};

using TDrawPanelEvent = std::function<void(TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect)>;

class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* GetPanels() const { return FPanels.get(); }
    TStatusPanels* Panels() const { return FPanels.get(); }
    bool GetSimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value);
    AnsiString GetSimpleText() const { return FSimpleText; }
    void SetSimpleText(const AnsiString& value);
    bool GetSizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool value);
    // The long part of the application's hints appears here (first panel, or the simple text).
    bool GetAutoHint() const { return FAutoHint; }
    void SetAutoHint(bool value) { FAutoHint = value; }
    // Shows a hint as AutoHint does; false when AutoHint is off.
    bool ShowHintText(const AnsiString& hint);
    // Shows the hint a hint action carries as AutoHint does; false when AutoHint is off. A status bar
    // with wide texts shows the wide hint of a wide hint action.
    virtual bool ExecuteHintAction(THintAction* action);
    // The rectangle of a panel in client coordinates (the last panel reaches the right edge).
    TRect PanelRect(int index) const;
    // The panel under a client x; -1 over none.
    int PanelAtPos(int x) const;

    TDrawPanelEvent OnDrawPanel;
    TNotifyEvent OnHint;

protected:
    void Paint() override;
    virtual void DrawPanel(TStatusPanel* panel, const TRect& rect);
    // The texts shown; the defaults widen the 8-bit texts from the process code page.
    virtual WideString PanelDisplayText(TStatusPanel* panel);
    virtual WideString SimpleDisplayText();
    // Puts another panel collection (of a descendant's panel class) in place of the panels.
    void ReplacePanels(std::unique_ptr<TStatusPanels> panels);

private:
    friend class TStatusPanels;
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    AnsiString FSimpleText;
    bool FSizeGrip = true;
    bool FAutoHint = false;
};

// Hands a hint to the AutoHint status bar of the main form (or of the active form); the application's
// hint action goes there when it has no OnHint handler. False when no such status bar exists.
bool ShowHintInStatusBar(const AnsiString& hint);
bool ShowHintActionInStatusBar(THintAction& action);

// --- tool bar ----------------------------------------------------------------------------------------

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
class TToolBar;

class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* owner);
    TToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TToolButtonStyle value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // Checked for tbsCheck buttons; grouped check buttons release each other.
    bool GetDown() const { return FDown; }
    void SetDown(bool value);
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool value) { FGrouped = value; }
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool GetIndeterminate() const { return FIndeterminate; }
    void SetIndeterminate(bool value);
    // The position among the tool bar's buttons.
    int GetIndex() const;
    void Click() override;

protected:
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void CMTextChanged(TMessage& message) override;
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;

private:
    friend class TToolBar;
    TToolBar* ToolBar() const;
    TToolButtonStyle FStyle = tbsButton;
    int FImageIndex = -1;
    bool FDown = false;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FIndeterminate = false;
    bool FPressed = false;
    bool FHot = false;
};

class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* owner);
    int GetButtonCount() const { return static_cast<int>(FButtons.size()); }
    TToolButton* GetButtons(int index) const;
    TToolButton* Buttons(int index) const { return GetButtons(index); }
    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* value);
    bool GetShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool value);
    bool GetWrapable() const { return FWrapable; }
    void SetWrapable(bool value);
    void Notification(TComponent* component, TOperation operation) override;
    // With AutoSize the bar is as high as the rows its buttons wrap into, so a button wrapped onto a
    // row of its own is not hidden below the bar's edge.
    bool CanAutoSize(int& newWidth, int& newHeight) override;

protected:
    void AlignControls(TControl* control, TRect& rect) override;
    void Paint() override;
    void CMControlChange(TMessage& message);
    void Dispatch(TMessage& message) override;

private:
    friend class TToolButton;
    void Arrange();
    std::vector<TToolButton*> FButtons;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    TCustomImageList* FImages = nullptr;
    bool FShowCaptions = false;
    bool FFlat = false;
    bool FWrapable = true;
    bool FArranging = false;
    // How far down the arranged buttons reach (0 with none shown).
    int FRowsExtent = 0;
};

// --- tabs and pages ----------------------------------------------------------------------------------

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

// The tab row both tab controls share: tab captions laid out left to right above the client area.
// Where the tabs stand: above or below the pages.
enum TTabPosition { tpTop, tpBottom };
using TTabGetImageEvent = std::function<void(TObject* sender, int tabIndex, int& imageIndex)>;

class TCustomTabControl : public TCustomControl {
public:
    explicit TCustomTabControl(TComponent* owner);
    int GetTabIndex() const { return FTabIndex; }
    // Images drawn left of the tab captions (nullptr: none).
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* value);
    // The image of a shown tab: its default (the tab's index for a tab control, the sheet's
    // ImageIndex for a page control), which OnGetImageIndex may change; -1 or an index outside the
    // images shows none.
    int GetImageIndex(int tabIndex);
    // The tabs' images are asked anew (OnGetImageIndex included) and the tabs repainted.
    void UpdateTabImages();
    // With HotTrack, the caption of the tab under the mouse is drawn in the hot-light colour.
    bool GetHotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    int GetHotTabIndex() const { return FHotTrack ? FHotIndex : -1; }
    TTabPosition GetTabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition value);
    void Notification(TComponent* component, TOperation operation) override;
    // The tab rectangle in client coordinates (empty for a hidden tab).
    TRect TabRect(int index);
    // The tab under a client point; -1 over none.
    int IndexOfTabAt(int x, int y);
    int GetTabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);
    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TTabGetImageEvent OnGetImageIndex;

protected:
    // The image a shown tab has before OnGetImageIndex: the default is the tab's index.
    virtual int TabImageIndex(int tabIndex) const { return tabIndex; }
    void MouseMove(TShiftState shift, int x, int y) override;
    void CMMouseLeave(TMessage& message) override;
    // The captions of the tabs (hidden tabs as empty optional entries are left out by TabShown).
    virtual int TabCount() const = 0;
    virtual AnsiString TabCaption(int index) const = 0;
    virtual bool TabShown(int) const { return true; }
    // The caption shown; the default widens TabCaption from the process code page.
    virtual WideString TabDisplayCaption(int index) const;
    // Asked before a person's click changes the tab.
    virtual bool CanChange();
    virtual void Change();
    // Selects the tab a click or key chose; false when OnChanging refused.
    virtual bool SelectTab(int index) = 0;
    void SetTabIndexValue(int value);
    void AdjustClientRect(TRect& rect) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word& key, TShiftState shift) override;
    // Ctrl+Tab (Ctrl+Shift+Tab backwards) in a control on the tabs selects the next (previous) tab.
    void CMDialogKey(TWMKey& message) override;
    // The arrows choose tabs while the control has the keyboard.
    void WMGetDlgCode(TMessage& message) override;
    void TabsChanged();

private:
    bool TabHasImage(int tabIndex);
    // The shown tab after (before) the selected one, round from the last to the first; -1 for none.
    int NextShownTab(bool forward) const;
    int FTabIndex = -1;
    int FTabHeight = 20;
    TCustomImageList* FImages = nullptr;
    bool FHotTrack = false;
    int FHotIndex = -1;
    TTabPosition FTabPosition = tpTop;
};

class TTabControl : public TCustomTabControl {
public:
    explicit TTabControl(TComponent* owner);
    ~TTabControl() override;
    TStrings* GetTabs() const { return FTabs.get(); }
    TStrings* Tabs() const { return FTabs.get(); }
    // -1 for none; outside the tabs raises nothing and selects none.
    void SetTabIndex(int value);

protected:
    int TabCount() const override;
    AnsiString TabCaption(int index) const override;
    bool SelectTab(int index) override;

private:
    std::unique_ptr<TStringList> FTabs;
};

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* GetPageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* value);
    int GetPageIndex() const;
    void SetPageIndex(int value);
    bool GetTabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    // The index among the visible tabs; -1 when the tab is hidden.
    int GetTabIndex() const;
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void CMTextChanged(TMessage& message) override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
    int FImageIndex = -1;
};

class TPageControl : public TCustomTabControl {
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* GetPages(int index) const;
    TTabSheet* Pages(int index) const { return GetPages(index); }
    TTabSheet* GetActivePage() const { return FActivePage; }
    // Shows the page (nullptr: none); a page of another control raises EInvalidOperation. OnChanging
    // and OnChange are not called for a change made by code.
    void SetActivePage(TTabSheet* page);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int value);
    // The next (or previous) page with a visible tab after the active one, wrapping around.
    TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
    void SelectNextPage(bool goForward, bool checkTabVisible = true);
    // The sheet that holds a docked client, or none.
    TTabSheet* GetPageFromDockClient(TControl* client) const;
    // The docked client whose tab is at a client point (a dock site only), or none.
    TControl* GetDockClientFromMousePos(TPoint mousePos);
    // The dock rectangle over the page control is the whole control; it takes no client of its own again.
    void DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept) override;
    void GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock) override;

protected:
    // Docking (ComCtrlsDock.cpp): a docked control gets a sheet of its own, captioned as a form's caption
    // (its first line) and shown when the control is visible; the sheet goes when the control undocks.
    void CMDockClient(TMessage& message) override;
    void CMUndockClient(TMessage& message) override;
    void CMDockNotification(TMessage& message) override;
    void DoAddDockClient(TControl* client, const TRect& rect) override;
    // A press on a docked client's tab starts dragging the client; a double click floats it.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    int TabCount() const override;
    AnsiString TabCaption(int index) const override;
    // A sheet's own (wide) caption.
    WideString TabDisplayCaption(int index) const override;
    int TabImageIndex(int tabIndex) const override;
    bool TabShown(int index) const override;
    bool SelectTab(int index) override;
    void AlignControls(TControl* control, TRect& rect) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);
    void ShowActivePage();
    void SyncTabIndex();
    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
    TTabSheet* FNewDockSheet = nullptr;   // while a client docks
};

// --- up-down, progress bar, track bar -------------------------------------------------------------------

enum TUDBtnType { btNext, btPrev };
enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* sender, TUDBtnType button)>;
using TUDChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

class TUpDown : public TCustomControl {
public:
    explicit TUpDown(TComponent* owner);
    int GetMin() const { return FMin; }
    void SetMin(int value);
    int GetMax() const { return FMax; }
    void SetMax(int value);
    // Kept within Min..Max; the associated control shows it.
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    int GetIncrement() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }
    bool GetWrap() const { return FWrap; }
    void SetWrap(bool value) { FWrap = value; }
    // Thousands separators in the associated control's text.
    bool GetThousands() const { return FThousands; }
    void SetThousands(bool value);
    bool GetArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool value) { FArrowKeys = value; }
    TUDOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation value);
    TUDAlignButton GetAlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton value);
    // The control whose text shows the position; the up-down sits beside it.
    TWinControl* GetAssociate() const { return FAssociate; }
    void SetAssociate(TWinControl* value);
    // One step as a click on a button does (OnChanging may refuse; OnClick follows).
    void Step(TUDBtnType button);
    void Notification(TComponent* component, TOperation operation) override;
    ~TUpDown() override;

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    void UpdateAssociate();
    void PlaceBesideAssociate();
    int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FWrap = false;
    bool FThousands = true;
    bool FArrowKeys = true;
    TUDOrientation FOrientation = udVertical;
    TUDAlignButton FAlignButton = udRight;
    TWinControl* FAssociate = nullptr;
    TWndMethod FAssociateProc;   // the associated control's window procedure before ours
    int FPressed = -1;   // TUDBtnType of the button held down
};

// Scoped: the string grid's print borders use the same short names.
enum class TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TCustomControl {
public:
    explicit TProgressBar(TComponent* owner);
    int GetMin() const { return FMin; }
    void SetMin(int value);
    int GetMax() const { return FMax; }
    void SetMax(int value);
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    int GetStep() const { return FStep; }
    void SetStep(int value) { FStep = value; }
    // Advances by Step (StepBy: by delta), wrapping to Min after Max as the classic bar does.
    void StepIt();
    void StepBy(int delta);
    bool GetSmooth() const { return FSmooth; }
    void SetSmooth(bool value);
    TProgressBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation value);
    // The filled part in client coordinates.
    TRect BarRect() const;

protected:
    void Paint() override;

private:
    int FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
    bool FSmooth = false;
    TProgressBarOrientation FOrientation = TProgressBarOrientation::pbHorizontal;
};

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

class TTrackBar : public TCustomControl {
public:
    explicit TTrackBar(TComponent* owner);
    int GetMin() const { return FMin; }
    void SetMin(int value);
    int GetMax() const { return FMax; }
    void SetMax(int value);
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    int GetFrequency() const { return FFrequency; }
    void SetFrequency(int value);
    int GetLineSize() const { return FLineSize; }
    void SetLineSize(int value) { FLineSize = value; }
    int GetPageSize() const { return FPageSize; }
    void SetPageSize(int value) { FPageSize = value; }
    TTrackBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation value);
    TTickStyle GetTickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle value);
    TTickMark GetTickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMark value);
    // Manual ticks (tsManual).
    void SetTick(int value);
    void ClearTicks();
    // The thumb's rectangle and the position a client point stands for.
    TRect ThumbRect() const;
    int PositionAt(int x, int y) const;
    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void WMGetDlgCode(TMessage& message) override;

private:
    TRect Channel() const;
    void ChangePosition(int value);
    int FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
    TTrackBarOrientation FOrientation = trHorizontal;
    TTickStyle FTickStyle = tsAuto;
    TTickMark FTickMarks = tmBottomRight;
    std::vector<int> FTicks;
    bool FDragging = false;
};

// --- date and time ---------------------------------------------------------------------------------

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };

class TMonthCalendar;

// A date or a time edited field by field: Left and Right choose the field, Up and Down change it
// (within its range, without carrying into the next field), digits type it. DateTime always carries
// the full date and time, whatever Kind shows. A date picker drops a month calendar down from its
// button (or Alt+Down, F4): a day clicked there or Enter sets the date, Escape closes it unchanged.
class TDateTimePicker : public TCustomControl {
public:
    explicit TDateTimePicker(TComponent* owner);
    ~TDateTimePicker() override;
    TDateTime GetDateTime() const { return FDateTime; }
    void SetDateTime(TDateTime value);
    // The date part (the time of day is kept) and the time part (the date is kept).
    TDateTime GetDate() const;
    void SetDate(TDateTime value);
    TDateTime GetTime() const;
    void SetTime(TDateTime value);
    TDateTimeKind GetKind() const { return FKind; }
    void SetKind(TDateTimeKind value);
    TDTDateFormat GetDateFormat() const { return FDateFormat; }
    void SetDateFormat(TDTDateFormat value);
    // A format of its own ("" uses the short or long date format, or the long time format).
    AnsiString GetFormat() const { return FFormat; }
    void SetFormat(const AnsiString& value);
    // 0: no limit. A value outside the limits is brought inside them.
    TDateTime GetMinDate() const { return FMinDate; }
    void SetMinDate(TDateTime value);
    TDateTime GetMaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime value);
    bool GetShowCheckbox() const { return FShowCheckbox; }
    void SetShowCheckbox(bool value);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool value);
    // The text shown, and the field the keys change (0 = first field of the format).
    AnsiString DisplayText() const;
    int GetSelectedField() const { return FField; }
    void SetSelectedField(int value);
    // The drop-down calendar (a date picker only); null while it is closed.
    bool GetDroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool value);
    TMonthCalendar* DropDownCalendar() const { return FDroppedDown ? FCalendar.get() : nullptr; }
    // The button that drops the calendar down; empty for a time picker.
    TRect DropDownButtonRect() const;
    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void Paint() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(WideChar& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMGetDlgCode(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void CMExit(TMessage& message) override;

private:
    friend class TDropDownCalendar;
    void CalendarPicked(TDateTime day);
    enum TFieldKind { fkDay, fkMonth, fkYear, fkHour, fkMinute, fkSecond, fkAmPm };
    struct TField {
        TFieldKind Kind;
        int Start;      // in the format
        int Length;
    };
    AnsiString EffectiveFormat() const;
    std::vector<TField> Fields() const;
    void ChangeField(TFieldKind kind, int delta, int typedValue = -1);
    void Store(TDateTime value, bool notify);
    TDateTime FDateTime = 0;
    TDateTimeKind FKind = dtkDate;
    TDTDateFormat FDateFormat = dfShort;
    AnsiString FFormat;
    TDateTime FMinDate = 0;
    TDateTime FMaxDate = 0;
    bool FShowCheckbox = false;
    bool FChecked = true;
    int FField = 0;
    AnsiString FTyped;
    // Kept after closing (hidden): a day clicked on it closes it from inside its own mouse handling.
    std::unique_ptr<TMonthCalendar> FCalendar;
    bool FDroppedDown = false;
};

// The days of one month to show in bold: bit d - 1 for day d.
using TOnGetMonthInfoEvent = std::function<void(TObject* sender, Word year, Word month, Cardinal& monthBoldInfo)>;

// One month as a grid of days with the month's name and buttons for the previous and next month.
// Leading and trailing days of the neighbouring months fill the grid.
class TMonthCalendar : public TCustomControl {
public:
    explicit TMonthCalendar(TComponent* owner);
    // The months the grid shows days of, the partly shown ones included: their count, and the first
    // and last shown day.
    int GetMonthRange(TDateTime& first, TDateTime& last) const;
    // The day states (bold days) of the months of GetMonthRange, first month first. A mask list of
    // another length changes nothing and answers false.
    bool SetDayState(const std::vector<Cardinal>& monthBoldInfo);
    bool IsDayBold(TDateTime day) const;
    // Asks OnGetMonthInfo for every month of the range and shows the answers. Done on its own when the
    // window is made and when the shown month changes.
    void RequestDayStates();
    // Sets the bits of the given days (1 to 31; others are ignored) in monthBoldInfo.
    static void BoldDays(const std::vector<int>& days, Cardinal& monthBoldInfo);
    TOnGetMonthInfoEvent OnGetMonthInfo;
    TDateTime GetDate() const { return FDate; }
    void SetDate(TDateTime value);
    // The day under a client point (0 when none); the month shown, as its first day.
    TDateTime DayAt(int x, int y) const;
    TDateTime GetVisibleMonth() const { return FMonth; }
    void ShowMonth(TDateTime anyDayOfMonth);
    TRect PrevButtonRect() const;
    TRect NextButtonRect() const;
    TNotifyEvent OnClick;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void WMGetDlgCode(TMessage& message) override;
    // A click on the month buttons turns the month (true); the day under any other point is DayAt's.
    bool TurnMonthAt(int x, int y);
    void CreateWnd() override;

private:
    void Select(TDateTime value);
    TRect DayRect(int row, int column) const;
    TDateTime FDate = 0;
    TDateTime FMonth = 0;
    TDateTime FDayStateFirst = 0;          // the first month of FDayStates
    std::vector<Cardinal> FDayStates;
};

// --- list view ----------------------------------------------------------------------------------------

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
class TListView;
class TListItems;
class TListItem;

// Owner-data lists: what a search asks for, and which parts of an item a fetch should fill.
enum TItemFind { ifData, ifPartialString, ifExactString, ifNearest };
enum TSearchDirection { sdLeft, sdRight, sdAbove, sdBelow, sdAll };
enum TItemRequestKind { irText, irImage, irParam, irState, irIndent };
using TItemRequest = TSet<TItemRequestKind>;
// The class of the items a list view makes: a maker of one item for the collection.
using TListItemClass = std::function<std::unique_ptr<TListItem>(TListItems* owner)>;
template <class T>
TListItemClass ListItemClass()
{
    return [](TListItems* owner) -> std::unique_ptr<TListItem> { return std::make_unique<T>(owner); };
}

class TListColumn : public TCollectionItem {
public:
    explicit TListColumn(TCollection* collection);
    void Assign(TPersistent* source) override;
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    int GetWidth() const { return FWidth; }
    void SetWidth(int value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    AnsiString FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
};

class TListColumns : public TCollection {
public:
    explicit TListColumns(TListView* owner, TCollectionItemClass itemClass = CollectionItemClass<TListColumn>());
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* GetItem(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    TListColumn* Items(int index) const { return GetItem(index); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* item) override;

private:
    TListView* FOwner;
};

class TListItem : public TPersistent {
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    AnsiString GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    // The texts of the second and later report columns.
    TStrings* GetSubItems() const { return FSubItems.get(); }
    TStrings* SubItems() const { return FSubItems.get(); }
    void* GetData() const { return FData; }
    void SetData(void* value) { FData = value; }
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool GetSelected() const;
    void SetSelected(bool value);
    // Indent in image widths of the small images (report and list styles).
    int GetIndent() const { return FIndent; }
    void SetIndent(int value);
    // An image of the list view's StateImages drawn left of the item's image (-1: none).
    int GetStateIndex() const { return FStateIndex; }
    void SetStateIndex(int value);
    // An overlay of the item's image list (see TCustomImageList::Overlay) drawn over its image (-1: none).
    int GetOverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(int value);
    int GetIndex() const;
    TPersistent* GetOwner() const override;
    TListItems* GetOwnerItems() const { return FOwner; }
    TListView* GetListView() const;
    void Delete();

private:
    friend class TListItems;
    friend class TListView;
    TListItems* FOwner;
    AnsiString FCaption;
    std::unique_ptr<TStringList> FSubItems;
    void* FData = nullptr;
    int FImageIndex = -1;
    bool FSelected = false;
    int FIndent = 0;
    int FStateIndex = -1;
    int FOverlayIndex = -1;
    int FVirtualIndex = -1;   // the item an owner-data list filled this scratch item for
};

class TListItems : public TPersistent {
public:
    explicit TListItems(TListView* owner);
    ~TListItems() override;
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int GetCount() const { return FVirtualCount >= 0 ? FVirtualCount : static_cast<int>(FItems.size()); }
    int Count() const { return GetCount(); }
    // An owner-data list has no items of its own: Count says how many it shows, and GetItem answers one
    // scratch item filled for that index by the list view's OwnerDataFetch (valid until the next
    // GetItem). Add and Insert raise EListError there. Outside owner-data mode SetCount does nothing.
    void SetCount(int value);
    TListItem* GetItem(int index) const;
    TListItem* Item(int index) const { return GetItem(index); }
    int IndexOf(const TListItem* item) const;
    void BeginUpdate();
    void EndUpdate();
    TListView* GetOwnerView() const { return FOwner; }

private:
    friend class TListItem;
    friend class TListView;
    void Changed();
    TListView* FOwner;
    std::vector<std::unique_ptr<TListItem>> FItems;
    int FUpdateCount = 0;
    int FVirtualCount = -1;                   // -1: the list holds its items
    mutable std::unique_ptr<TListItem> FScratch;
    mutable bool FFetching = false;
};

using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, TListColumn* column)>;
using TLVCompareEvent = std::function<void(TObject* sender, TListItem* item1, TListItem* item2, int data, int& compare)>;
using TLVOwnerDataEvent = std::function<void(TObject* sender, TListItem* item)>;
using TLVOwnerDataFindEvent = std::function<void(TObject* sender, TItemFind find, const AnsiString& findString, const TPoint& findPosition,
                                                 void* findData, int startIndex, TSearchDirection direction, bool wrap, int& index)>;
using TLVCreateItemClassEvent = std::function<void(TObject* sender, TListItemClass& itemClass)>;

// Items in rows (vsReport, with column headers and sub-items; vsList and vsSmallIcon one text per row)
// or in a grid of large icons (vsIcon). Up and Down move the selection and keep it in view.
class TListView : public TCustomControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;
    TListColumns* GetColumns() const { return FColumns.get(); }
    TListColumns* Columns() const { return FColumns.get(); }
    TListItems* GetItems() const { return FItems.get(); }
    TListItems* Items() const { return FItems.get(); }
    TViewStyle GetViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle value);
    // The first selected item, nullptr for none; setting selects that one alone.
    TListItem* GetSelected() const;
    void SetSelected(TListItem* item);
    int GetItemIndex() const;
    void SetItemIndex(int value);
    int GetSelCount() const;
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool GetRowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value);
    bool GetGridLines() const { return FGridLines; }
    void SetGridLines(bool value);
    bool GetShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool value);
    TCustomImageList* GetSmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* value);
    TCustomImageList* GetLargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList* value);
    int GetTopIndex() const { return FTopIndex; }
    void SetTopIndex(int value);
    // The item in the first shown row; nullptr for an empty list.
    TListItem* GetTopItem() const;
    // The item with the focus (where the keys move from and a shift-click extends from); nullptr: none.
    TListItem* GetItemFocused() const;
    void SetItemFocused(TListItem* item);
    // The item drawn highlighted as the place a drag would drop on; nullptr: none. It is forgotten when
    // it is deleted.
    TListItem* GetDropTarget() const;
    void SetDropTarget(TListItem* item);
    // The item under a client point (nullptr over none) and an item's rectangle.
    TListItem* GetItemAt(int x, int y) const;
    TRect ItemRect(int index) const;
    // The column header under a client x in vsReport (-1 over none).
    int ColumnAtPos(int x) const;
    // Sorts the items with OnCompare, else by caption (case-insensitive). An owner-data list is sorted
    // by its owner: nothing happens.
    void AlphaSort();
    void Notification(TComponent* component, TOperation operation) override;
    // Owner-data (virtual) mode: the items live with the owner, who tells Items.Count and fills each
    // item on request (OnData). Switching clears the items and the selection.
    bool GetOwnerData() const { return FOwnerData; }
    void SetOwnerData(bool value);
    TCustomImageList* GetStateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* value);
    // The first item from startIndex (that item too when inclusive) whose shown caption equals value
    // ignoring case, or begins with it when partial; wrap goes on from the first item. An owner-data
    // list asks OwnerDataFind. -1: none.
    int FindCaptionIndex(int startIndex, const WideString& value, bool partial, bool inclusive, bool wrap);
    // Characters typed within a second of each other select the next item whose caption begins with
    // them (the same character again steps through the items that begin with it).
    WideString GetSearchStringW() const { return FSearchText; }
    AnsiString GetSearchString() const;

    TLVSelectItemEvent OnSelectItem;
    TNotifyEvent OnChange;
    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVOwnerDataEvent OnData;
    TLVOwnerDataFindEvent OnDataFind;
    // Asked once per item made: may put another maker (of a TListItem descendant) in place.
    TLVCreateItemClassEvent OnCreateItemClass;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word& key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void WMGetDlgCode(TMessage& message) override;
    void KeyPress(WideChar& key) override;
    std::unique_ptr<TControlActionLink> CreateActionLink() override;
    // Builds every new item; a descendant answers its own item class. The default makes a TListItem,
    // or what OnCreateItemClass puts in its place.
    virtual std::unique_ptr<TListItem> CreateListItem(TListItems* owner);
    // Owner-data mode: fills a cleared item for its index (OnData when assigned; false without it), and
    // answers a search (OnDataFind with the 8-bit string; -1 without it).
    virtual bool OwnerDataFetch(TListItem* item, TItemRequest request);
    virtual int OwnerDataFind(TItemFind find, const WideString& findString, const TPoint& findPosition, void* findData, int startIndex,
                              TSearchDirection direction, bool wrap);
    // The text shown in column (0: the caption, n: sub-item n - 1; empty past the sub-items), and the
    // header text of a column. The defaults widen the 8-bit texts from the process code page.
    virtual WideString ItemDisplayText(TListItem* item, int column);
    virtual WideString ColumnDisplayText(TListColumn* column);
    // AlphaSort's order when OnCompare is not assigned.
    virtual int CompareItems(TListItem* item1, TListItem* item2);
    // Puts another column collection (of a descendant's column class) in place of the columns.
    void ReplaceColumns(std::unique_ptr<TListColumns> columns);

private:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    int RowHeight() const;
    int HeaderHeight() const;
    int VisibleRows() const;
    int IconColumns() const;
    void ItemSelectionChanged(TListItem* item);
    void MakeVisible(int index);
    bool SelectedAt(int index) const;
    // An item index went: the drop target follows its item.
    void DropIndexGone(int index);
    // Selects exactly the indexes in [from, to] (none for from > to), telling each change.
    void SelectRange(int from, int to);
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    TViewStyle FViewStyle = vsIcon;
    bool FMultiSelect = false;
    bool FRowSelect = false;
    bool FGridLines = false;
    bool FShowColumnHeaders = true;
    TCustomImageList* FSmallImages = nullptr;
    TCustomImageList* FLargeImages = nullptr;
    int FTopIndex = 0;
    int FFocusIndex = -1;
    int FDropIndex = -1;
    bool FDestroying = false;
    bool FOwnerData = false;
    std::set<int> FVirtualSelection;   // owner-data mode: the selected indexes
    TCustomImageList* FStateImages = nullptr;
    WideString FSearchText;
    DWORD FSearchTick = 0;
};

// --- tree view ----------------------------------------------------------------------------------------

VD_DECLARE_EXCEPTION(ETreeViewError, Exception);

class TTreeNodes;
class TTreeView;
using HTREEITEM = std::uintptr_t;

class TTreeNode : public TPersistent {
public:
    TTreeNode(TTreeNodes* owner, TTreeNode* parent);
    ~TTreeNode() override;
    AnsiString GetText() const { return FText; }
    void SetText(const AnsiString& value);
    void* GetData() const { return FData; }
    void SetData(void* value) { FData = value; }
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int GetSelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int value) { FSelectedIndex = value; }
    TTreeNode* GetParent() const { return FParent; }
    int GetCount() const { return static_cast<int>(FChildren.size()); }
    TTreeNode* GetItem(int index) const;
    bool GetHasChildren() const { return !FChildren.empty(); }
    // The position among its siblings, and the depth (0 for a top-level node).
    int GetIndex() const;
    int GetLevel() const;
    // The position in the whole tree, counted depth first.
    int GetAbsoluteIndex() const;
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node depth first (children first), whatever is expanded.
    TTreeNode* GetNext() const;
    // The node before this one depth first: the deepest last descendant of the previous sibling, else
    // the parent.
    TTreeNode* GetPrev() const;
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
    // The sibling after or before value, one of this node's children (nullptr for nullptr).
    TTreeNode* GetNextChild(TTreeNode* value) const { return value ? value->GetNextSibling() : nullptr; }
    TTreeNode* GetPrevChild(TTreeNode* value) const { return value ? value->GetPrevSibling() : nullptr; }
    // The next and previous row a user sees: nodes inside collapsed branches are passed over; a node
    // that is not visible itself has neither.
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    // Child index takes over the text, data and images of value.
    void SetItem(int index, TTreeNode* value);
    void Assign(TPersistent* source) override;
    // The node's handle: unique in its tree for the node's life, never reused; TTreeNodes::GetNode finds it.
    HTREEITEM GetItemId() const { return FItemId; }
    bool GetExpanded() const { return FExpanded; }
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool GetSelected() const;
    void SetSelected(bool value);
    // Visible: every ancestor expanded.
    bool IsVisible() const;
    void Delete();
    TTreeNodes* GetOwnerNodes() const { return FOwner; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNodes* FOwner;
    TTreeNode* FParent;
    std::vector<TTreeNode*> FChildren;   // owned
    HTREEITEM FItemId = 0;
    AnsiString FText;
    void* FData = nullptr;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    bool FExpanded = false;
};

// Where a node is added beside or under a relative node: after its last sibling, before its first, as its
// last or first child, or in front of it.
enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

class TTreeNodes : public TPersistent {
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes() override;
    // A node after the last sibling of sibling (at the top level when sibling is nullptr).
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddFirst(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
    TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text);
    // A node in front of node, among its siblings.
    TTreeNode* Insert(TTreeNode* node, const AnsiString& text);
    // Like Insert, with a node object the caller made for this collection (CreateNode of the tree view,
    // parent still unset); the collection owns it from here. Data takes ptr.
    TTreeNode* InsertNode(TTreeNode* node, TTreeNode* sibling, const AnsiString& text, void* ptr);
    // The node with the given handle, nullptr when none has it.
    TTreeNode* GetNode(HTREEITEM itemId) const;
    // GetNodeFromIndex keeps the last node it found, so a loop over the indexes walks the tree once;
    // structural changes drop it, and so does this.
    void ClearCache() { FNodeCache = {}; }
    void Delete(TTreeNode* node);
    void Clear();
    // Every node of the tree, depth first.
    int GetCount() const;
    int Count() const { return GetCount(); }
    TTreeNode* GetNodeFromIndex(int index) const;
    TTreeNode* Item(int index) const { return GetNodeFromIndex(index); }
    TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
    void BeginUpdate();
    void EndUpdate();
    TTreeView* GetOwnerView() const { return FOwner; }

private:
    friend class TTreeNode;
    friend class TTreeView;
    TTreeNode* InsertAt(TTreeNode* parent, int index, const AnsiString& text);
    TTreeNode* Attach(TTreeNode* node, TTreeNode* parent, int index, const AnsiString& text);
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent) { return parent ? parent->FChildren : FRoots; }
    void Changed();
    TTreeView* FOwner;
    std::vector<TTreeNode*> FRoots;   // owned
    int FUpdateCount = 0;
    struct TNodeCache {
        int Index = -1;
        TTreeNode* Node = nullptr;
    };
    mutable TNodeCache FNodeCache;
    HTREEITEM FNextItemId = 1;
    std::unordered_map<HTREEITEM, TTreeNode*> FItemIds;
};

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVChangingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowChange)>;
using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
// The class of the nodes a tree view makes: a maker of one node for the collection and parent.
using TTreeNodeClass = std::function<TTreeNode*(TTreeNodes* owner, TTreeNode* parent)>;
template <class T>
TTreeNodeClass TreeNodeClass()
{
    return [](TTreeNodes* owner, TTreeNode* parent) -> TTreeNode* { return new T(owner, parent); };
}
using TTVCreateNodeClassEvent = std::function<void(TObject* sender, TTreeNodeClass& nodeClass)>;

// Nodes in rows, indented by level, with expand buttons and lines. Up and Down move through the shown
// rows; Left collapses or goes to the parent, Right expands or goes to the first child.
class TTreeView : public TCustomControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;
    TTreeNodes* GetItems() const { return FItems.get(); }
    TTreeNodes* Items() const { return FItems.get(); }
    TTreeNode* GetSelected() const { return FSelected; }
    // Selecting asks OnChanging (false keeps the selection), expands the ancestors and scrolls.
    void SetSelected(TTreeNode* node);
    TTreeNode* GetTopItem() const;
    // Scrolls so that node is the first shown row (its ancestors expanded), as far as the rows allow.
    void SetTopItem(TTreeNode* node);
    // The selected nodes, into list (cleared first; the one selected node, or none); answers the
    // selected node.
    TTreeNode* GetSelections(TList* list) const;
    // The node drawn highlighted as the place a drag would drop on; nullptr: none. Forgotten when it goes.
    TTreeNode* GetDropTarget() const { return FDropTarget; }
    void SetDropTarget(TTreeNode* node);
    int GetIndent() const { return FIndent; }
    void SetIndent(int value);
    bool GetShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool value);
    bool GetShowLines() const { return FShowLines; }
    void SetShowLines(bool value);
    bool GetShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* value);
    // The shown row under a client point (nullptr under the last), and a node's row rectangle.
    TTreeNode* GetNodeAt(int x, int y) const;
    TRect NodeRect(TTreeNode* node) const;
    // The expand button's rectangle of a node with children.
    TRect ButtonRect(TTreeNode* node) const;
    void FullExpand();
    void FullCollapse();
    void Notification(TComponent* component, TOperation operation) override;
    // Orders the siblings of every level (only the top level when recurse is false) by compare
    // (negative: node1 first); equal nodes keep their order.
    void SortNodes(const std::function<int(TTreeNode* node1, TTreeNode* node2)>& compare, bool recurse = true);

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnExpanded;
    TTVExpandedEvent OnCollapsed;
    // Asked once per node made: may put another maker (of a TTreeNode descendant) in place.
    TTVCreateNodeClassEvent OnCreateNodeClass;
    TTVExpandedEvent OnDeletion;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DblClick() override;
    void KeyDown(Word& key, TShiftState shift) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void WMGetDlgCode(TMessage& message) override;
    // Builds every new node; a descendant answers its own node class.
    // Makes every new node: a TTreeNode, or what OnCreateNodeClass puts in its place.
    virtual TTreeNode* CreateNode(TTreeNodes* owner, TTreeNode* parent);
    // The text shown for a node; the default widens its 8-bit text from the process code page.
    virtual WideString NodeDisplayText(TTreeNode* node);
    // Puts another node collection (a descendant's) in place of the nodes.
    void ReplaceNodes(std::unique_ptr<TTreeNodes> nodes);

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    std::vector<TTreeNode*> ShownRows() const;
    int RowHeight() const;
    int VisibleRows() const;
    void MakeVisible(TTreeNode* node);
    void NodeGone(TTreeNode* node);
    std::unique_ptr<TTreeNodes> FItems;
    TTreeNode* FSelected = nullptr;
    TTreeNode* FDropTarget = nullptr;
    int FTopRow = 0;
    int FIndent = 19;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
    TCustomImageList* FImages = nullptr;
    bool FDestroying = false;
};
