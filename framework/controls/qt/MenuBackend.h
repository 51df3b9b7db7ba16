// The Qt side of popup menus: a QMenu built from a menu item tree. Only framework .cpp files include it.
#pragma once

#include "framework/core/Types.h"

#include <memory>

class TMenuItem;

class TNativePopup {
public:
    virtual ~TNativePopup() = default;
    // Opens the items of root at a screen point; returns at once.
    virtual void Open(TMenuItem* root, TPoint at) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

std::unique_ptr<TNativePopup> CreateNativePopup();
// True while item exists (a native menu may outlive an item it shows).
bool MenuItemAlive(const TMenuItem* item);
