#pragma once
// Drives forms as a user does, through real window-system events, and renders
// them to pictures. For tests and tools only.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TestDriver {

// Makes a form exist on screen (offscreen under test) without running the
// program's message loop: shows it, lets pending events run, and makes it
// the active window, as the window system makes a window that comes up.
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

// ---- the user's hands
// Each action reaches what a desktop would give it to: the events go to Qt
// where the window system hands them over, so a window that a modal window
// blocks gets no click, key, wheel or close box, and a disabled window still
// gets its close box. A click lands on the window that shows where it is
// aimed: a window kept on top, or a modal window over the window it blocks,
// takes it (other windows lie under the one aimed at: the user brought it
// to the front). The window a press lands on becomes the active one, as a
// window manager makes the window clicked into; when the active window
// goes, the modal window still up, else the window active before it, is
// made the active one. Keys go to the active window only, to the control
// that has the focus there. While a button is held, the window that took
// its press has the pointer. Each action tells where it went.
enum class Reach {
    Target,    // where it was aimed
    Blocked,   // nowhere: a modal window blocks the window it was aimed at
    Hidden,    // nowhere: what it was aimed at is not on screen
    Elsewhere, // to another window over the point, or another control that has the focus
    Disabled,  // what it was aimed at is disabled: a click on it does nothing, a key goes to
               // the control that has the focus
    Inactive,  // nowhere: a key aimed at a window that is not the active one; none is sent
};
// An action that did not reach its target is reported here (always on
// standard error too), unless a MissesExpected lives: tests make it a
// failure. Returns the handler it replaces.
using MissHandler = std::function<void(const std::string& what)>;
MissHandler SetMissHandler(MissHandler handler);
// While one lives, actions that miss are noted in it instead of reported:
// for tests of what the user cannot reach.
class MissesExpected {
public:
    MissesExpected();
    ~MissesExpected();
    MissesExpected(const MissesExpected&) = delete;
    MissesExpected& operator=(const MissesExpected&) = delete;
    std::vector<std::string> misses;
};
// Whether a modal window blocks the form's window now.
bool WindowBlocked(TForm* form);

// Clicks never pair into a double click, however close together: the
// events' clock moves a double-click time on after every release.
Reach Click(TControl* c);
Reach ClickAt(TControl* c, int x, int y);
// A click at a point of the form's client area: the control it lands on is
// the one that shows there.
Reach ClickInWindow(TForm* form, int x, int y);
Reach MouseDown(TControl* c, int x, int y, TMouseButton b = mbLeft);
// A move with the left button held (a drag step) over `c`; it goes to the
// window that took the press.
Reach MouseMove(TControl* c, int x, int y);
// A move over `c` that its window sees with exactly the buttons of
// `buttons` held (ssLeft, ssRight, ssMiddle; 0 for none), whatever was
// pressed before: a move after a release this window never saw.
Reach MouseMoveWith(TControl* c, int x, int y, TShiftState buttons);
// A move with no button held: only controls that follow the mouse without
// a button see it.
Reach Hover(TControl* c, int x, int y);
// A press and release on the upper (+1) or lower (-1) half of an up-down.
Reach ClickUpDown(TUpDown* c, int half);
Reach MouseUp(TControl* c, int x, int y, TMouseButton b = mbLeft);
// A press of the left button at (x, y) of `c`, the event loop running
// about `holdMs` as a hand holds the button, then the release at the same
// point, to the window that took the press (Qt drops it there if a modal
// window has come up over that window meanwhile). The release comes as a
// hand's comes, from outside: from a timer, inside whatever loop runs then,
// a modal window's own included, even one that what the press set off has
// opened and that does not return. The call returns once the release has
// been handed over and what it set off has run. Returns what the press
// reached, as Click does; nothing the release meets is reported.
Reach HandClick(TControl* c, int x, int y, int holdMs = 100);
// A press at (x1, y1), then a few moves toward (x2, y2), the last on it,
// then the release there; the loop runs about `holdMs` after the press and
// after each move. The moves and the release come as HandClick's release.
Reach HandDrag(TControl* c, int x1, int y1, int x2, int y2, int holdMs = 100);
// A hand (HandClick, HandDrag) still holds its button: the release has not
// yet been handed over. A user whose hand holds the button does nothing
// else meanwhile, though the program runs.
bool HandHolds();
Reach Wheel(TControl* c, int x, int y, int delta);
// Puts the focus on `c` as a click into it does, its window made active;
// where a click would miss it (a window kept on top or a modal window over
// its place, a modal window blocking its window, a disabled control) the
// focus stays where it was and nothing is clicked.
Reach Focus(TWinControl* c);
// Types text as key presses; `c` must have the focus in the active window.
Reach TypeText(TWinControl* c, const std::string& text);
// Pastes text into the focused control `c` as the user does: puts it on
// the clipboard and presses Ctrl+V.
Reach Paste(TWinControl* c, const std::string& text);
// Types text the moment `form` is next shown, ahead of the window system's
// activation of it: keys the user typed as the window opened, which reach
// the control holding the form's focus at that moment (the form itself when
// none holds it).
void TypeTextOnShow(TForm* form, const std::string& text);
// Presses and releases the key of a virtual key code on the focused control
// `c`: keypad plus and minus for VK_ADD and VK_SUBTRACT, the main keyboard's
// plus-equals and minus for VK_OEM_PLUS and VK_OEM_MINUS (with Shift as given).
Reach KeyDown(TWinControl* c, uint16_t vk, TShiftState shift = 0);
// The keypad's Enter key (the same code as Enter).
Reach KeypadEnter(TWinControl* c);
// Releases the key only.
Reach KeyUp(TWinControl* c, uint16_t vk, TShiftState shift = 0);
// Chooses item `index` of a drop-down list as the user does: opens the
// list with a click on the box and clicks the item. True when the list
// opened and took the choice.
bool ChooseItem(TComboBox* c, int index);
// The Tab key, pressed in the focused control `from`.
Reach Tab(TWinControl* from);
// The close box of the form, as the window manager sends it.
Reach CloseBox(TForm* form);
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
// Presses and releases Alt alone in the form (the active window), which
// puts its menu bar in keyboard mode (or out of it).
void TapAlt(TForm* form);
// A key press as the keyboard delivers it while a menu is in use: to the
// open menu, else to the widget that has the focus in the form, which must
// be the active window.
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

// The text of the message box on screen (DialogSeam::kOnScreen), or "".
std::string MessageBoxText();
// Clicks the button of that message box that reads `caption` ("Yes",
// "No", "OK") at its place. A miss (Hidden) when no such box or button is up.
Reach ClickMessageBoxButton(const std::string& caption);
// Renders that message box to a PNG file; false when none is up.
bool RenderMessageBoxToPng(const std::string& path);
// Presses and releases a key in that message box (Return, Escape): it goes
// to the box's focused button, as the keyboard's would. A miss (Hidden)
// when no box is up.
Reach MessageBoxKey(uint16_t vk);

// The windows on screen, in the order created, modal ones and the held one
// marked: "fmMain, fmProcess (held)"; a message box or file dialog by its
// title.
std::string WindowsOnScreen();

// A test's rescue from a wait that would never end by itself: once armed,
// when `after` has passed it calls `fail` with the windows on screen, then
// ends every modal show, hold and dialog as if cancelled
// (EndEveryWaitForRescue), and goes on ending those the test still starts,
// each half second. Disarmed by the next Arm or by Disarm.
void ArmRescue(std::chrono::milliseconds after, std::function<void(const std::string& windows)> fail);
void DisarmRescue();
// How long until the rescue is due; none when it is disarmed or already
// ending waits.
std::optional<std::chrono::milliseconds> RescueDueIn();

} // namespace TestDriver
