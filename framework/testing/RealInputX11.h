// The Xlib side of the real-input kit, apart from the project's headers (Xlib's names clash with
// them). Plain types only; used by RealInput.cpp alone.
#pragma once

#include <string>
#include <vector>

namespace XInputLink {

struct TWindowInfo {
    unsigned long Id = 0;
    std::string Title;
    int X = 0, Y = 0, Width = 0, Height = 0;
};

// nullptr when the display cannot be opened or has no test extension (error says which).
void* Open(const std::string& display, std::string& error);
void Close(void* link);
void Motion(void* link, int x, int y);
// Moves the pointer by dx, dy from where it is, as a mouse does: the screen's edges stop it.
void RelativeMotion(void* link, int dx, int dy);
// Where the pointer is on the screen.
void PointerPosition(void* link, int& x, int& y);
// The picture the pointer shows now (0xAARRGGBB, row by row) with its hot spot; false when the display
// cannot tell (no fixes extension).
bool PointerImage(void* link, int& width, int& height, int& hotX, int& hotY, std::vector<unsigned int>& argb);
void Button(void* link, unsigned int button, bool down);
// False when the key has no key code on the display.
bool Key(void* link, unsigned long keysym, bool down);
// Gives keysym a key code when no key has it yet: the highest key code without a symbol takes it (the
// display is the kit's own). False when every key code has a symbol.
bool MapKeySym(void* link, unsigned long keysym);
// Whether the key that carries keysym gives it only with Shift held (a '"' on the key of "'").
bool KeySymNeedsShift(void* link, unsigned long keysym);
std::vector<TWindowInfo> MappedTopLevels(void* link);
void RequestClose(void* link, unsigned long window);
// The top-level window that holds the keyboard focus; 0 when none does.
unsigned long FocusedTopLevel(void* link);
// A 32-bit (CARDINAL) property of a window, e.g. "_NET_WM_WINDOW_OPACITY"; false when it has none.
bool CardinalProperty(void* link, unsigned long window, const std::string& name, unsigned long& value);
void Sync(void* link);
// Minimises (iconic) or restores a top-level window as a window manager does.
void SetIconic(void* link, unsigned long window, bool iconic);
// Sizes a top-level window as a window manager does when the user drags its border.
void ResizeWindow(void* link, unsigned long window, int width, int height);
void Flush(void* link);
// The number of the atom of that name, made when the display has none yet.
unsigned long AtomOf(void* link, const std::string& name);
// Replaces a 32-bit (CARDINAL) property of a window and waits until the display has done it; every
// program that watches the window's properties hears of the change behind the events sent before it.
void SetCardinalProperty(void* link, unsigned long window, unsigned long atom, unsigned long value);

// Key symbols of the keys the kit presses.
enum : unsigned long {
    KsBackSpace = 0xff08, KsTab = 0xff09, KsReturn = 0xff0d, KsEscape = 0xff1b, KsHome = 0xff50,
    KsLeft = 0xff51, KsUp = 0xff52, KsRight = 0xff53, KsDown = 0xff54, KsPrior = 0xff55, KsNext = 0xff56,
    KsEnd = 0xff57, KsInsert = 0xff63, KsF1 = 0xffbe, KsShiftL = 0xffe1, KsControlL = 0xffe3, KsAltL = 0xffe9,
    KsDelete = 0xffff, KsSpace = 0x20, KsDigit0 = 0x30, KsLetterA = 0x61, KsKeypadAdd = 0xffab,
    KsKeypadSubtract = 0xffad, KsCapsLock = 0xffe5,
};

}  // namespace XInputLink
