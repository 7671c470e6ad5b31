#pragma once
// Drives forms as a user does, through real window-system events, and renders
// them to pictures. For tests and tools only.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <string>
#include <vector>

namespace TestDriver {

// Makes a form exist on screen (offscreen under test) without running the
// program's message loop: shows it and lets pending events run.
void ShowForm(TForm* form);
// Runs the event loop for `ms` milliseconds (timers fire, posted messages run).
void Wait(int ms);
// Runs the event loop until `done` is true or `ms` milliseconds have passed.
bool WaitFor(const std::function<bool()>& done, int ms);
// Asks for the control to be painted and runs the event loop until it has
// been, then runs what the painting posted (a layout due at a new size).
// False when no paint came within `ms` milliseconds (a control not shown).
bool WaitPainted(TControl* c, int ms = 10000);
// Runs what is pending now (posted events, paints of shown windows) and
// returns; waits for nothing that is not due yet. For benchmarks that count
// the paints a change asks for.
void RunPendingEvents();
// Runs `act`, then what is pending, and returns the names of the controls
// (or forms) that were painted meanwhile, one entry per paint.
std::vector<std::string> PaintsDuring(const std::function<void()>& act);

// Clicks never pair into a double click, however close together: the
// events' clock moves a double-click time on after every release.
void Click(TControl* c);
void ClickAt(TControl* c, int x, int y);
// A click at a point of the form's client area, through the window system:
// the control it lands on is the one that shows there.
void ClickInWindow(TForm* form, int x, int y);
void MouseDown(TControl* c, int x, int y, TMouseButton b = mbLeft);
// A move with the left button held (a drag step), sent to `c` itself.
void MouseMove(TControl* c, int x, int y);
// A move sent to `c` itself with exactly the buttons of `buttons` held
// (ssLeft, ssRight, ssMiddle; 0 for none), whatever the window system
// believes is pressed: a move after a release this window never saw.
void MouseMoveWith(TControl* c, int x, int y, TShiftState buttons);
// A move with no button held, through the window system: only controls that
// follow the mouse without a button see it.
void Hover(TControl* c, int x, int y);
// A press and release on the upper (+1) or lower (-1) half of an up-down.
void ClickUpDown(TUpDown* c, int half);
void MouseUp(TControl* c, int x, int y, TMouseButton b = mbLeft);
void Wheel(TControl* c, int x, int y, int delta);
void Focus(TWinControl* c);
// Types text into the focused control `c` as key presses.
void TypeText(TWinControl* c, const std::string& text);
// Pastes text into the focused control `c` as the user does: puts it on
// the clipboard and presses Ctrl+V.
void Paste(TWinControl* c, const std::string& text);
// Types text the moment `form` is next shown, ahead of the window system's
// activation of it: keys the user typed as the window opened, which reach
// the control holding the form's focus at that moment (the form itself when
// none holds it).
void TypeTextOnShow(TForm* form, const std::string& text);
// Presses and releases the key of a virtual key code on the focused control
// `c`: keypad plus and minus for VK_ADD and VK_SUBTRACT, the main keyboard's
// plus-equals and minus for VK_OEM_PLUS and VK_OEM_MINUS (with Shift as given).
void KeyDown(TWinControl* c, uint16_t vk, TShiftState shift = 0);
// The keypad's Enter key (the same code as Enter).
void KeypadEnter(TWinControl* c);
// Releases the key only.
void KeyUp(TWinControl* c, uint16_t vk, TShiftState shift = 0);
// Chooses item `index` of a drop-down list as the user does: opens the
// list with a click on the box and clicks the item. True when the list
// opened and took the choice.
bool ChooseItem(TComboBox* c, int index);
// Moves the focus to the next control, as the Tab key does.
void Tab(TWinControl* from);
// Closes the form through the window system, as its close box does.
void CloseBox(TForm* form);
// Another program's window comes to the front and goes again, as Alt+Tab
// away and back does while the mouse button is held: the editor's active
// window loses the activation, and a control holding the mouse loses it.
void SwitchAwayAndBack();

// Makes the screen report this resolution (0: the real one again).
void SetPixelsPerInch(int ppi);

// ---- menus, as the user reaches them
// Clicks the entry `caption` of the form's menu bar at its place in the bar
// (press and release). An entry with sub-items opens its menu; one without
// acts. False when the bar shows no such entry.
bool ClickMenuBar(TForm* form, const std::string& caption);
// One row of the menu that is open: its caption as typed (access-key marks
// taken out), whether it is a separator line, enabled, ticked, highlighted.
struct MenuRow {
    std::string caption;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool highlighted = false;
};
// The visible rows of the menu open now, top to bottom; none when no menu is open.
std::vector<MenuRow> OpenMenuRows();
// Clicks row `row` (an index into OpenMenuRows) of the open menu at its
// place. False when no menu is open or it has no such row.
bool ClickOpenMenuRow(int row);
// Chooses the item `caption` of the open menu: moves the mouse onto it and
// clicks it. False when no menu is open or it shows no such item.
bool ChooseMenuItem(const std::string& caption);
// Clicks through the menus: the bar entry path[0], then path[1] of the menu
// it opened, and so on. False as soon as a step finds nothing to click.
bool ChooseMenu(TForm* form, const std::vector<std::string>& path);
// Presses and releases Alt alone in the form, which puts its menu bar in
// keyboard mode (or out of it).
void TapAlt(TForm* form);
// A key press as the keyboard delivers it while a menu is in use: to the
// open menu, else to the widget that has the focus in the form.
void MenuKey(TForm* form, uint16_t vk, TShiftState shift = 0);
// The caption of the highlighted entry of the form's menu bar, or "".
std::string MenuBarHighlight(TForm* form);
// True while a menu is open.
bool MenuOpen();
// Closes whatever menu is open, as Escape does.
void CloseMenus();
// Renders the menu that is open to a PNG file; false when none is open.
bool RenderOpenMenuToPng(const std::string& path);

// The form's title as the desktop's title bar and task bar show it: its
// caption, followed by the application's display name when one is set, as
// the window system adds it.
std::string TitleBarText(TForm* form);

// Renders the form's client area (with its menu bar) to a PNG file.
bool RenderToPng(TForm* form, const std::string& path);
// Renders one control only.
bool RenderControlToPng(TControl* c, const std::string& path);
// The names of the form's shown labels whose text the user cannot read
// whole: a one-line text wider than its fixed-size label, a wrapped text
// taller than it, or a label that reaches past its parent's edges; and of
// its check boxes and radio buttons whose caption is wider than the room
// beside their mark.
std::vector<std::string> ClippedLabels(TForm* form);
// The colour of one pixel of the control as it renders now (shown or not).
TColor RenderedPixel(TControl* c, int x, int y);
// The shown control as its window holds it (its pixels in the window's own
// image, where the window system paints it) against its own rendering (a
// grab): how many of its visible pixels differ; -1 when the window keeps no
// image to read. With a path, writes a PNG of the two side by side and a
// third picture with the differing pixels in red.
int PixelsUnlikeOwnRendering(TControl* c, const std::string& png = "");
// The colour of one pixel of the shown control as its window holds it now;
// clNone when the window keeps no image to read or the pixel lies outside it.
TColor ScreenPixel(TControl* c, int x, int y);
// A text a paint drew: where its baseline starts, in the control's
// coordinates, and its colour.
struct DrawnText {
    std::string text;
    int x = 0, y = 0;
    TColor colour = clBlack;
};
// The texts the control's own paint draws, in the order drawn: the paint
// handler run into a recorder, as the window's paint runs it.
std::vector<DrawnText> TextsDrawn(TControl* c);
// Draws text on the bitmap's canvas, in its font, origin and clip, straight
// through Qt with nothing kept between calls: what TCanvas::TextOut must look
// like.
void TextOutPlain(TBitmap& bitmap, int x, int y, const std::string& text);

// The widget-level name of the window that is modal right now, if any.
bool ModalFormShowing();

} // namespace TestDriver
