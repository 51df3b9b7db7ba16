// Between the forms units (Forms.cpp, FormsScrolling.cpp, FormsMdi.cpp, FormsApplication.cpp): the
// sizes of an MDI child's frame and of scroll bars, the forms' menu bars and scroll-bar flags, and the
// hooks the application object shares with the forms. Not for callers outside framework/controls.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/controls/qt/MenuBackend.h"

#include <map>
#include <memory>

namespace FormsInternal {

constexpr int MdiCaptionHeight = 18;
constexpr int MdiFrameWidth = 3;
constexpr int MdiButtonWidth = 16;
constexpr int MdiButtonHeight = 14;
constexpr int MdiIconSize = 16;
// The smallest an MDI child is sized to by its border: the caption with its buttons.
constexpr int MdiMinTrackWidth = 112;
constexpr int MdiMinTrackHeight = MdiCaptionHeight + 2 * MdiFrameWidth;
constexpr int ScrollBarSize = 17;

// The open sub-menu of each form's menu bar (a form has at most one open at a time).
struct TMenuBarState {
    std::unique_ptr<TNativePopup> Popup;
    TMenuItem* OpenItem = nullptr;
    int Height = 0;   // the bar height the controls were last aligned to
};

std::map<const TCustomForm*, TMenuBarState>& MenuBars();

struct TScrollFlags {
    bool Horz = false;
    bool Vert = false;
};

std::map<const TScrollingWinControl*, TScrollFlags>& ScrollFlags();

TMessageBoxHook& MessageBoxHook();
// Wakes the UI thread's event loop so that it looks at its state again.
void WakeUiLoop();

}  // namespace FormsInternal
