#pragma once

#include "platform/ui/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

struct TMenuItem::Impl {
    QAction* action = nullptr;   // owned by the bar or by its menu
    QMenu* submenu = nullptr;    // made when the first sub-item is added
    QMenuBar* bar = nullptr;     // set on the menu bar's own entries
};
