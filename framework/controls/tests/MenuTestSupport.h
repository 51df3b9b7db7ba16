// Helpers of the menu tests: items made under a parent, and the pop-up menu on screen.
#pragma once

#include "framework/controls/Menus.h"

#include <QApplication>
#include <QMenu>

inline TMenuItem* Item(TComponent* owner, const char* caption, TMenuItem* parent)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// The pop-up menu shown now, if any.
inline QMenu* OpenPopup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}
