// The framework's dock tree: the zones of a dock site, their layout, the grabbers and splitters drawn on
// the site, and the mouse on them. A zone's share of its parent's room is kept as a fraction, so the
// layout follows the site's size; hidden clients give their room to the visible ones.
#include "framework/controls/DockTree.h"

#include "framework/controls/ControlsInternal.h"
#include "framework/core/SysUtils.h"
#include "framework/graphics/Gdi.h"

#include <algorithm>
#include <cmath>

namespace {

bool SideBySide(TAlign align) { return align == alLeft || align == alRight; }

bool GoesBefore(TAlign align) { return align == alLeft || align == alTop; }

COLORREF Rgb(TColor color) { return static_cast<COLORREF>(ColorToRGB(color)); }

// A raised line: light above (or left of) shadow.
void RaisedLine(HDC dc, const TRect& rect, bool across)
{
    if (across) {
        FillRect(dc, {rect.Left, rect.Top, rect.Right, rect.Top + 1}, Rgb(clBtnHighlight));
        FillRect(dc, {rect.Left, rect.Top + 1, rect.Right, rect.Top + 2}, Rgb(clBtnShadow));
    } else {
        FillRect(dc, {rect.Left, rect.Top, rect.Left + 1, rect.Bottom}, Rgb(clBtnHighlight));
        FillRect(dc, {rect.Left + 1, rect.Top, rect.Left + 2, rect.Bottom}, Rgb(clBtnShadow));
    }
}

}  // namespace

// Visibility is worked out from the leaves at each call and not stored, so a branch goes out of
// the layout as soon as its last visible client hides. A branch without children counts as hidden.
bool TDockTree::TZone::Shown() const
{
    if (Control)
        return Control->GetVisible();
    return std::any_of(Children.begin(), Children.end(), [](const auto& child) { return child->Shown(); });
}

TDockTree::TDockTree(TWinControl* dockSite) : FDockSite(dockSite), FRoot(std::make_unique<TZone>()) {}

TDockTree::~TDockTree() = default;

// Walks the tree with its own stack, so depth costs no recursion. The null test matters: a branch
// has a null Control, and a search for nullptr would otherwise return the root.
TDockTree::TZone* TDockTree::FindZone(const TControl* control) const
{
    if (!control)
        return nullptr;
    std::vector<TZone*> pending{FRoot.get()};
    while (!pending.empty()) {
        TZone* zone = pending.back();
        pending.pop_back();
        if (zone->Control == control)
            return zone;
        for (const auto& child : zone->Children)
            pending.push_back(child.get());
    }
    return nullptr;
}

bool TDockTree::Contains(const TControl* control) const { return FindZone(control) != nullptr; }

void TDockTree::InsertControl(TControl* control, TAlign insertAt, TControl* dropCtl)
{
    if (!control)
        return;
    // A control has one leaf at most, so docking it again moves it. This comes before the target
    // is looked up, because the removal can collapse branches and free zones.
    if (FindZone(control))
        RemoveControl(control);
    // A splitter drag holds a zone pointer and child indexes, which the change of the tree would
    // leave stale.
    FSplitting = false;
    auto leaf = std::make_unique<TZone>();
    leaf->Control = control;
    TZone* target = dropCtl && dropCtl != control ? FindZone(dropCtl) : nullptr;
    // The first client needs no side: it becomes the single child of the root, which stays without
    // orientation.
    if (!target && FRoot->Children.empty()) {
        leaf->Parent = FRoot.get();
        FRoot->Children.push_back(std::move(leaf));
        ResetBounds(true);
        return;
    }
    if (insertAt != alLeft && insertAt != alRight && insertAt != alTop && insertAt != alBottom) {
        // Into the place of the target: after it, along the way its neighbours already go.
        const TDockOrientation around = target ? target->Parent->Orientation : FRoot->Orientation;
        insertAt = around == doHorizontal ? alBottom : alRight;
    }
    // From here on insertAt is one of the four sides. Left and right need a row (doVertical), top
    // and bottom a column (doHorizontal).
    const TDockOrientation wanted = SideBySide(insertAt) ? doVertical : doHorizontal;
    const bool before = GoesBefore(insertAt);
    if (!target) {
        // Beside everything: the root becomes a row or column whose first or last zone is the new one.
        if (FRoot->Orientation != wanted && FRoot->Children.size() > 1) {
            auto inner = std::make_unique<TZone>();
            inner->Orientation = FRoot->Orientation;
            inner->Children = std::move(FRoot->Children);
            for (auto& child : inner->Children)
                child->Parent = inner.get();
            inner->Parent = FRoot.get();
            FRoot->Children.clear();
            FRoot->Children.push_back(std::move(inner));
        }
        FRoot->Orientation = wanted;
        // The root is not empty here, so count is at least 1. Children with shares 1 and 3 give
        // the new zone 4 / 2 = 2, which is a third of the new total of 6.
        const double count = static_cast<double>(FRoot->Children.size());
        double total = 0;
        for (const auto& child : FRoot->Children)
            total += child->Share;
        // The new zone takes an even part of the room.
        leaf->Share = total / count;
        leaf->Parent = FRoot.get();
        FRoot->Children.insert(before ? FRoot->Children.begin() : FRoot->Children.end(), std::move(leaf));
        ResetBounds(true);
        return;
    }
    TZone* parent = target->Parent;
    auto at = std::find_if(parent->Children.begin(), parent->Children.end(), [&](const auto& c) { return c.get() == target; });
    // A parent with a single child divides nothing yet, so it can take the wanted orientation
    // without a new branch.
    if (parent->Orientation == wanted || parent->Children.size() == 1) {
        // The target halves its room with the new zone.
        parent->Orientation = wanted;
        // The sum of the shares stays the same, so the other zones keep their part: 2 beside 1
        // becomes 1, 1 and 1.
        target->Share /= 2;
        leaf->Share = target->Share;
        leaf->Parent = parent;
        parent->Children.insert(before ? at : at + 1, std::move(leaf));
    } else {
        // A new branch in the target's place holds the target and the new zone.
        auto branch = std::make_unique<TZone>();
        branch->Orientation = wanted;
        // The branch takes over the target's share, which leaves the siblings as they were. Inside
        // it the target and the new zone both have share 1 and so get half each.
        branch->Share = target->Share;
        branch->Parent = parent;
        std::unique_ptr<TZone> held = std::move(*at);
        held->Share = 1;
        held->Parent = branch.get();
        leaf->Parent = branch.get();
        branch->Children.push_back(std::move(held));
        branch->Children.insert(before ? branch->Children.begin() : branch->Children.end(), std::move(leaf));
        *at = std::move(branch);
    }
    ResetBounds(true);
}

// Climbs from the given branch towards the root for as long as it finds a branch with one child.
// Replacing a branch in its parent's list frees it, so the parent is read and the child moved out
// first.
void TDockTree::CollapseBranch(TZone* branch)
{
    // A branch left with one child gives way to it; the root keeps its place and takes the child's.
    while (branch && branch->Control == nullptr && branch->Children.size() == 1) {
        TZone* parent = branch->Parent;
        std::unique_ptr<TZone> only = std::move(branch->Children.front());
        branch->Children.clear();
        if (!parent) {
            // A leaf cannot become the root, which has to stay a branch: it goes back in as the
            // root's single child, with the orientation cleared.
            if (only->Control) {
                branch->Orientation = doNoOrient;
                only->Share = 1;
                only->Parent = branch;
                branch->Children.push_back(std::move(only));
                return;
            }
            // Shares count only against siblings, so the grandchildren can move up to the root
            // with theirs unchanged.
            branch->Orientation = only->Orientation;
            branch->Children = std::move(only->Children);
            for (auto& child : branch->Children)
                child->Parent = branch;
            return;
        }
        auto at = std::find_if(parent->Children.begin(), parent->Children.end(), [&](const auto& c) { return c.get() == branch; });
        only->Share = branch->Share;
        only->Parent = parent;
        // The child may run the same way as the parent: its children join the parent's.
        if (!only->Control && only->Orientation == parent->Orientation) {
            // The moved children are scaled to fill the room of the branch they leave. With a
            // share of 2 for it and 1 and 3 for them, they get 0.5 and 1.5, again 2 together.
            double total = 0;
            for (const auto& child : only->Children)
                total += child->Share;
            std::vector<std::unique_ptr<TZone>> moved = std::move(only->Children);
            for (auto& child : moved) {
                child->Share = only->Share * child->Share / total;
                child->Parent = parent;
            }
            // Erasing frees the branch and returns the position where its children go in, so they
            // keep its place in the order.
            at = parent->Children.erase(at);
            parent->Children.insert(at, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
        } else
            *at = std::move(only);
        branch = parent;
    }
}

void TDockTree::RemoveControl(TControl* control)
{
    TZone* leaf = FindZone(control);
    if (!leaf)
        return;
    // The press on the close button is forgotten with the control, so MouseUp does not use a
    // pointer to a client that has left.
    if (FClosePressed == control)
        FClosePressed = nullptr;
    FSplitting = false;
    TZone* parent = leaf->Parent;
    auto at = std::find_if(parent->Children.begin(), parent->Children.end(), [&](const auto& c) { return c.get() == leaf; });
    // The room goes to the neighbour before it, or after it when it was first.
    const size_t index = static_cast<size_t>(at - parent->Children.begin());
    // Shares 1, 2 and 1 become 3 and 1 when the middle zone goes. The total is unchanged, so the
    // remaining siblings keep their part. The neighbour gets the share even if it is hidden.
    if (parent->Children.size() > 1)
        parent->Children[index > 0 ? index - 1 : 1]->Share += leaf->Share;
    parent->Children.erase(at);
    if (parent->Children.empty())
        parent->Orientation = doNoOrient;
    CollapseBranch(parent);
    if (FRoot->Children.size() <= 1 && (FRoot->Children.empty() || FRoot->Children.front()->Control))
        FRoot->Orientation = doNoOrient;
    ResetBounds(true);
}

bool TDockTree::GrabberOnLeft(const TZone* leaf) const
{
    // A zone in a column keeps its height for the client: the grabber stands at its left.
    return leaf->Parent && leaf->Parent->Orientation == doHorizontal;
}

// Divides rect among the shown children and goes down to the leaves, where the client gets what
// the grabber leaves. Bounds keeps the whole zone, grabber included, and the hit tests and the
// painting work from it.
void TDockTree::LayoutZone(TZone* zone, const TRect& rect)
{
    zone->Bounds = rect;
    if (zone->Control) {
        // The limits on Left and Top give a client of size zero, not an inverted rectangle, when
        // the zone is smaller than the grabber.
        TRect client = rect;
        if (GrabberOnLeft(zone))
            client.Left = std::min(client.Right, client.Left + GrabberSize);
        else
            client.Top = std::min(client.Bottom, client.Top + GrabberSize);
        // Setting equal bounds again is skipped, so a new layout touches just the clients that
        // moved.
        if (zone->Control->GetBoundsRect() != client)
            zone->Control->SetBoundsRect(client);
        return;
    }
    std::vector<TZone*> shown;
    double total = 0;
    // Hidden children add nothing to total, so the visible ones share the whole room, and the
    // hidden ones keep their Share for when they show again.
    for (const auto& child : zone->Children) {
        if (child->Shown()) {
            shown.push_back(child.get());
            total += child->Share;
        } else
            child->Bounds = TRect{};
    }
    if (shown.empty())
        return;
    // A zone without orientation is laid out like doVertical; the splitter code makes the same
    // test and has to agree.
    const bool across = zone->Orientation != doHorizontal;
    const int extent = across ? rect.Width() : rect.Height();
    // There is one gap fewer than there are visible children: an extent of 400 with three of them
    // leaves 392.
    const int room = std::max(0, extent - SplitterSize * static_cast<int>(shown.size() - 1));
    int pos = across ? rect.Left : rect.Top;
    int given = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        // The last child takes what is left, so rounding leaves no gap at the end: a room of 100
        // for three equal shares gives 33, 33 and 34.
        const int size = i + 1 == shown.size() ? room - given
                                               : static_cast<int>(std::lround(room * shown[i]->Share / total));
        // Rounding up could hand out more than there is. Four equal shares in a room of 2 each
        // round to 1, and the clamp makes them 1, 1, 0 and 0.
        const int clamped = std::clamp(size, 0, room - given);
        given += clamped;
        LayoutZone(shown[i], across ? TRect{pos, rect.Top, pos + clamped, rect.Bottom}
                                    : TRect{rect.Left, pos, rect.Right, pos + clamped});
        pos += clamped + SplitterSize;
    }
}

void TDockTree::ResetBounds(bool force)
{
    // Moving or showing a client can lead back here. While a layout runs, or LoadFromStream sets
    // visibilities, such a call is dropped, even a forced one.
    if (FUpdating)
        return;
    const TRect client = FDockSite->GetClientRect();
    // The last size starts at -1, so the first call lays out without force. Changes of shares or
    // visibility leave the size alone, which is why their callers pass true.
    if (!force && client.Width() == FLastWidth && client.Height() == FLastHeight)
        return;
    FLastWidth = client.Width();
    FLastHeight = client.Height();
    FUpdating = true;
    try {
        LayoutZone(FRoot.get(), client);
    } catch (...) {
        // Left set, the flag would turn each later layout into nothing.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    // The grabbers are drawn on the site itself and not by the clients, so the site has to be
    // painted again.
    FDockSite->Invalidate();
}

TRect TDockTree::GetZoneRect(const TControl* control) const
{
    const TZone* zone = FindZone(control);
    return zone && zone->Shown() ? zone->Bounds : TRect{};
}

TRect TDockTree::GetGrabberRect(const TControl* control) const
{
    const TZone* zone = FindZone(control);
    if (!zone || !zone->Shown())
        return TRect{};
    const TRect& r = zone->Bounds;
    return GrabberOnLeft(zone) ? TRect{r.Left, r.Top, std::min(r.Right, r.Left + GrabberSize), r.Bottom}
                               : TRect{r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + GrabberSize)};
}

TRect TDockTree::GetCloseRect(const TControl* control) const
{
    // An empty grabber covers a client that is unknown or hidden. Past this test FindZone is sure
    // to find the zone, so its result is used below without a check.
    const TRect grabber = GetGrabberRect(control);
    if (grabber.Width() <= 0 || grabber.Height() <= 0)
        return TRect{};
    // A grabber of 12 gives a button of 8 with 2 pixels around it. In a top grabber that ends at
    // 100 the button runs from 90 to 98.
    constexpr int size = GrabberSize - 4;
    // At the far end of a top grabber, the near end of a left one.
    if (GrabberOnLeft(FindZone(control)))
        return Bounds(grabber.Left + 2, grabber.Top + 2, size, size);
    return Bounds(grabber.Right - 2 - size, grabber.Top + 2, size, size);
}

// Visits the shown zones from the root down and draws for the leaves. Splitter gaps get no drawing
// here.
void TDockTree::PaintSite(HDC dc)
{
    std::vector<const TZone*> pending{FRoot.get()};
    while (!pending.empty()) {
        const TZone* zone = pending.back();
        pending.pop_back();
        for (const auto& child : zone->Children)
            if (child->Shown())
                pending.push_back(child.get());
        if (!zone->Control || !zone->Shown())
            continue;
        const TRect grabber = GetGrabberRect(zone->Control);
        const TRect close = GetCloseRect(zone->Control);
        FillRect(dc, grabber, Rgb(clBtnFace));
        if (GrabberOnLeft(zone)) {
            // The two raised lines fill the grabber beyond the close button and are left out when
            // no length remains for them.
            const int top = close.Bottom + 3;
            if (top < grabber.Bottom - 3) {
                RaisedLine(dc, {grabber.Left + 3, top, grabber.Left + 5, grabber.Bottom - 3}, false);
                RaisedLine(dc, {grabber.Left + 6, top, grabber.Left + 8, grabber.Bottom - 3}, false);
            }
        } else {
            const int right = close.Left - 3;
            if (right > grabber.Left + 3) {
                RaisedLine(dc, {grabber.Left + 3, grabber.Top + 3, right, grabber.Top + 5}, true);
                RaisedLine(dc, {grabber.Left + 3, grabber.Top + 6, right, grabber.Top + 8}, true);
            }
        }
        // The close button: a raised square with a cross.
        FillRect(dc, {close.Left, close.Top, close.Right, close.Top + 1}, Rgb(clBtnHighlight));
        FillRect(dc, {close.Left, close.Top, close.Left + 1, close.Bottom}, Rgb(clBtnHighlight));
        FillRect(dc, {close.Left, close.Bottom - 1, close.Right, close.Bottom}, Rgb(clBtnShadow));
        FillRect(dc, {close.Right - 1, close.Top, close.Right, close.Bottom}, Rgb(clBtnShadow));
        // Both diagonals are drawn pixel by pixel in one pass. In a button of 8, i runs from 2 to
        // 5, which leaves a margin of 2 on each side of the cross.
        for (int i = 2; i < close.Width() - 2; ++i) {
            FillRect(dc, Bounds(close.Left + i, close.Top + i, 1, 1), Rgb(clBtnText));
            FillRect(dc, Bounds(close.Right - 1 - i, close.Top + i, 1, 1), Rgb(clBtnText));
        }
    }
}

// Goes down from the root through the shown child that holds the point. It ends in nullptr over a
// splitter gap, outside the zones or in an empty tree.
TDockTree::TZone* TDockTree::LeafAt(const TPoint& point) const
{
    TZone* zone = FRoot.get();
    while (zone && !zone->Control) {
        TZone* next = nullptr;
        for (const auto& child : zone->Children)
            if (child->Shown() && PtInRect(child->Bounds, point))
                next = child.get();
        zone = next;
    }
    return zone;
}

// Looks for the gap under the point, in nested branches too, and fills drag just when it returns
// true. Hidden children are skipped, so a gap lies between two visible ones that need not be
// neighbours in the list: with the middle of three hidden, Before is 0 and After is 2.
bool TDockTree::SplitterAt(TZone* zone, const TPoint& point, TSplitterDrag& drag) const
{
    if (zone->Control || !PtInRect(zone->Bounds, point))
        return false;
    const bool across = zone->Orientation != doHorizontal;
    const TZone* previous = nullptr;
    size_t previousIndex = 0;
    for (size_t i = 0; i < zone->Children.size(); ++i) {
        TZone* child = zone->Children[i].get();
        if (!child->Shown())
            continue;
        if (SplitterAt(child, point, drag))
            return true;
        if (previous) {
            const int from = across ? previous->Bounds.Right : previous->Bounds.Bottom;
            const int to = across ? child->Bounds.Left : child->Bounds.Top;
            const int at = across ? point.X : point.Y;
            // The gap starts at the far edge of the one zone and ends before the near edge of the
            // next, since a rectangle's right and bottom edges lie outside it.
            if (at >= from && at < to) {
                drag.Branch = zone;
                drag.Before = previousIndex;
                drag.After = i;
                drag.Start = at;
                drag.BeforeExtent = across ? previous->Bounds.Width() : previous->Bounds.Height();
                drag.AfterExtent = across ? child->Bounds.Width() : child->Bounds.Height();
                return true;
            }
        }
        previous = child;
        previousIndex = i;
    }
    return false;
}

bool TDockTree::MouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft)
        return false;
    const TPoint point{x, y};
    // The grabber is tested before the splitters, and the close button before the drag, because
    // the button lies inside the grabber.
    if (TZone* leaf = LeafAt(point); leaf && PtInRect(GetGrabberRect(leaf->Control), point)) {
        if (PtInRect(GetCloseRect(leaf->Control), point)) {
            FClosePressed = leaf->Control;
            // With the capture the site gets the release even when the pointer has left it by
            // then; MouseUp gives the capture back.
            FDockSite->SetMouseCapture(true);
            return true;
        }
        // Taken by its grabber, the client is dragged the way a dock drag goes, whatever its own drag kind.
        ControlsInternal::BeginDrag(leaf->Control, false, -1, true);
        return true;
    }
    TSplitterDrag drag;
    if (!SplitterAt(FRoot.get(), point, drag))
        return false;
    FSplitter = drag;
    FSplitting = true;
    FDockSite->SetMouseCapture(true);
    return true;
}

bool TDockTree::MouseMove(TShiftState, int x, int y)
{
    if (FClosePressed)
        return true;
    if (!FSplitting)
        return false;
    TZone* branch = FSplitter.Branch;
    const bool across = branch->Orientation != doHorizontal;
    const int both = FSplitter.BeforeExtent + FSplitter.AfterExtent;
    // Half of both is the limit for a pair too small for two zones of MinZoneSize; it keeps the
    // lower bound of the clamp from passing the upper. A pair of 200 moves between 16 and 184, a
    // pair of 20 stays at 10 and 10.
    const int lowest = std::min(MinZoneSize, both / 2);
    // The size is worked out from the press and not from the previous move, so rounding does not
    // add up during a drag.
    const int before = std::clamp(FSplitter.BeforeExtent + (across ? x : y) - FSplitter.Start, lowest, both - lowest);
    TZone* first = branch->Children[FSplitter.Before].get();
    TZone* second = branch->Children[FSplitter.After].get();
    // The pair's sum is kept, so the other children keep their part. Shares 1 and 3 over 100 and
    // 300 pixels, dragged by 50, become 4 * 150 / 400 = 1.5 and 2.5.
    const double shares = first->Share + second->Share;
    first->Share = both > 0 ? shares * before / both : shares / 2;
    second->Share = shares - first->Share;
    ResetBounds(true);
    return true;
}

bool TDockTree::MouseUp(TMouseButton button, TShiftState, int x, int y)
{
    if (button != mbLeft)
        return false;
    if (TControl* pressed = FClosePressed) {
        // Cleared before the calls below, so that code they run does not find the button still
        // pressed.
        FClosePressed = nullptr;
        FDockSite->SetMouseCapture(false);
        // A release away from the button cancels the click but is still taken. A click hides the
        // client and leaves its zone in the tree, so showing it again brings it back to the same
        // place.
        if (PtInRect(GetCloseRect(pressed), TPoint{x, y})) {
            pressed->SetVisible(false);
            ResetBounds(true);
        }
        return true;
    }
    if (!FSplitting)
        return false;
    FSplitting = false;
    FDockSite->SetMouseCapture(false);
    return true;
}

TAlign TDockTree::DropAlignAt(const TPoint& point, TControl*& dropCtl)
{
    TZone* leaf = LeafAt(point);
    dropCtl = leaf ? leaf->Control : nullptr;
    const TRect area = leaf ? leaf->Bounds : FDockSite->GetClientRect();
    // In a gap between zones leaf is nullptr as well, but the tree has children: the drop then
    // goes beside everything.
    if (!leaf && FRoot->Children.empty())
        return alClient;
    // The edge nearest the pointer, within a quarter of the width or height; the middle takes its place.
    const int w = std::max(1, area.Width()), h = std::max(1, area.Height());
    const double left = static_cast<double>(point.X - area.Left) / w;
    const double right = static_cast<double>(area.Right - point.X) / w;
    const double top = static_cast<double>(point.Y - area.Top) / h;
    const double bottom = static_cast<double>(area.Bottom - point.Y) / h;
    const double nearest = std::min({left, right, top, bottom});
    if (nearest > 0.25)
        return alClient;
    // The exact comparison works because nearest is a copy of one of the four values. On a tie
    // left wins, then right, then top.
    if (nearest == left)
        return alLeft;
    if (nearest == right)
        return alRight;
    return nearest == top ? alTop : alBottom;
}

// The target and the fallback side are chosen as in InsertControl, so the preview lies on the side
// where the client will go; a change to one needs the other. The rectangle covers half of the
// target or site, or all of an empty site.
TRect TDockTree::DropRect(TControl* dropCtl, TAlign dropAlign) const
{
    const TZone* target = FindZone(dropCtl);
    TRect area = target ? target->Bounds : FDockSite->GetClientRect();
    if (!target && FRoot->Children.empty())
        return area;
    if (dropAlign != alLeft && dropAlign != alRight && dropAlign != alTop && dropAlign != alBottom) {
        const TDockOrientation around = target ? target->Parent->Orientation : FRoot->Orientation;
        dropAlign = around == doHorizontal ? alBottom : alRight;
    }
    switch (dropAlign) {
    case alLeft: area.Right = area.Left + area.Width() / 2; break;
    case alRight: area.Left = area.Right - area.Width() / 2; break;
    case alTop: area.Bottom = area.Top + area.Height() / 2; break;
    default: area.Top = area.Bottom - area.Height() / 2; break;
    }
    return area;
}

void TDockTree::PositionDockRect(TControl*, TControl* dropCtl, TAlign dropAlign, TRect& dockRect)
{
    const TRect area = DropRect(dropCtl, dropAlign);
    // The corner alone is converted; the size is the same in screen coordinates.
    const TPoint origin = FDockSite->ClientToScreen({area.Left, area.Top});
    dockRect = Bounds(origin.X, origin.Y, area.Width(), area.Height());
}

// --- the layout in a stream ---
// Int32 signature, Int32 version, then the root zone. A zone: UInt8 kind (0 a branch, 1 a client), the
// share as a double; a branch: UInt8 orientation, Int32 child count, the children; a client: UInt8 shown,
// Int32 name length, the name's bytes.

namespace {

constexpr Integer LayoutSignature = 0x4B434F44;
constexpr Integer LayoutVersion = 1;
// These limits are checked while reading, so a damaged stream cannot drive the recursion or the
// allocations without bound.
constexpr int MaxLayoutDepth = 32;
constexpr int MaxLayoutZones = 4096;
constexpr int MaxLayoutChildren = 256;
constexpr int MaxLayoutName = 255;
// A zone's share of its parent's room, as a layout keeps it. Below the least a zone would get no pixel
// on any screen beside a sibling of share 1; such a layout, and an absurdly large share, is no layout
// this tree wrote. What the tree holds in memory is written clamped into the range.
constexpr double MinLayoutShare = 1e-6;
constexpr double MaxLayoutShare = 1e6;

[[noreturn]] void InvalidLayout() { throw EReadError("Invalid dock layout"); }

// The value goes out as its bytes in memory, so the size of T is part of the format. Callers name
// T explicitly for that reason; a deduced type could change the layout of the stream.
template <class T>
void WriteValue(TStream* stream, T value)
{
    stream->WriteBuffer(&value, static_cast<int>(sizeof value));
}

template <class T>
T ReadValue(TStream* stream)
{
    T value{};
    stream->ReadBuffer(&value, static_cast<int>(sizeof value));
    return value;
}

}  // namespace

void TDockTree::WriteZone(TStream* stream, const TZone* zone) const
{
    WriteValue<Byte>(stream, zone->Control ? 1 : 0);
    // ReadZone refuses shares outside this range, and a drag in a pair one pixel wide can leave a
    // share of 0. It is written as 1e-6, so the layout can be loaded again.
    WriteValue<double>(stream, std::isfinite(zone->Share) ? std::clamp(zone->Share, MinLayoutShare, MaxLayoutShare) : 1.0);
    if (zone->Control) {
        WriteValue<Byte>(stream, zone->Control->GetVisible() ? 1 : 0);
        const AnsiString& name = zone->Control->GetName();
        WriteValue<Integer>(stream, static_cast<Integer>(name.size()));
        stream->WriteBuffer(name.data(), static_cast<int>(name.size()));
        return;
    }
    WriteValue<Byte>(stream, static_cast<Byte>(zone->Orientation));
    WriteValue<Integer>(stream, static_cast<Integer>(zone->Children.size()));
    for (const auto& child : zone->Children)
        WriteZone(stream, child.get());
}

void TDockTree::SaveToStream(TStream* stream)
{
    WriteValue<Integer>(stream, LayoutSignature);
    WriteValue<Integer>(stream, LayoutVersion);
    WriteZone(stream, FRoot.get());
}

// Builds new zones and leaves the current tree alone, so a failure half way changes nothing. The
// zone count runs through the whole recursion, and placed collects each client found with its
// saved visibility for LoadFromStream to apply.
std::unique_ptr<TDockTree::TZone> TDockTree::ReadZone(TStream* stream, int depth, int& zones,
                                                      std::vector<std::pair<TControl*, bool>>& placed) const
{
    if (depth > MaxLayoutDepth || ++zones > MaxLayoutZones)
        InvalidLayout();
    const Byte kind = ReadValue<Byte>(stream);
    const double share = ReadValue<double>(stream);
    // isfinite is needed beside the range: a NaN fails both comparisons and would pass.
    if (kind > 1 || !std::isfinite(share) || share < MinLayoutShare || share > MaxLayoutShare)
        InvalidLayout();
    auto zone = std::make_unique<TZone>();
    zone->Share = share;
    if (kind == 1) {
        const bool shown = ReadValue<Byte>(stream) != 0;
        const Integer length = ReadValue<Integer>(stream);
        // Checked before the string is made, so a bad length allocates nothing.
        if (length < 0 || length > MaxLayoutName)
            InvalidLayout();
        AnsiString name(static_cast<size_t>(length), '\0');
        stream->ReadBuffer(name.data(), length);
        // Only the site's own clients, each once.
        for (int i = 0; i < FDockSite->GetDockClientCount() && !name.empty(); ++i) {
            TControl* client = FDockSite->GetDockClients(i);
            // Clients already placed are passed over, so when two share a name, the second zone of
            // that name gets the second client.
            const bool taken = std::any_of(placed.begin(), placed.end(), [&](const auto& p) { return p.first == client; });
            if (client->GetName() == name && !taken) {
                zone->Control = client;
                placed.emplace_back(client, shown);
                break;
            }
        }
        // With no match the zone has neither client nor children; Prune takes it for an empty
        // branch and drops it.
        return zone;
    }
    const Byte orientation = ReadValue<Byte>(stream);
    const Integer count = ReadValue<Integer>(stream);
    // A count of 0 is valid: an empty site saves its root that way.
    if (orientation > doVertical || count < 0 || count > MaxLayoutChildren)
        InvalidLayout();
    zone->Orientation = static_cast<TDockOrientation>(orientation);
    for (Integer i = 0; i < count; ++i) {
        std::unique_ptr<TZone> child = ReadZone(stream, depth + 1, zones, placed);
        child->Parent = zone.get();
        zone->Children.push_back(std::move(child));
    }
    return zone;
}

// Works from the leaves up and returns nullptr when nothing remains. The Parent of the returned
// zone is left to the caller, who knows where it goes.
std::unique_ptr<TDockTree::TZone> TDockTree::Prune(std::unique_ptr<TZone> zone)
{
    // Zones without a client of the site go; a branch left with one child gives way to it.
    if (zone->Control)
        return zone;
    std::vector<std::unique_ptr<TZone>> kept;
    for (auto& child : zone->Children)
        if (std::unique_ptr<TZone> pruned = Prune(std::move(child)))
            kept.push_back(std::move(pruned));
    if (kept.empty())
        return nullptr;
    if (kept.size() == 1) {
        std::unique_ptr<TZone> only = std::move(kept.front());
        // The survivor takes the place of the branch, so it needs the branch's share; its own
        // counted against siblings that are gone.
        only->Share = zone->Share;
        return only;
    }
    zone->Children = std::move(kept);
    for (auto& child : zone->Children)
        child->Parent = zone.get();
    // Several children need a direction. doVertical is how LayoutZone treats a zone without one.
    if (zone->Orientation == doNoOrient)
        zone->Orientation = doVertical;
    return zone;
}

void TDockTree::LoadFromStream(TStream* stream)
{
    // The || reads the signature first and the version after it, the order in which SaveToStream
    // writes them.
    if (ReadValue<Integer>(stream) != LayoutSignature || ReadValue<Integer>(stream) != LayoutVersion)
        InvalidLayout();
    int zones = 0;
    std::vector<std::pair<TControl*, bool>> placed;
    // The stream is read to its end before FRoot changes, so an invalid layout leaves the old one
    // in place.
    std::unique_ptr<TZone> read = Prune(ReadZone(stream, 0, zones, placed));
    auto root = std::make_unique<TZone>();
    // The root has to be a branch, so a lone client gets an empty one above it. When nothing was
    // left after pruning, the new root stays empty.
    if (read && read->Control) {
        read->Parent = root.get();
        read->Share = 1;
        root->Children.push_back(std::move(read));
    } else if (read) {
        root = std::move(read);
        root->Parent = nullptr;
        root->Share = 1;
    }
    // This frees the old zones, so the splitter drag that points into them ends here too.
    FRoot = std::move(root);
    FSplitting = false;
    FClosePressed = nullptr;
    // Shown and hidden as saved, then laid out once.
    FUpdating = true;
    try {
        for (const auto& [client, shown] : placed)
            client->SetVisible(shown);
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    // Clients the stream did not name still need a zone. With alNone and no target they go to the
    // end of the root, below the others in a column and at the right otherwise.
    for (int i = 0; i < FDockSite->GetDockClientCount(); ++i)
        if (TControl* client = FDockSite->GetDockClients(i); !FindZone(client))
            InsertControl(client, alNone, nullptr);
    // Needed even when the loop inserted nothing, since the layouts asked for during SetVisible
    // were dropped.
    ResetBounds(true);
}
