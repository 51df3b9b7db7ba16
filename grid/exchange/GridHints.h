// The string grid's pop-up texts: the settings of its balloon tooltip, the balloon window itself, and a
// hint window that shows its text as mini-HTML.
#pragma once

#include "framework/controls/Controls.h"

#include <functional>
#include <memory>

class TTimer;

// Lets the grid's user change the hint an anchor of a mini-HTML cell shows.
using TAnchorHintEvent = std::function<void(TObject* sender, int ARow, int ACol, AnsiString& Anchor)>;

// The balloon tooltip's look and timing; Enable switches the grid's balloon on and off.
class TBalloonSettings : public TPersistent {
public:
    // Copies colours, delays and Enable (not Transparency), without firing OnEnableChange.
    void Assign(TPersistent* source) override;

    TColor GetBackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value) { FBackgroundColor = value; }
    TColor GetTextColor() const { return FTextColor; }
    void SetTextColor(TColor value) { FTextColor = value; }
    int GetReshowDelay() const { return FReshowDelay; }
    void SetReshowDelay(int value) { FReshowDelay = value; }
    int GetInitialDelay() const { return FInitialDelay; }
    void SetInitialDelay(int value) { FInitialDelay = value; }
    int GetAutoHideDelay() const { return FAutoHideDelay; }
    void SetAutoHideDelay(int value) { FAutoHideDelay = value; }
    Byte GetTransparency() const { return FTransparency; }
    void SetTransparency(Byte value) { FTransparency = value; }
    bool GetEnable() const { return FEnable; }
    // Fires OnEnableChange on every assignment, changed or not.
    void SetEnable(bool value);

    TNotifyEvent OnEnableChange;

private:
    TColor FBackgroundColor = clNone;
    TColor FTextColor = clNone;
    int FReshowDelay = -1;
    int FInitialDelay = -1;
    int FAutoHideDelay = -1;
    Byte FTransparency = 0;
    bool FEnable = false;
};

// The balloon: a pop-up over its grid's client area with an icon, a title and the text the grid gives
// when it shows. Delays of -1 leave the platform's; the alpha is 255 when opaque.
// Attached to its tool window it follows the pointer there, as a tooltip that subclasses its tool does:
// after InitialDelay of rest (ReshowDelay right after a balloon was up) it asks OnNeedText for the point
// and shows beside the pointer; after AutoPopDelay, a click, the pointer leaving, or Pop, it hides.
class TGridBalloonWindow : public THintWindow {
public:
    explicit TGridBalloonWindow(TComponent* owner);
    ~TGridBalloonWindow() override;

    int InitialDelay = -1;
    int ReshowDelay = -1;
    int AutoPopDelay = -1;
    Byte Alpha = 255;
    // The tool: the window whose client rectangle it covers, and the title with its icon (0 to 3).
    HWND ToolWindow = 0;
    TRect ToolRect;
    int TitleIcon = 0;
    AnsiString Title;

    // Asked when the balloon is about to show at a point of the tool's client area; false shows nothing.
    std::function<bool(const TPoint& point, AnsiString& title, AnsiString& text, int& icon)> OnNeedText;
    // Every pointer move over the tool, after the tool has handled it.
    std::function<void(const TPoint& point)> OnToolMouseMove;

    void Attach(TWinControl* tool);
    void Pop();
    bool Shown() const { return Active(); }
    AnsiString GetText() const { return FText; }

    TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override;

protected:
    void Paint() override;
    // The balloon is no target of its own: the pointer over it counts as over the tool beneath.
    void WndProc(TMessage& message) override;

private:
    struct TToolProc;
    void ToolMessage(TMessage& message);
    void ShowNow();
    void StopTimers();
    TTimer* FShowTimer = nullptr;
    TTimer* FHideTimer = nullptr;
    TWinControl* FTool = nullptr;
    TWndMethod FSavedToolProc;
    // Cleared when the balloon goes, so a wrapper left in the tool's chain stays inert.
    std::shared_ptr<TGridBalloonWindow*> FLink;
    TPoint FPointer{-1, -1};
    Int64 FHiddenAt = -1;
    AnsiString FText;
};

// A hint window that lays its text out as mini-HTML, sized to the text and kept on the screen.
class THTMLHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;

    void ActivateHint(TRect rect, const AnsiString& hint) override;
    TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override;
    int GetHintTextWidth() const { return FHintTextWidth; }
    int GetHintTextHeight() const { return FHintTextHeight; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void CMTextChanged(TMessage& message) override;

private:
    // The extent of the markup laid out width pixels wide.
    TPoint MeasureText(const AnsiString& hint, int left, int width);
    int FHintTextWidth = 0;
    int FHintTextHeight = 0;
};
