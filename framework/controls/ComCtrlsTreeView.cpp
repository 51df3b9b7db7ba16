// The tree view: nodes, the node list and the view, painted with the canvas in the classic look.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ComCtrlsInternal.h"

#include "framework/controls/ActnList.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdActns.h"
#include "framework/core/SysUtils.h"
#include "framework/core/TextCodec.h"
#include "framework/graphics/Gdi.h"
#include "framework/system/Timers.h"

#include <algorithm>
#include <cmath>

using namespace ComCtrlsInternal;

// --- TTreeNode ------------------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : FOwner(owner), FParent(parent) {}

// Deletes the whole branch and takes each id out of the map, so the map of the owner must still
// exist. The node does not unlink itself from its siblings; TTreeNodes::Delete does that
// beforehand.
TTreeNode::~TTreeNode()
{
    for (TTreeNode* child : FChildren)
        delete child;
    FOwner->FItemIds.erase(FItemId);
}

void TTreeNode::SetText(const AnsiString& value)
{
    if (value == FText)
        return;
    FText = value;
    FOwner->Changed();
}

void TTreeNode::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->Changed();
}

TTreeNode* TTreeNode::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw ETreeViewError(Format("List index out of bounds (%d)", {index}));
    return FChildren[index];
}

// Found by a linear search among the siblings. A null parent stands for the root level.
int TTreeNode::GetIndex() const
{
    const auto& siblings = FOwner->SiblingsOf(FParent);
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// A root has level 0.
int TTreeNode::GetLevel() const
{
    int level = 0;
    for (TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// Position in the order of GetNext, counting all nodes, also those in collapsed branches. It walks
// from the first node, so calling it for each node of a large tree is slow.
int TTreeNode::GetAbsoluteIndex() const
{
    int index = 0;
    for (TTreeNode* node = FOwner->GetFirstNode(); node && node != this; node = node->GetNext())
        ++index;
    return index;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& siblings = FOwner->SiblingsOf(FParent);
    const int index = GetIndex();
    return index + 1 < static_cast<int>(siblings.size()) ? siblings[index + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    const int index = GetIndex();
    return index > 0 ? FOwner->SiblingsOf(FParent)[index - 1] : nullptr;
}

// Depth first: the first child, else the next sibling of the node or of its nearest ancestor that
// has one. With A holding A1 and A2, and then B, the order is A, A1, A2, B.
TTreeNode* TTreeNode::GetNext() const
{
    if (!FChildren.empty())
        return FChildren.front();
    for (const TTreeNode* node = this; node; node = node->FParent)
        if (TTreeNode* sibling = node->GetNextSibling())
            return sibling;
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent for a
// first child. Before B comes A2, and before A1 comes A.
TTreeNode* TTreeNode::GetPrev() const
{
    TTreeNode* node = GetPrevSibling();
    if (!node)
        return FParent;
    while (TTreeNode* last = node->GetLastChild())
        node = last;
    return node;
}

// Like GetNext but passes over the children of a collapsed node. Visible means that the ancestors
// are expanded, not that the row is scrolled into view. A node in a collapsed branch gives null.
TTreeNode* TTreeNode::GetNextVisible() const
{
    if (!IsVisible())
        return nullptr;
    if (FExpanded && !FChildren.empty())
        return FChildren.front();
    for (const TTreeNode* node = this; node; node = node->FParent)
        if (TTreeNode* sibling = node->GetNextSibling())
            return sibling;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const
{
    if (!IsVisible())
        return nullptr;
    TTreeNode* node = GetPrevSibling();
    if (!node)
        return FParent;
    // Goes down only through expanded nodes; the last child of a collapsed one is not a row.
    while (node->FExpanded && !node->FChildren.empty())
        node = node->FChildren.back();
    return node;
}

void TTreeNode::SetItem(int index, TTreeNode* value) { GetItem(index)->Assign(value); }

// Copies text, data pointer and image indexes. Children, place in the tree and expanded state stay
// as they are. Both nodes then hold the same FData pointer.
void TTreeNode::Assign(TPersistent* source)
{
    auto* node = dynamic_cast<TTreeNode*>(source);
    if (!node) {
        TPersistent::Assign(source);
        return;
    }
    SetText(node->FText);
    FData = node->FData;
    SetImageIndex(node->FImageIndex);
    FSelectedIndex = node->FSelectedIndex;
}

// The event before the change may refuse it, and then nothing happens. The node need not have
// children; the state then takes effect once it gets some.
void TTreeNode::SetExpanded(bool value)
{
    if (value == FExpanded)
        return;
    TTreeView* view = FOwner->FOwner;
    bool allow = true;
    if (value && view->OnExpanding)
        view->OnExpanding(view, this, allow);
    else if (!value && view->OnCollapsing)
        view->OnCollapsing(view, this, allow);
    if (!allow)
        return;
    // Set before the selection moves, as SetSelected scrolls by the rows then shown and must count
    // without the collapsed branch.
    FExpanded = value;
    if (!value && view->FSelected && view->FSelected != this) {
        // A selection hidden inside the collapsed branch moves up to this node.
        for (TTreeNode* p = view->FSelected->FParent; p; p = p->FParent)
            if (p == this) {
                view->SetSelected(this);
                break;
            }
    }
    // Collapsing leaves fewer rows, and Changed brings the top row back into range before
    // OnCollapsed is raised.
    FOwner->Changed();
    if (value && view->OnExpanded)
        view->OnExpanded(view, this);
    else if (!value && view->OnCollapsed)
        view->OnCollapsed(view, this);
}

// Goes from the node down. A refusal by OnExpanding does not stop the recursion, so the children
// are still expanded.
void TTreeNode::Expand(bool recurse)
{
    SetExpanded(true);
    if (recurse)
        for (TTreeNode* child : FChildren)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    // The children collapse first, so a selection deep in the branch can climb one level at a
    // time, raising OnChange at each step, until it reaches this node.
    if (recurse)
        for (TTreeNode* child : FChildren)
            child->Collapse(true);
    SetExpanded(false);
}

bool TTreeNode::GetSelected() const { return FOwner->FOwner->FSelected == this; }

// Clearing acts only when this node is the selected one; a selection elsewhere is kept.
void TTreeNode::SetSelected(bool value)
{
    TTreeView* view = FOwner->FOwner;
    if (value)
        view->SetSelected(this);
    else if (view->FSelected == this)
        view->SetSelected(nullptr);
}

// Tells whether the node has a row at all; its own expanded state does not matter.
bool TTreeNode::IsVisible() const
{
    for (TTreeNode* p = FParent; p; p = p->FParent)
        if (!p->FExpanded)
            return false;
    return true;
}

void TTreeNode::Delete() { FOwner->Delete(this); }

// --- TTreeNodes -----------------------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TTreeView* owner) : FOwner(owner) {}

TTreeNodes::~TTreeNodes()
{
    // Done in the body because each node removes its id from FItemIds, which is destroyed only
    // after the body.
    for (TTreeNode* node : FRoots)
        delete node;
}

// The view creates the node, which lets OnCreateNodeClass choose its class; Attach then links it.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const AnsiString& text)
{
    return Attach(FOwner->CreateNode(this, parent), parent, index, text);
}

// Gives the node its id and links it at the index, clamped to the siblings: 9 among three siblings
// appends. From here on the tree owns the node.
TTreeNode* TTreeNodes::Attach(TTreeNode* node, TTreeNode* parent, int index, const AnsiString& text)
{
    node->FParent = parent;
    node->FText = text;
    node->FItemId = FNextItemId++;
    FItemIds[node->FItemId] = node;
    auto& siblings = SiblingsOf(parent);
    siblings.insert(siblings.begin() + std::clamp(index, 0, static_cast<int>(siblings.size())), node);
    // A new node shifts the absolute index of those after it, so the cached pair may no longer
    // fit.
    ClearCache();
    Changed();
    return node;
}

// Takes a node that was created for this list but not yet attached; an id other than zero means
// that it is already in. It goes in front of the sibling, or at the end of the roots without one.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* node, TTreeNode* sibling, const AnsiString& text, void* ptr)
{
    if (!node || node->FOwner != this || node->FItemId != 0)
        throw ETreeViewError("The node cannot be inserted into this tree");
    TTreeNode* parent = sibling ? sibling->FParent : nullptr;
    Attach(node, parent, sibling ? sibling->GetIndex() : static_cast<int>(SiblingsOf(parent).size()), text);
    node->FData = ptr;
    return node;
}

// An unknown id, or that of a deleted node, gives null instead of an exception.
TTreeNode* TTreeNodes::GetNode(HTREEITEM itemId) const
{
    const auto found = FItemIds.find(itemId);
    return found == FItemIds.end() ? nullptr : found->second;
}

// The sibling only names the level: the new node goes to the end of it, not right behind the
// sibling.
TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text)
{
    TTreeNode* parent = sibling ? sibling->FParent : nullptr;
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const AnsiString& text) { return InsertAt(sibling ? sibling->FParent : nullptr, 0, text); }

// A null parent adds a root.
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text)
{
    return InsertAt(parent, static_cast<int>(SiblingsOf(parent).size()), text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text) { return InsertAt(parent, 0, text); }

// Places the new node in front of the given one, or at the end of the roots for null.
TTreeNode* TTreeNodes::Insert(TTreeNode* node, const AnsiString& text)
{
    if (!node)
        return Add(nullptr, text);
    return InsertAt(node->FParent, node->GetIndex(), text);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node || node->FOwner != this)
        throw ETreeViewError("The node is not in this tree");
    // Must come first: NodeGone follows the parent and sibling links to move the selection, and
    // passes the nodes to OnDeletion while they still exist.
    FOwner->NodeGone(node);
    auto& siblings = SiblingsOf(node->FParent);
    // Unlinked before it is freed, so the sibling list holds no dead pointer when Changed walks
    // the tree.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
    ClearCache();
    delete node;
    Changed();
}

// The selection can hop on the way: with roots A, B, C and C selected, it goes to B, then to A,
// then to none, and OnChange is raised for B and A. The update count delays the repaint, not these
// events.
void TTreeNodes::Clear()
{
    BeginUpdate();
    while (!FRoots.empty())
        Delete(FRoots.back());
    EndUpdate();
}

// Counts the nodes of all levels by walking the tree, so keep the result rather than asking for it
// in a loop.
int TTreeNodes::GetCount() const
{
    int count = 0;
    for (TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++count;
    return count;
}

// Remembers the last node found and goes on from it, which keeps a rising loop over the indexes
// cheap: after 10, asking for 12 takes two steps. A smaller index starts again from the first
// node. Each change to the structure or order must call ClearCache.
TTreeNode* TTreeNodes::GetNodeFromIndex(int index) const
{
    TTreeNode* node = GetFirstNode();
    int i = 0;
    if (FNodeCache.Node && FNodeCache.Index <= index) {
        node = FNodeCache.Node;
        i = FNodeCache.Index;
    }
    for (; node && i < index; ++i)
        node = node->GetNext();
    // Catches a negative index and one past the end, where the walk has run out of nodes. The
    // cache is written only after this test.
    if (index < 0 || !node)
        throw ETreeViewError(Format("List index out of bounds (%d)", {index}));
    FNodeCache = {index, node};
    return node;
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

// Pairs may be nested, and the outermost one refreshes the view. A surplus call does nothing, as
// the count does not go below zero.
void TTreeNodes::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

// Keeps the top row in range after nodes have gone: with 20 rows and 8 fitting, it is at most 12.
// Nothing is done during a batch or while the view is being destroyed.
void TTreeNodes::Changed()
{
    if (FUpdateCount > 0 || FOwner->FDestroying)
        return;
    const int rows = static_cast<int>(FOwner->ShownRows().size());
    FOwner->FTopRow = std::clamp(FOwner->FTopRow, 0, std::max(0, rows - FOwner->VisibleRows()));
    FOwner->Invalidate();
}

// --- TTreeView ------------------------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TCustomControl(owner), FItems(std::make_unique<TTreeNodes>(this))
{
    SetControlStyle(GetControlStyle() + csOpaque + csDoubleClicks);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView()
{
    // Set before the nodes are freed, as NodeGone and Changed then raise no events and do not
    // touch the dying view. The list is released here while the members of the view still exist.
    FDestroying = true;
    FSelected = nullptr;
    FDropTarget = nullptr;
    FItems.reset();
}

// Called by TTreeNodes::Delete while the branch is still linked. It clears or moves the pointers
// that the view holds into that branch.
void TTreeView::NodeGone(TTreeNode* node)
{
    // The node and its whole branch go: a selection inside it moves to a neighbour.
    if (OnDeletion && !FDestroying) {
        // Reports children before their parent, so a handler can still reach the parent of each
        // node it is given.
        std::function<void(TTreeNode*)> tell = [&](TTreeNode* n) {
            for (TTreeNode* child : n->FChildren)
                tell(child);
            OnDeletion(this, n);
        };
        tell(node);
    }
    // Climbs from the drop target to the root; meeting the node means that the target lies in the
    // branch that goes.
    for (TTreeNode* p = FDropTarget; p; p = p->FParent)
        if (p == node) {
            FDropTarget = nullptr;
            break;
        }
    bool selectionInside = false;
    for (TTreeNode* p = FSelected; p; p = p->FParent)
        if (p == node)
            selectionInside = true;
    if (selectionInside) {
        // The next sibling comes first, then the previous one, then the parent. With none of them
        // the selection becomes empty, and OnChange is not raised.
        TTreeNode* next = node->GetNextSibling();
        if (!next)
            next = node->GetPrevSibling();
        if (!next)
            next = node->FParent;
        FSelected = nullptr;
        if (next && !FDestroying) {
            // Stored directly and not through SetSelected, whose OnChanging could refuse and leave
            // the selection on a node about to be freed.
            FSelected = next;
            if (OnChange)
                OnChange(this, next);
        }
    }
}

// Lists the nodes from top to bottom, entering only expanded ones; the place in this list is the
// row number that FTopRow counts in. It is built anew on each call, so callers keep a copy while
// they work.
std::vector<TTreeNode*> TTreeView::ShownRows() const
{
    std::vector<TTreeNode*> rows;
    std::function<void(const std::vector<TTreeNode*>&)> add = [&](const std::vector<TTreeNode*>& nodes) {
        for (TTreeNode* node : nodes) {
            rows.push_back(node);
            if (node->FExpanded)
                add(node->FChildren);
        }
    };
    add(FItems->FRoots);
    return rows;
}

// The font height may be negative, hence std::abs. A height of -11 gives 16, and images 16 high
// raise that to 17. The result is at least 5, so dividing by it is possible.
int TTreeView::RowHeight() const { return std::max(std::abs(GetFont()->GetHeight()) + 5, FImages ? FImages->GetHeight() + 1 : 0); }

// Counts the rows that fit whole, and at least one even in a control lower than a row.
int TTreeView::VisibleRows() const { return std::max(1, GetClientHeight() / RowHeight()); }

TTreeNode* TTreeView::GetTopItem() const
{
    const std::vector<TTreeNode*> rows = ShownRows();
    return FTopRow < static_cast<int>(rows.size()) ? rows[FTopRow] : nullptr;
}

// Opens the collapsed ancestors first, as the node has no row before that. With 20 rows and 8
// fitting, asking for row 15 sets the top to 12.
void TTreeView::SetTopItem(TTreeNode* node)
{
    if (!node)
        return;
    for (TTreeNode* p = node->FParent; p; p = p->FParent)
        if (!p->FExpanded)
            p->SetExpanded(true);
    const std::vector<TTreeNode*> rows = ShownRows();
    const auto at = std::find(rows.begin(), rows.end(), node);
    // The node can still have no row here, for instance when OnExpanding refused to open an
    // ancestor.
    if (at == rows.end())
        return;
    // The last rows stay at the bottom: the view never scrolls past them.
    const int last = std::max(0, static_cast<int>(rows.size()) - VisibleRows());
    const int top = std::min(static_cast<int>(at - rows.begin()), last);
    if (top == FTopRow)
        return;
    FTopRow = top;
    Invalidate();
}

// The view has at most one selected node, so the list, which is cleared first, gets one entry or
// none.
TTreeNode* TTreeView::GetSelections(TList* list) const
{
    list->Clear();
    if (FSelected)
        list->Add(FSelected);
    return FSelected;
}

void TTreeView::SetDropTarget(TTreeNode* node)
{
    if (node == FDropTarget)
        return;
    FDropTarget = node;
    Invalidate();
}

// Scrolls no further than needed. With 8 rows fitting and the top at 0, row 10 moves the top to 3,
// which makes it the last whole row. The node must not be null.
void TTreeView::MakeVisible(TTreeNode* node)
{
    for (TTreeNode* p = node->FParent; p; p = p->FParent)
        if (!p->FExpanded)
            p->SetExpanded(true);
    const std::vector<TTreeNode*> rows = ShownRows();
    const int row = static_cast<int>(std::find(rows.begin(), rows.end(), node) - rows.begin());
    if (row < FTopRow)
        FTopRow = row;
    else if (row >= FTopRow + VisibleRows())
        FTopRow = row - VisibleRows() + 1;
    Invalidate();
}

// Null clears the selection. OnChanging may refuse before anything is altered; OnChange comes
// last, when the selection is stored and scrolled into view. Selecting the same node again raises
// nothing.
void TTreeView::SetSelected(TTreeNode* node)
{
    if (node == FSelected)
        return;
    if (node && node->FOwner != FItems.get())
        throw ETreeViewError("The node is not in this tree");
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    if (!allow)
        return;
    FSelected = node;
    if (node)
        MakeVisible(node);
    Invalidate();
    if (OnChange)
        OnChange(this, node);
}

void TTreeView::SetIndent(int value)
{
    if (value == FIndent || value < 0)
        return;
    FIndent = value;
    Invalidate();
}

void TTreeView::SetShowButtons(bool value)
{
    if (value == FShowButtons)
        return;
    FShowButtons = value;
    Invalidate();
}

void TTreeView::SetShowLines(bool value)
{
    if (value == FShowLines)
        return;
    FShowLines = value;
    Invalidate();
}

void TTreeView::SetShowRoot(bool value)
{
    if (value == FShowRoot)
        return;
    FShowRoot = value;
    Invalidate();
}

void TTreeView::SetImages(TCustomImageList* value)
{
    if (value == FImages)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

void TTreeView::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation == opRemove && component == FImages)
        FImages = nullptr;
}

// The whole row across the client width. A row scrolled out above gets a negative top; a node in a
// collapsed branch gets an empty rectangle.
TRect TTreeView::NodeRect(TTreeNode* node) const
{
    const std::vector<TTreeNode*> rows = ShownRows();
    const auto at = std::find(rows.begin(), rows.end(), node);
    if (at == rows.end())
        return TRect();
    const int top = (static_cast<int>(at - rows.begin()) - FTopRow) * RowHeight();
    return TRect(0, top, GetClientWidth(), top + RowHeight());
}

// Empty when there is no button to draw or click, which Paint and MouseDown test by the width.
// Without FShowRoot the roots have none.
TRect TTreeView::ButtonRect(TTreeNode* node) const
{
    const TRect row = NodeRect(node);
    if (row.Height() <= 0 || !node->GetHasChildren() || !FShowButtons || (!FShowRoot && !node->FParent))
        return TRect();
    const int level = node->GetLevel() + (FShowRoot ? 1 : 0);
    // The same column as the lines in Paint. With an indent of 19, a root under FShowRoot has
    // level 1, its centre at 9 + 2 = 11, and a button from 7 to 16.
    const int centreX = (level - 1) * FIndent + FIndent / 2 + 2;
    const int centreY = (row.Top + row.Bottom) / 2;
    return TRect(centreX - 4, centreY - 4, centreX + 5, centreY + 5);
}

TTreeNode* TTreeView::GetNodeAt(int, int y) const
{
    // Division rounds towards zero, so without this test a y just above the control would hit the
    // top row.
    if (y < 0)
        return nullptr;
    const std::vector<TTreeNode*> rows = ShownRows();
    const int row = FTopRow + y / RowHeight();
    return row < static_cast<int>(rows.size()) ? rows[row] : nullptr;
}

void TTreeView::FullExpand()
{
    // Each node calls Changed as it opens; the update count turns these into one refresh at the
    // end.
    FItems->BeginUpdate();
    for (TTreeNode* node : FItems->FRoots)
        node->Expand(true);
    FItems->EndUpdate();
}

void TTreeView::FullCollapse()
{
    FItems->BeginUpdate();
    for (TTreeNode* node : FItems->FRoots)
        node->Collapse(true);
    FItems->EndUpdate();
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    if (CanFocus())
        SetFocus();
    TTreeNode* node = GetNodeAt(x, y);
    if (!node || button != mbLeft)
        return;
    const TRect buttonRect = ButtonRect(node);
    // Two pixels on either side also count. Only x needs a test, since the node was already found
    // by y, so the full row height works as the button. The click toggles the branch without
    // selecting the node.
    if (buttonRect.Width() > 0 && x >= buttonRect.Left - 2 && x < buttonRect.Right + 2) {
        node->SetExpanded(!node->FExpanded);
        return;
    }
    SetSelected(node);
}

void TTreeView::DblClick()
{
    TCustomControl::DblClick();
    if (FSelected && FSelected->GetHasChildren())
        FSelected->SetExpanded(!FSelected->FExpanded);
}

void TTreeView::KeyDown(Word& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    const std::vector<TTreeNode*> rows = ShownRows();
    if (rows.empty())
        return;
    // The row is -1 without a selection; then Up, Down and Page Up all go to the first row.
    const int row = FSelected ? static_cast<int>(std::find(rows.begin(), rows.end(), FSelected) - rows.begin()) : -1;
    const int last = static_cast<int>(rows.size()) - 1;
    switch (key) {
    case VK_UP: SetSelected(rows[std::max(0, row - 1)]); break;
    case VK_DOWN: SetSelected(rows[std::min(last, row + 1)]); break;
    case VK_HOME: SetSelected(rows.front()); break;
    case VK_END: SetSelected(rows.back()); break;
    case VK_PRIOR: SetSelected(rows[std::max(0, row - VisibleRows() + 1)]); break;
    // Moves by one row less than fit, so one row of context remains: with 8 fitting, row 3 leads
    // to 10.
    case VK_NEXT: SetSelected(rows[std::min(last, std::max(0, row) + VisibleRows() - 1)]); break;
    case VK_LEFT:
        if (!FSelected)
            return;
        // Left closes an open branch first and goes to the parent on the next press. Right mirrors
        // this: it opens the branch, then goes to the first child.
        if (FSelected->FExpanded && FSelected->GetHasChildren())
            FSelected->SetExpanded(false);
        else if (FSelected->FParent)
            SetSelected(FSelected->FParent);
        break;
    case VK_RIGHT:
        if (!FSelected || !FSelected->GetHasChildren())
            return;
        if (!FSelected->FExpanded)
            FSelected->SetExpanded(true);
        else
            SetSelected(FSelected->GetFirstChild());
        break;
    default: return;
    }
    // Zero marks the key as used; the early returns above leave it for others.
    key = 0;
}

bool TTreeView::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    const int rows = static_cast<int>(ShownRows().size());
    // One wheel notch is 120 and moves three rows, so -240 moves down by six. Smaller deltas
    // divide to zero and do not scroll.
    FTopRow = std::clamp(FTopRow - (wheelDelta / 120) * 3, 0, std::max(0, rows - VisibleRows()));
    Invalidate();
    return true;
}

void TTreeView::WMGetDlgCode(TMessage& message)
{
    TCustomControl::WMGetDlgCode(message);
    message.Result |= DLGC_WANTARROWS;
}

void TTreeView::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect client = GetClientRect();
    Fill(canvas, client, GetColor());
    canvas->GetFont()->Assign(GetFont());
    const std::vector<TTreeNode*> rows = ShownRows();
    const int height = RowHeight();
    for (int r = FTopRow; r < static_cast<int>(rows.size()); ++r) {
        TTreeNode* node = rows[r];
        const int top = (r - FTopRow) * height;
        // Tested by the top edge, so a last row that fits only in part is still painted.
        if (top >= client.Bottom)
            break;
        // FShowRoot adds a column on the left for the lines and buttons of the roots; without it
        // they have level 0 and neither.
        const int level = node->GetLevel() + (FShowRoot ? 1 : 0);
        const int middle = top + height / 2;
        if (FShowLines && level > 0) {
            const int x = (level - 1) * FIndent + FIndent / 2 + 2;
            canvas->GetPen()->SetColor(clGrayText);
            canvas->MoveTo(x, middle);
            canvas->LineTo(level * FIndent, middle);
            canvas->MoveTo(x, top);
            // The upright line runs on to the next row when a sibling follows, and otherwise ends
            // at the middle as a corner.
            canvas->LineTo(x, node->GetNextSibling() ? top + height : middle);
            // The lines of the ancestors that have further siblings pass by.
            int ancestorLevel = level - 1;
            // Climbs with the column moving left one indent per level, and stops at level 0, which
            // has no column of its own.
            for (TTreeNode* p = node->FParent; p && ancestorLevel > 0; p = p->FParent, --ancestorLevel)
                if (p->GetNextSibling()) {
                    const int px = (ancestorLevel - 1) * FIndent + FIndent / 2 + 2;
                    canvas->MoveTo(px, top);
                    canvas->LineTo(px, top + height);
                }
        }
        const TRect button = ButtonRect(node);
        if (button.Width() > 0) {
            Fill(canvas, button, clWindow);
            canvas->GetBrush()->SetColor(clGrayText);
            canvas->FrameRect(button);
            canvas->GetPen()->SetColor(clWindowText);
            canvas->MoveTo(button.Left + 2, (button.Top + button.Bottom) / 2);
            canvas->LineTo(button.Right - 2, (button.Top + button.Bottom) / 2);
            // The level stroke alone is a minus; the upright one makes it a plus for a collapsed
            // node.
            if (!node->FExpanded) {
                canvas->MoveTo((button.Left + button.Right) / 2, button.Top + 2);
                canvas->LineTo((button.Left + button.Right) / 2, button.Bottom - 2);
            }
        }
        int x = level * FIndent + 2;
        if (FImages) {
            // The selected node uses its own image when FSelectedIndex is set, and its normal one
            // when that is negative.
            const int image = node == FSelected && node->FSelectedIndex >= 0 ? node->FSelectedIndex : node->FImageIndex;
            if (image >= 0 && image < FImages->GetCount())
                FImages->Draw(canvas, x, top + (height - FImages->GetHeight()) / 2, image);
            // The space is kept even when the node has no valid image, so labels of one level line
            // up.
            x += FImages->GetWidth() + 2;
        }
        const WideString text = NodeDisplayText(node);
        const TRect label(x, top, x + canvas->TextWidth(text) + 4, top + height);
        const bool selected = node == FSelected || node == FDropTarget;
        // The drop target is highlighted like the selection. Without the focus the label gets the
        // button colour and keeps the normal text colour.
        if (selected)
            Fill(canvas, label, Focused() ? clHighlight : clBtnFace);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetFont()->SetColor(selected && Focused() ? clHighlightText : GetFont()->GetColor());
        canvas->TextOut(x + 2, top + (height - canvas->TextHeight(text)) / 2, text);
    }
}

// The event may replace the class before the node is made, so a tree can hold nodes derived from
// TTreeNode.
TTreeNode* TTreeView::CreateNode(TTreeNodes* owner, TTreeNode* parent)
{
    TTreeNodeClass nodeClass = TreeNodeClass<TTreeNode>();
    if (OnCreateNodeClass)
        OnCreateNodeClass(this, nodeClass);
    return nodeClass(owner, parent);
}

WideString TTreeView::NodeDisplayText(TTreeNode* node) { return AnsiToWide(node->FText); }

// Takes over the new list, and the assignment frees the old one with its nodes. Both node pointers
// are cleared first because they point into the old list. No deletion or change events are raised.
void TTreeView::ReplaceNodes(std::unique_ptr<TTreeNodes> nodes)
{
    FSelected = nullptr;
    FDropTarget = nullptr;
    FItems = std::move(nodes);
    FTopRow = 0;
    Invalidate();
}

void TTreeView::SortNodes(const std::function<int(TTreeNode* node1, TTreeNode* node2)>& compare, bool recurse)
{
    const std::function<void(std::vector<TTreeNode*>&)> sortLevel = [&](std::vector<TTreeNode*>& siblings) {
        // A negative result of compare puts node1 first, and nodes that compare equal keep their
        // order. The function must order consistently, as std::stable_sort requires.
        std::stable_sort(siblings.begin(), siblings.end(), [&](TTreeNode* a, TTreeNode* b) { return compare(a, b) < 0; });
        // Sorting moves nodes to other absolute indexes, so a cached pair would be wrong.
        // Selection and drop target are pointers and stay on their nodes.
        FItems->ClearCache();
        if (recurse)
            for (TTreeNode* node : siblings)
                sortLevel(node->FChildren);
    };
    sortLevel(FItems->FRoots);
    Invalidate();
}
