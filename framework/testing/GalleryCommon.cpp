// The common controls' part of the gallery.
#include "framework/testing/GalleryCommon.h"

#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsBars.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/SysUtils.h"

#include <vector>

namespace {

// A tool bar of captioned buttons in one row, as wide as its buttons.
TToolBar* AddCaptionedToolBar(TComponent* owner, TWinControl* parent, const std::vector<AnsiString>& captions)
{
    auto* bar = new TToolBar(owner);
    bar->SetAlign(alNone);
    bar->SetWrapable(false);
    bar->SetShowCaptions(true);
    bar->SetParent(parent);
    // With wrapping off, the generous width gives the buttons room to line up in one row while
    // they are added; it is cut to size below.
    bar->SetBounds(0, 0, 2000, 22);
    TToolButton* last = nullptr;
    for (const AnsiString& caption : captions) {
        last = new TToolButton(owner);
        last->SetCaption(caption);
        last->SetParent(bar);
    }
    // The right edge of the last button becomes the bar's width: a last button at 60 that is 50
    // wide gives 110. The list of captions must hold at least one entry, since last is null until
    // the loop has run.
    bar->SetWidth(last->GetLeft() + last->GetWidth());
    return bar;
}

}  // namespace

// Keeps owner and visual parent apart: each control is created with parent as its owner, while
// SetParent puts it on a tab page, tool bar or frame. Freeing parent therefore frees them all, and
// positions are relative to the container that shows the control. A container has to be created
// before the controls placed in it.
void AddCommonControlsToGallery(TWinControl* parent)
{
    auto* status = new TStatusBar(parent);
    status->SetName("GalleryStatusBar");
    status->SetParent(parent);
    // One panel for each alignment: left, centred and right.
    const struct { const char* text; int width; TAlignment alignment; } panels[] = {
        {"COM1 9600", 90, taLeftJustify}, {"Operator", 110, taCenter}, {"12:00", 60, taRightJustify}};
    for (const auto& p : panels) {
        TStatusPanel* panel = status->GetPanels()->Add();
        panel->SetText(p.text);
        panel->SetWidth(p.width);
        panel->SetAlignment(p.alignment);
    }

    auto* pages = new TPageControl(parent);
    pages->SetName("GalleryPages");
    pages->SetParent(parent);
    pages->SetBounds(8, 8, 320, 190);
    auto* controlsPage = new TTabSheet(parent);
    controlsPage->SetCaption("Controls");
    controlsPage->SetPageControl(pages);
    auto* listsPage = new TTabSheet(parent);
    listsPage->SetCaption("Lists");
    listsPage->SetPageControl(pages);
    auto* datesPage = new TTabSheet(parent);
    datesPage->SetCaption("Dates");
    datesPage->SetPageControl(pages);

    auto* tools = new TToolBar(parent);
    tools->SetParent(controlsPage);
    tools->SetShowCaptions(true);
    for (const char* caption : {"Open", "-", "Start", "Stop"}) {
        auto* button = new TToolButton(parent);
        // The caption doubles as the description of the button: a leading dash stands for a
        // separator, which gets no caption.
        if (caption[0] == '-') {
            button->SetStyle(tbsSeparator);
        } else {
            button->SetCaption(caption);
            // The second letter picks the style. "Start" and "Stop" have a t there and become
            // grouped check buttons, while "Open" stays a plain button; a new caption with t in
            // second place would join the group.
            button->SetStyle(caption[1] == 't' ? tbsCheck : tbsButton);
            button->SetGrouped(caption[1] == 't');
        }
        button->SetParent(tools);
    }

    auto* upDown = new TUpDown(parent);
    upDown->SetParent(controlsPage);
    upDown->SetBounds(10, 40, 17, 24);
    upDown->SetPosition(40);

    auto* progress = new TProgressBar(parent);
    progress->SetParent(controlsPage);
    progress->SetBounds(40, 44, 200, 16);
    progress->SetPosition(60);

    auto* track = new TTrackBar(parent);
    track->SetParent(controlsPage);
    track->SetBounds(10, 72, 240, 45);
    track->SetPosition(3);

    auto* list = new TListView(parent);
    list->SetParent(listsPage);
    list->SetBounds(4, 4, 170, 150);
    list->SetViewStyle(vsReport);
    list->GetColumns()->Add()->SetCaption("Chamber");
    list->GetColumns()->Add()->SetCaption("Ts");
    for (int i = 1; i <= 4; ++i) {
        TListItem* item = list->GetItems()->Add();
        item->SetCaption("Chamber " + IntToStr(i));
        // The caption fills the first column and the first subitem the second, giving 63, 66, 69
        // and 72 for the four chambers.
        item->GetSubItems()->Add(IntToStr(60 + i * 3));
    }
    // Indices start at 0, so this selects "Chamber 2".
    list->SetItemIndex(1);

    auto* tree = new TTreeView(parent);
    tree->SetParent(listsPage);
    tree->SetBounds(178, 4, 130, 150);
    // A null parent node makes this a root of the tree.
    TTreeNode* plant = tree->GetItems()->Add(nullptr, "Plant");
    TTreeNode* kiln = tree->GetItems()->AddChild(plant, "Kiln 1");
    tree->GetItems()->AddChild(kiln, "Chamber 1");
    tree->GetItems()->AddChild(kiln, "Chamber 2");
    // Comes after the last node is added, as it opens the nodes that exist at the time of the
    // call.
    tree->FullExpand();

    auto* date = new TDateTimePicker(parent);
    date->SetParent(datesPage);
    date->SetBounds(4, 4, 120, 21);
    auto* time = new TDateTimePicker(parent);
    time->SetParent(datesPage);
    time->SetBounds(130, 4, 90, 21);
    time->SetKind(dtkTime);
    auto* calendar = new TMonthCalendar(parent);
    calendar->SetParent(datesPage);
    calendar->SetBounds(4, 30, 191, 128);

    // A tab control: one set of controls whose contents follow the chosen tab.
    auto* halls = new TTabControl(parent);
    halls->SetName("GalleryTabs");
    halls->SetParent(parent);
    halls->SetBounds(340, 8, 300, 100);
    for (const char* hall : {"North hall", "South hall", "Yard"})
        halls->GetTabs()->Add(hall);
    auto* hallLabel = new TLabel(parent);
    hallLabel->SetParent(halls);
    hallLabel->SetBounds(12, 36, 260, 17);
    // Repeats the first entry of contents below, because the handler is assigned later and has not
    // run yet; change both together.
    hallLabel->SetCaption("Kilns 1 to 4, steaming");
    // The pointers are captured by value, since the local variables are gone when a tab is chosen.
    // Both controls belong to parent.
    halls->OnChange = [halls, hallLabel](TObject*) {
        // Entry i belongs to tab i, and the tab index is used directly, so it must lie in 0 to 2.
        // A new tab needs a new entry here, in the same order.
        static const char* const contents[] = {"Kilns 1 to 4, steaming", "Kilns 5 and 6, drying", "Stacks waiting"};
        hallLabel->SetCaption(contents[halls->GetTabIndex()]);
    };

    // A control bar with two tool bars as bands.
    auto* bands = new TControlBar(parent);
    bands->SetName("GalleryControlBar");
    bands->SetParent(parent);
    bands->SetBounds(8, 206, 320, 30);
    AddCaptionedToolBar(parent, bands, {"Kilns", "Charges"});
    // The helper returns the bar already parented and sized, so MoveBand works on a finished band.
    bands->MoveBand(AddCaptionedToolBar(parent, bands, {"Report", "Print"}), 0, 160);

    // A page scroller holding a tool bar wider than itself.
    auto* scroller = new TPageScroller(parent);
    scroller->SetName("GalleryPageScroller");
    scroller->SetParent(parent);
    scroller->SetBounds(340, 116, 300, 34);
    std::vector<AnsiString> chambers;
    for (int chamber = 1; chamber <= 10; ++chamber)
        chambers.push_back("Chamber " + IntToStr(chamber));
    // The strip begins as a child of parent and is then handed to the scroller through SetControl.
    // By that time the helper has set its width to that of all ten buttons.
    TToolBar* strip = AddCaptionedToolBar(parent, parent, chambers);
    scroller->SetControl(strip);

    // A frame: a reusable group of controls placed like one control.
    auto* frame = new TFrame(parent);
    frame->SetName("GalleryFrame");
    frame->SetParent(parent);
    frame->SetBounds(8, 246, 320, 80);
    auto* frameBorder = new TGroupBox(parent);
    frameBorder->SetParent(frame);
    // Fills the frame, so the label and edit inside the border move with the frame as one piece.
    frameBorder->SetAlign(alClient);
    frameBorder->SetText("Frame: operator");
    auto* operatorLabel = new TLabel(parent);
    operatorLabel->SetParent(frameBorder);
    operatorLabel->SetBounds(12, 30, 60, 17);
    operatorLabel->SetCaption("&Name:");
    auto* operatorName = new TEdit(parent);
    operatorName->SetParent(frameBorder);
    operatorName->SetBounds(80, 26, 150, 21);
    operatorName->SetText("Operator");
    // A label cannot take the focus itself; its accelerator, the N after the ampersand, passes it
    // to this edit.
    operatorLabel->SetFocusControl(operatorName);
}
