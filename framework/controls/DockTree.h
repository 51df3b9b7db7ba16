// The dock manager of a site and the framework's default one, the dock tree: the site's clients share its
// client area in nested zones, each zone split into a row or a column of smaller ones. Every client has a
// grabber bar (drag it to undock the client, click its close button to hide it); the gaps between zones
// are splitters.
#pragma once

#include "framework/controls/Controls.h"

#include <memory>
#include <utility>
#include <vector>

// What a dock site asks of its manager. Coordinates are the site's client coordinates.
class TDockManager {
public:
    virtual ~TDockManager() = default;
    // Puts control beside dropCtl (nullptr: beside everything) on the side insertAt names; alClient or
    // alNone puts it into dropCtl's place, after it.
    virtual void InsertControl(TControl* control, TAlign insertAt, TControl* dropCtl) = 0;
    // Gives the control's room to its neighbours.
    virtual void RemoveControl(TControl* control) = 0;
    // Lays the clients out again in the site's client area (force: even when its size did not change).
    virtual void ResetBounds(bool force) = 0;
    // Where client would go if dropped on dropCtl's dropAlign side: dockRect comes back in screen
    // coordinates.
    virtual void PositionDockRect(TControl* client, TControl* dropCtl, TAlign dropAlign, TRect& dockRect) = 0;
    // The side of the control under a point (a client or, away from them, the whole site) a drop there
    // would take: dropCtl comes back nullptr for the whole site.
    virtual TAlign DropAlignAt(const TPoint& point, TControl*& dropCtl) = 0;
    // Draws the grabbers on the site's dc (logical origin: the client origin).
    virtual void PaintSite(HDC dc) = 0;
    // Mouse input on the site's own area; true when the manager took it.
    virtual bool MouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
    virtual bool MouseMove(TShiftState shift, int x, int y) = 0;
    virtual bool MouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
    // The layout: zones, their shares and which client (by name) is where, hidden or shown. Loading
    // places the site's clients as the stream says; a client the stream does not name goes beside the
    // others, a name no client has is left out. A stream that is no layout raises EReadError and leaves
    // the layout as it was.
    virtual void SaveToStream(TStream* stream) = 0;
    virtual void LoadFromStream(TStream* stream) = 0;
};

// doHorizontal: the children are stacked top to bottom, divided by horizontal splitters; doVertical: they
// stand side by side, divided by vertical ones.
enum TDockOrientation { doNoOrient, doHorizontal, doVertical };

class TDockTree : public TDockManager {
public:
    static constexpr int GrabberSize = 12;
    static constexpr int SplitterSize = 4;
    // A zone is never dragged smaller than this.
    static constexpr int MinZoneSize = 16;

    explicit TDockTree(TWinControl* dockSite);
    ~TDockTree() override;

    void InsertControl(TControl* control, TAlign insertAt, TControl* dropCtl) override;
    void RemoveControl(TControl* control) override;
    void ResetBounds(bool force) override;
    void PositionDockRect(TControl* client, TControl* dropCtl, TAlign dropAlign, TRect& dockRect) override;
    TAlign DropAlignAt(const TPoint& point, TControl*& dropCtl) override;
    void PaintSite(HDC dc) override;
    bool MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool MouseMove(TShiftState shift, int x, int y) override;
    bool MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void SaveToStream(TStream* stream) override;
    void LoadFromStream(TStream* stream) override;

    TWinControl* GetDockSite() const { return FDockSite; }
    bool Contains(const TControl* control) const;
    // The zone of a client (grabber included), its grabber and the close button in it; empty for a client
    // the tree does not hold or that is hidden.
    TRect GetZoneRect(const TControl* control) const;
    TRect GetGrabberRect(const TControl* control) const;
    TRect GetCloseRect(const TControl* control) const;

private:
    struct TZone {
        TZone* Parent = nullptr;
        TDockOrientation Orientation = doNoOrient;   // of a branch's children
        std::vector<std::unique_ptr<TZone>> Children;
        TControl* Control = nullptr;                 // a leaf's client
        double Share = 1;                            // of the parent's room, against the visible siblings
        TRect Bounds;
        bool Shown() const;
    };
    struct TSplitterDrag {
        TZone* Branch = nullptr;
        size_t Before = 0;   // the visible children either side of the gap
        size_t After = 0;
        int Start = 0;       // the pointer when pressed, along the branch
        int BeforeExtent = 0;
        int AfterExtent = 0;
    };

    TZone* FindZone(const TControl* control) const;
    void WriteZone(TStream* stream, const TZone* zone) const;
    std::unique_ptr<TZone> ReadZone(TStream* stream, int depth, int& zones,
                                    std::vector<std::pair<TControl*, bool>>& placed) const;
    static std::unique_ptr<TZone> Prune(std::unique_ptr<TZone> zone);
    TZone* LeafAt(const TPoint& point) const;
    bool GrabberOnLeft(const TZone* leaf) const;
    void LayoutZone(TZone* zone, const TRect& rect);
    void CollapseBranch(TZone* branch);
    bool SplitterAt(TZone* zone, const TPoint& point, TSplitterDrag& drag) const;
    // The room a client dropped on dropCtl's side would take, in client coordinates.
    TRect DropRect(TControl* dropCtl, TAlign dropAlign) const;

    TWinControl* FDockSite;
    std::unique_ptr<TZone> FRoot;
    bool FUpdating = false;
    int FLastWidth = -1, FLastHeight = -1;
    TSplitterDrag FSplitter;
    bool FSplitting = false;
    TControl* FClosePressed = nullptr;
};
