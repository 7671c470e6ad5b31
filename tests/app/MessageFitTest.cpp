// Every message is read whole, wherever it shows: each text of the text
// table in the message window and in the message box, the longest messages
// the program puts together, the quit question and the factory-default
// confirmation. Read whole means: the text, as its label wraps it in the
// label's own font, lies inside the label; the label inside its window; the
// window inside the screen's free area; and OK below the text, where a
// click finds it.

#include "app/Globals.h"
#include "app/TextTable.h"
#include "device/PresetFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/UnitFiles.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using TestScreen::Box;
using TestScreen::MessagePlaces;

std::string describe(const Box& b) {
    return std::to_string(b.width) + "x" + std::to_string(b.height) + " at " + std::to_string(b.left) + "," +
           std::to_string(b.top);
}

// What keeps the user from reading the message whole; empty when nothing does.
std::vector<std::string> unreadable(const MessagePlaces& p) {
    std::vector<std::string> faults;
    if (p.label.width <= 0 || p.window.width <= 0 || p.screen.width <= 0) return {"no message on screen"};
    if (!TestScreen::Inside(p.text, p.label))
        faults.push_back("text " + describe(p.text) + " runs past its label " + describe(p.label));
    if (!TestScreen::Inside(p.view, p.window))
        faults.push_back("label " + describe(p.view) + " runs past its window " + describe(p.window));
    if (!TestScreen::Inside(p.window, p.screen))
        faults.push_back("window " + describe(p.window) + " runs past the screen " + describe(p.screen));
    return faults;
}

// OK lies below the text, and wholly inside the window.
std::vector<std::string> buttonMisplaced(const MessagePlaces& p, const Box& button) {
    std::vector<std::string> faults;
    if (button.top < p.view.top + p.view.height) faults.push_back("the button " + describe(button) + " is not below the text");
    if (!TestScreen::Inside(button, p.window)) faults.push_back("the button " + describe(button) + " runs past its window");
    return faults;
}

// A control of the form's own, where the screen shows it.
Box placeOf(TForm* form, TControl* c) {
    const Box window = TestScreen::WindowBox(form);
    return {window.left + c->Left(), window.top + c->Top(), c->Width(), c->Height()};
}

// Centred on the screen as before, within a pixel or two of rounding.
bool centred(const MessagePlaces& p) {
    return std::abs((2 * p.window.left + p.window.width) - (2 * p.screen.left + p.screen.width)) <= 4 &&
           std::abs((2 * p.window.top + p.window.height) - (2 * p.screen.top + p.screen.height)) <= 4;
}

struct TableText {
    std::string key, text;
};

std::vector<TableText> everyTableText() {
    std::vector<TableText> all;
    const auto& lines = texts::EnglishLines();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind("SID_", 0) == 0) all.push_back({lines[i], lines[i + 1]});
    return all;
}

// The keys of the `n` longest texts of the table.
std::vector<std::string> longestKeys(std::vector<TableText> all, std::size_t n) {
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.text.size() > b.text.size(); });
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < std::min(n, all.size()); ++i) keys.push_back(all[i].key);
    return keys;
}

std::string pngName(std::string key) {
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return c == '_' ? '-' : std::tolower(c); });
    return key;
}

// A text on screen in the message window, as the program shows its
// messages; read where it stands, then OK clicked at its place.
struct InformationSeen {
    MessagePlaces places;
    Box ok;
    bool closedByOk = false;
};

InformationSeen seeInInformationWindow(const std::function<void()>& show, const std::string& png = "") {
    InformationSeen seen;
    WhenModal read(fmInformation, [&] {
        seen.places = TestScreen::PlacesOf(fmInformation->lbMessage);
        seen.ok = placeOf(fmInformation, fmInformation->btnOK);
        if (!png.empty()) TestDriver::RenderToPng(fmInformation, outputPath(png));
        TestDriver::Click(fmInformation->btnOK);
    });
    show();
    seen.closedByOk = read.Done() && !fmInformation->Visible();
    return seen;
}

// A text on screen in the message box, read where it stands, then its
// first button clicked at its place.
struct BoxSeen {
    MessagePlaces places;
    bool answered = false;
};

BoxSeen seeInMessageBox(const std::string& text, int flags, const std::string& button, const std::string& png = "") {
    BoxSeen seen;
    DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
    WhenTrue read([] { return !TestDriver::MessageBoxText().empty(); },
                  [&] {
                      seen.places = TestScreen::MessageBoxPlaces();
                      if (!png.empty()) TestDriver::RenderMessageBoxToPng(outputPath(png));
                      TestDriver::ClickMessageBoxButton(button);
                  });
    const int answer = MessageBox(text, fmMain->GetLangText("SID_INFO_TITLE"), flags);
    seen.answered = read.Done() && answer != IDCANCEL;
    return seen;
}

using MessageFit = EditorTest;

TEST_F(MessageFit, EveryTextOfTheTableIsReadWholeInTheMessageWindow) {
    const auto all = everyTableText();
    ASSERT_GT(all.size(), 50u);
    const auto longest = longestKeys(all, 3);
    for (const auto& [key, text] : all) {
        SCOPED_TRACE(key + ": " + text);
        const bool shot = std::find(longest.begin(), longest.end(), key) != longest.end();
        const InformationSeen seen =
            seeInInformationWindow([&, key = key] { fmMain->ShowInformation(key); },
                                   shot ? "message-" + pngName(key) + ".png" : "");
        EXPECT_TRUE(seen.closedByOk);
        EXPECT_EQ(unreadable(seen.places), std::vector<std::string>{});
        EXPECT_EQ(buttonMisplaced(seen.places, seen.ok), std::vector<std::string>{});
        EXPECT_TRUE(centred(seen.places)) << "window " << describe(seen.places.window);
    }
}

TEST_F(MessageFit, EveryTextOfTheTableIsReadWholeInTheMessageBox) {
    for (const auto& [key, text] : everyTableText()) {
        SCOPED_TRACE(key + ": " + text);
        const BoxSeen seen = seeInMessageBox(text, MB_OK | MB_ICONWARNING, "OK");
        EXPECT_TRUE(seen.answered);
        EXPECT_EQ(unreadable(seen.places), std::vector<std::string>{});
    }
}

// The download cut with every preset of a full unit file told of, in all
// three ways: the longest report a cut operation can give, in the program's
// own words.
std::string longestCutReport() {
    std::vector<std::pair<int, std::uint8_t>> slots;
    for (int slot = 1; slot <= 12; ++slot) slots.emplace_back(slot, files::kPresetInUse);
    fmMain->FDownloadFile = files::CheckUnitFile(unitFile(slots));
    for (int slot = 1; slot <= 10; ++slot) fmMain->FDownloadWritten[slot - 1].acknowledged.set();
    fmMain->FDownloadWritten[10].handedOver = true;
    const std::string report = fmMain->DownloadLeaves();
    fmMain->FDownloadFile = {};
    fmMain->FDownloadWritten = {};
    return report;
}

TEST_F(MessageFit, TheLongestBuiltMessagesAreReadWholeInTheMessageBox) {
    struct Built {
        const char* name;
        std::string text;
        int flags;
        const char* button;
    };
    const Built built[] = {
        {"cut-download-report", longestCutReport(), MB_OK | MB_ICONWARNING, "OK"},
        {"quit-anyway-question",
         fmMain->GetLangText("SID_QUIT_NOT_REACHED") + "\n" + fmMain->GetLangText("SID_QUIT_ANYWAY"),
         MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, "No"},
    };
    // Told of one by one, each preset's label once.
    ASSERT_NE(built[0].text.find("U10.\n"), std::string::npos) << built[0].text;
    ASSERT_NE(built[0].text.find("U11.\n"), std::string::npos) << built[0].text;
    ASSERT_NE(built[0].text.find("U12."), std::string::npos) << built[0].text;
    for (const Built& b : built) {
        SCOPED_TRACE(b.text);
        const BoxSeen seen = seeInMessageBox(b.text, b.flags, b.button, std::string("message-box-") + b.name + ".png");
        EXPECT_TRUE(seen.answered);
        EXPECT_EQ(unreadable(seen.places), std::vector<std::string>{});
    }
}

TEST_F(MessageFit, TheQuitQuestionAndTheFactoryConfirmationAreReadWhole) {
    struct Question {
        TForm* form;
        TLabel* label;
        TButton* ok;
        TButton* cancel;
        std::function<void()> ask;
    };
    const Question questions[] = {
        {fmExit, fmExit->lbExit, fmExit->btnOK, fmExit->btnCancel, [] { ChooseMainMenu({"File", "Exit"}); }},
        {fmFactory, fmFactory->lbMessage, fmFactory->btnOK, fmFactory->bnCancel, [] { fmFactory->ShowModal(); }},
    };
    for (const Question& q : questions) {
        SCOPED_TRACE(q.form->Name());
        MessagePlaces places;
        Box ok, cancel;
        WhenModal read(q.form, [&] {
            places = TestScreen::PlacesOf(q.label);
            ok = placeOf(q.form, q.ok);
            cancel = placeOf(q.form, q.cancel);
            TestDriver::Click(q.cancel);
        });
        q.ask();
        ASSERT_TRUE(read.Done());
        EXPECT_FALSE(q.form->Visible());
        EXPECT_EQ(unreadable(places), std::vector<std::string>{});
        EXPECT_EQ(buttonMisplaced(places, ok), std::vector<std::string>{});
        EXPECT_EQ(buttonMisplaced(places, cancel), std::vector<std::string>{});
    }
}

// A text no screen holds (a message that names a long path, say) scrolls
// in a window that stays on the screen; a short one after it finds the
// window as its table built it.
TEST_F(MessageFit, ATextTallerThanTheScreenScrollsAndAShortOneAfterItHasTheDesignedLook) {
    std::string huge;
    for (int i = 0; huge.size() < 12000; ++i) huge += "Line " + std::to_string(i) + " of a message longer than any screen. ";

    const InformationSeen information = seeInInformationWindow(
        [&] {
            fmInformation->lbMessage->SetCaption(huge);
            fmInformation->ShowModal();
        },
        "message-taller-than-the-screen.png");
    EXPECT_TRUE(information.closedByOk);
    EXPECT_TRUE(information.places.scrolls);
    EXPECT_EQ(unreadable(information.places), std::vector<std::string>{});
    EXPECT_EQ(buttonMisplaced(information.places, information.ok), std::vector<std::string>{});

    const BoxSeen box = seeInMessageBox(huge, MB_OK | MB_ICONERROR, "OK", "message-box-taller-than-the-screen.png");
    EXPECT_TRUE(box.answered);
    EXPECT_TRUE(box.places.scrolls);
    EXPECT_EQ(unreadable(box.places), std::vector<std::string>{});

    const InformationSeen shortText = seeInInformationWindow([] { fmMain->ShowInformation("SID_INFO_CON_FIRST"); });
    EXPECT_FALSE(shortText.places.scrolls);
    EXPECT_EQ(unreadable(shortText.places), std::vector<std::string>{});
    // As the window's table gives it.
    EXPECT_EQ(fmInformation->ClientWidth(), 265);
    EXPECT_EQ(fmInformation->ClientHeight(), 174);
    const Box label = shortText.places.label, window = TestScreen::WindowBox(fmInformation);
    EXPECT_EQ(describe({label.left - window.left, label.top - window.top, label.width, label.height}), "150x34 at 57,80");
    EXPECT_EQ(describe({shortText.ok.left - window.left, shortText.ok.top - window.top, shortText.ok.width, shortText.ok.height}),
              "75x25 at 95,134");
}

} // namespace
