// Common controls with wide hints and captions: up-down, track bar, progress bar, tab control, page
// control and tab sheet, tool bar and tool button, status bar. Each keeps the framework's behaviour and
// adds the kit's wide Hint (and Caption where the control shows one).
#pragma once

#include "controls/unicode/Uktstdctrls.h"
#include "framework/controls/ComCtrls.h"

class TUktUpDown : public TUktWideTextControl<TUpDown> {
public:
    using TUktWideTextControl<TUpDown>::TUktWideTextControl;
};

class TUktTrackBar : public TUktWideTextControl<TTrackBar> {
public:
    using TUktWideTextControl<TTrackBar>::TUktWideTextControl;
};

class TUktProgressBar : public TUktWideTextControl<TProgressBar> {
public:
    using TUktWideTextControl<TProgressBar>::TUktWideTextControl;
};

class TUktTabControl : public TUktWideTextControl<TTabControl> {
public:
    using TUktWideTextControl<TTabControl>::TUktWideTextControl;
};

class TUktPageControl : public TUktWideTextControl<TPageControl> {
public:
    using TUktWideTextControl<TPageControl>::TUktWideTextControl;
};

class TUktTabSheet : public TUktWideTextControl<TTabSheet> {
public:
    using TUktWideTextControl<TTabSheet>::TUktWideTextControl;
};

class TUktToolBar : public TUktWideTextControl<TToolBar> {
public:
    using TUktWideTextControl<TToolBar>::TUktWideTextControl;
};

class TUktToolButton : public TUktWideTextControl<TToolButton> {
public:
    using TUktWideTextControl<TToolButton>::TUktWideTextControl;
};

// A status bar whose simple text is wide; the framework's 8-bit simple text holds its conversion and,
// once changed through the framework, the wide text follows it.
class TUktStatusBar : public TUktWideTextControl<TStatusBar> {
public:
    using TUktWideTextControl<TStatusBar>::TUktWideTextControl;
    WideString GetSimpleText();
    void SetSimpleText(const WideString& value);

private:
    WideString FWideSimpleText;
};
