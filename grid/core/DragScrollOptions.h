// How the string grid scrolls while something is dragged over it: when the pointer comes within a margin of
// an edge, the grid scrolls that way after a first delay, then again at every repeat delay.
#pragma once

#include "framework/core/Classes.h"

class TDragScrollDelays : public TPersistent {
public:
    void Assign(TPersistent* source) override;
    int InitialDelay = 1000;   // ms
    int RepeatDelay = 250;     // ms
};

class TDragScrollMargins : public TPersistent {
public:
    void Assign(TPersistent* source) override;
    int TopMargin = 50;        // pixels
    int BottomMargin = 50;
    int LeftMargin = 50;
    int RightMargin = 50;
};

class TDragScrollOptions : public TPersistent {
public:
    void Assign(TPersistent* source) override;
    TDragScrollDelays* GetDelays() { return &FDelays; }
    TDragScrollMargins* GetMargins() { return &FMargins; }
    bool Active = false;

private:
    TDragScrollDelays FDelays;
    TDragScrollMargins FMargins;
};
