#pragma once
// The test driver's hands at the widget level, for the driver's own menus
// and lists (platform/ui/TestInput.cpp).

#include "platform/ui/TestDriver.h"

#include <QLabel>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <string>

namespace testdriver_input {
// A press and release at `local` of `widget`, where the pointer is then.
TestDriver::Reach ClickWidget(QWidget* widget, QPoint local, const std::string& what);
// The pointer moved over `local` of `widget`, the held buttons held.
TestDriver::Reach MoveOver(QWidget* widget, QPoint local, const std::string& what);
// A key to the window of `widget`, which gives it to its focused control
// (or to the popup open, which takes every key); what is due then runs
// unless `settle` is false. The window must be the active one, unless the
// key is typed `asItOpens`: as the window system hands the keys typed while
// a window comes up to that window, ahead of its activation.
TestDriver::Reach KeyTo(QWidget* widget, QTest::KeyAction action, int key, const QString& text,
                        Qt::KeyboardModifiers mods, const std::string& what, bool settle = true,
                        bool asItOpens = false);
// True, and reported, when no key would reach the window of `widget`: a
// modal window blocks it, or it is not the active window.
bool Unreached(QWidget* widget, const std::string& what);
// Reports a miss as every action does.
TestDriver::Reach Miss(TestDriver::Reach reach, const std::string& what);
// Makes the window the active one, as a window system makes a window that comes up.
void Activate(QWidget* window);
// Where the label's text lies, in the label's coordinates, as the label
// lays it out (its margin and indent, its alignment, wrapped as it wraps)
// and measured in its own font: past the label's edges where it does not fit.
QRect TextRectOf(const QLabel* label);
} // namespace testdriver_input
