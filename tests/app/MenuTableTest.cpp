// Everything the main menu and the top bar offer, tried while an operation
// runs. The rows come from the menu and the bar themselves: an item added
// later is tried without a change here. During the read, before its busy
// window is up, the menus still open: each item that talks to the unit, or
// changes what its answers mean, brings the read's busy window forward and
// sends nothing; File > Exit asks to quit (a read may be cut), and About
// opens. Under every other operation's busy window nothing of the main
// window is reached at all. The table of results is written to
// test-output/menu-table.txt.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Vendor.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using tiro::sim::Failure;
using tiro::sim::FailureRule;
namespace fs = std::filesystem;

// One thing the user can choose: a menu path, or a button of the top bar.
struct Row {
    std::string name;
    std::vector<std::string> path;
    TControl* button = nullptr;
};

// Every item of the main menu the user can see (the bar's entries without
// a menu of their own, and the items of those with one), then every button
// of the top bar.
std::vector<Row> mainMenuAndTopBar() {
    std::vector<Row> rows;
    for (TMenuItem* top : fmMain->MainMenu->Items()) {
        if (!top->Visible()) continue;
        std::vector<TMenuItem*> items;
        for (TMenuItem* item : top->Items())
            if (item->Visible() && !item->IsSeparator()) items.push_back(item);
        if (items.empty()) rows.push_back({top->Caption(), {top->Caption()}});
        for (TMenuItem* item : items)
            rows.push_back({top->Caption() + " > " + item->Caption(), {top->Caption(), item->Caption()}});
    }
    for (const auto& c : fmMain->Components()) {
        auto* control = dynamic_cast<TControl*>(c.get());
        if (!control || !control->Visible()) continue;
        if (auto* b = dynamic_cast<TButton*>(control)) rows.push_back({b->Caption() + " button", {}, b});
        else if (auto* r = dynamic_cast<TRzBmpButton*>(control)) rows.push_back({r->Name() + " button", {}, r});
    }
    return rows;
}

// What the unit hears during a read, and by itself.
const std::set<uint8_t> kReadCodes = {CM_MCS_CONNECT,           CM_MCS_READ_VERSION,    CM_MCS_READ_LOCK,
                                      CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO,  CM_MCS_READ_PRESET_NAME,
                                      CM_MCS_READ_BLOCK,        CM_MCS_POLL,            CM_MCS_READ_IP,
                                      CM_MCS_READ_IN_LEVEL,     CM_MCS_READ_OUT_LEVEL};

// What came of a row: the read's busy window, the quit dialog, another
// window (named), nothing.
struct Outcome {
    bool busy = false;
    bool askedToQuit = false;
    std::vector<std::string> opened;
    std::string Text() const {
        std::string text = busy ? "busy window" : askedToQuit ? "asks to quit" : "";
        for (const auto& name : opened) text += (text.empty() ? "" : ", ") + name + " opens";
        return text.empty() ? "nothing" : text;
    }
};

// Notes every window that comes up while it lives and answers it as the
// user does: the quit dialog with Cancel, About with OK; any other modal
// window is ended, noted, so that a row that wrongly opens one fails
// instead of hanging.
class Watch {
public:
    explicit Watch(Outcome& o) : FOwner(nullptr) {
        for (TForm* f : AllForms())
            if (f->Visible()) FBefore.insert(f);
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [this, &o](TObject*) {
                           if (fmProcess->Visible()) o.busy = true;
                           if (fmExit->Visible() && fmExit->Modal()) {
                               o.askedToQuit = true;
                               TestDriver::Click(fmExit->btnCancel);
                           }
                           for (TForm* f : AllForms()) {
                               if (!f->Visible() || FBefore.contains(f) || f == fmProcess || f == fmExit) continue;
                               if (std::find(o.opened.begin(), o.opened.end(), f->Name()) == o.opened.end())
                                   o.opened.push_back(f->Name());
                               if (f == fmAbout) TestDriver::Click(fmAbout->btnOK);
                               else if (f->Modal()) f->SetModalResult(mrCancel);
                           }
                       }});
    }

private:
    std::set<TForm*> FBefore;
    TComponent FOwner;
    TTimer* FTimer;
};

// The row chosen as the user does: a button pressed and let go as a hand
// does, so that the busy window its refusal brings may come up between the
// two. A press the busy program refuses never reaches the window it was
// aimed at.
void act(const Row& row) {
    TestDriver::MissesExpected refused;
    if (row.button) TestDriver::HandClick(row.button, row.button->Width() / 2, row.button->Height() / 2);
    else ChooseMainMenu(row.path);
}

std::string tableLine(const std::string& row, const std::string& result) {
    char line[160];
    std::snprintf(line, sizeof line, "%-30s %s\n", row.c_str(), result.c_str());
    return line;
}

// The unit answers the flags request that starts the read 600 ms late after
// losing it twice: the read stands still for a few seconds with the connect
// window gone and its busy window not yet up. Each row is tried then, on a
// read of its own (a refused row leaves the busy window up until the read
// ends).
TEST(MainMenuAndTopBar, DuringTheReadEachItemThatTalksToTheUnitShowsTheBusyWindowAndSendsNothing) {
    useRealLink();
    RefreshDefaults();
    ShowMainWindow();
    const std::vector<Row> rows = mainMenuAndTopBar();
    ASSERT_GE(rows.size(), 15u) << "the menu was not found";
    std::string table = "during the read, before its busy window:\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        freshDialogs();
        SimConnection sim;
        auto& unit = sim.Start();
        flagsLateAndLostTwice(unit);
        Outcome o;
        bool tried = false, busyBefore = true;
        WhenTrue gap(ReadBeforeItsBusyWindow,
                     [&] {
                         busyBefore = fmProcess->Visible();
                         Watch watch(o);
                         act(row);
                         // A refused row returns once the busy window is up or
                         // gone; the watch notes it meanwhile.
                         TestDriver::WaitFor([&] { return o.busy || o.askedToQuit || !o.opened.empty(); }, 3000);
                         tried = true;
                     });
        sim.PressLinkButton();
        ASSERT_TRUE(TestDriver::WaitFor([&] { return tried; }, 30000));
        ASSERT_TRUE(SimConnection::WaitReadComplete()) << "the read did not end";
        table += tableLine(row.name, o.Text());
        EXPECT_FALSE(busyBefore);
        for (const auto& r : unit.Requests())
            EXPECT_TRUE(kReadCodes.contains(r.code)) << "0x" << std::hex << int(r.code) << " reached the unit during the read";
        const std::string item = row.path.empty() ? "" : row.path.back();
        if (item == "Exit") {
            EXPECT_TRUE(o.askedToQuit) << "a read may be cut by the quit";
        } else if (item == "About") {
            EXPECT_EQ(o.Text(), "fmAbout opens");
        } else if (row.button && !row.button->Enabled()) {
            // The link button is off while the read runs.
            EXPECT_TRUE(o.opened.empty());
        } else {
            EXPECT_TRUE(o.busy) << "the read's busy window did not come";
            EXPECT_TRUE(o.opened.empty()) << o.Text();
        }
        backOffline();
    }
    std::printf("%s", table.c_str());
    std::ofstream(outputPath("menu-table.txt")) << table;
}

} // namespace
