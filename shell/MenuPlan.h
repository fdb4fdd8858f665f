#pragma once
#include "core/Globals.h"
#include <QString>
#include <vector>

// The frame's menu as data: each command starts its procedure by name, or is one of the
// frame's own commands; a right that reads "No" hides the entry (a whole submenu when it is one).
struct MenuItem {
    enum class Kind { Command, Frame, Separator, Submenu };
    Kind kind = Kind::Command;
    QString text;
    QString hint;
    QString target;                        // procedure name, or the frame command's name
    QString Globals::*right = nullptr;
    std::vector<MenuItem> children;
};

namespace MenuPlan {
// Top level: submenus, and commands that sit on the bar itself.
const std::vector<MenuItem>& bar();
}
