// The controls the processing windows are built of, on one gallery form,
// driven as the user drives them.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Vendor.h"
#include "platform/ui/XYPlot.h"
#include "tests/ui/Owner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one form holding the edits, sliders, lists, buttons, lamps, bars and plot, and checks
// them through simulated input, calls from code and rendered pixels. Handlers on the form append
// what they receive to a shared text log, a key list or a counter, and the tests compare those
// records with the exact sequence expected. The fixture shows the form, moves the focus and
// empties the log before a test body runs, so the order of entries matters and stray setup events
// do not. Picture tests write a PNG, load it back and read pixels from it. The last test uses a
// small form of its own for captions that are too wide.
constexpr TColor kCurve = RGBColor(0, 109, 136);
constexpr TColor kDot = RGBColor(0, 140, 175);
// Dark colour first, lit colour second: the limit lamp is expected to show 16512 at position 0 and
// 33023 at position 100.
constexpr TVrPalette kLimit{16512, 33023};

// Takes the directory from the environment and falls back to /tmp when the variable is not set.
// The directory is not created here, so it must exist before a picture is written.
std::string outputPath(const std::string& name) {
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// The handlers capture this form and write to its own members, so a test reads the results from
// the form itself. Tests depend on the initial values given here, such as the up-down at 0, the
// second lamp on and the third disabled; changing one means checking the expected logs and pixels.
class TfmGallery : public TForm {
public:
    explicit TfmGallery(TComponent* owner) : TForm(owner) {
        Apply({.Caption = "Gallery", .ClientWidth = 720, .ClientHeight = 470, .Color = RGBColor(40, 44, 52),
               .OnActivate = [this](TObject*) { ++activations; }});
        // A number field with its step trigger beside it, as the windows pair them.
        edValue = Add<TEdit>("edValue", {10, 10, 70, 21},
                             {.Text = "1.0", .OnKeyDown = [this](TObject*, uint16_t& k, TShiftState s) { keys.push_back({k, s}); },
                              .OnKeyUp = [this](TObject*, uint16_t& k, TShiftState) { log.push_back("up " + std::to_string(k)); },
                              .OnExit = [this](TObject*) { log.push_back("exit " + edValue->Text()); }});
        // The request is logged before it is allowed or refused, so a refused step still leaves an
        // entry. The entry holds the value asked for, which may lie outside -3 to 3, followed by
        // the direction: 1 for up, 2 for down, 0 for past an end.
        udValue = Add<TUpDown>("udValue", {81, 10, 16, 21},
                               {.Min = -3, .Max = 3, .Position = 0,
                                .OnChangingEx = [this](TObject*, bool& allow, int value, int direction) {
                                    log.push_back("changing " + std::to_string(value) + " " + std::to_string(direction));
                                    allow = !refuse;
                                }});
        edOther = Add<TEdit>("edOther", {110, 10, 70, 21});
        edDigits = Add<TEdit>("edDigits", {190, 10, 70, 21}, {.NumbersOnly = true});
        isThreshold = Add<TAdvTrackBar>("isThreshold", {10, 50, 30, 197},
                                        {.Min = 0, .Max = 40, .Position = 0, .PageSize = 6, .Orientation = trVertical,
                                         .OnChange = [this](TObject*) { ++sliderChanges; }});
        isHolder = Add<TAdvTrackBar>("isHolder", {0, 0, 10, 10},
                                     {.Visible = false, .Min = 0, .Max = 998, .Position = 50,
                                      .OnChange = [this](TObject*) { ++holderChanges; }});
        const TFont lampFont{.Name = "Tahoma", .Height = -11, .Color = clActiveBorder};
        // One button for each state the tests need: 0 is off, 1 is on and 2 is disabled. The Tag
        // carries the number into the log, so the three can share one handler body.
        for (int k = 0; k < 3; ++k)
            Add<TVrPowerButton>("vrbLamp" + std::to_string(k), {60, 50 + k * 22, 118, 16},
                                {.Tag = k, .Enabled = k != 2, .Color = clBlack, .Font = lampFont,
                                 .Caption = "Show PEQ Parameter", .Palette = {clOlive, clYellow}, .Active = k == 1,
                                 .OnClick = [this](TObject* s) { log.push_back("lamp " + std::to_string(static_cast<TComponent*>(s)->Tag())); }});
        vrbBypass = Add<TVrDemoButton>("vrbBypass", {60, 120, 65, 20},
                                       {.Font = TFont{.Name = "Arial", .Height = -11}, .Caption = "EQ Bypass",
                                        .OnClick = [this](TObject*) { log.push_back("bypass"); }});
        // The handler logs the state it finds on entry. A user's click must therefore have toggled
        // the button already for "mute down" to appear on the first click.
        rzbToggle = Add<TRzBmpButton>("rzbToggle", {60, 150, 70, 24},
                                      {.Caption = "Mute", .GroupIndex = 1, .AllowAllUp = true,
                                       .OnClick = [this](TObject*) { log.push_back(rzbToggle->Down() ? "mute down" : "mute up"); }});
        // Both lists get the same entries and handler, so a difference in their behaviour comes
        // from the control type. The first entry is selected before the handler is attached, which
        // keeps this setup out of the log.
        for (auto* box : {static_cast<TComboBox*>(Add<TRzComboBox>("rzcMicGain", {140, 185, 60, 21})),
                          Add<TComboBox>("cbPlain", {140, 210, 60, 21})}) {
            box->SetItems({"50", "49", "48", "4 "});
            box->SetItemIndex(0);
            box->OnChange = [this, box](TObject*) { log.push_back(box->Name() + " " + std::to_string(box->ItemIndex())); };
        }
        iledOn = Add<TiLedRound>("iledOn", {60, 185, 14, 14}, {.Active = true});
        iledOff = Add<TiLedRound>("iledOff", {80, 185, 14, 14});
        // Positions 0, 50 and 100 give an empty, a half and a full bar. The 181 rows hold 91
        // segments with a one-row gap between neighbours, and the picture test derives its zone
        // limits from these percentages and this height.
        for (int k = 0; k < 3; ++k)
            pbLevel[k] = Add<TVrLevelBar>("pbLevel" + std::to_string(k), {200 + k * 20, 65, 8, 181},
                                          {.Position = k * 50, .Percent1 = 61, .Percent2 = 31});
        // All three zones share one palette, so the whole bar changes colour as a single lamp.
        // With 15 rows it has 8 segments.
        for (int k = 0; k < 2; ++k)
            pbLimit[k] = Add<TVrLevelBar>("pbLimit" + std::to_string(k), {200 + k * 20, 40, 8, 15},
                                          {.Position = k * 100, .Percent1 = 70, .Percent2 = 20, .Palette1 = kLimit,
                                           .Palette2 = kLimit, .Palette3 = kLimit});
        // AutoSize is off so that the label stays 120 by 30. The centring test needs the spare
        // height, and the mouse test needs known edges.
        lbHover = Add<TLabel>("lbHover", {10, 260, 120, 30},
                              {.Font = TFont{.Name = "Tahoma", .Height = -11, .Color = clWhite}, .Caption = "In",
                               .Layout = tlCenter, .AutoSize = false});
        lbHover->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            log.push_back("move " + std::to_string(x) + "," + std::to_string(y) + ((s & ssLeft) ? " held" : ""));
        };
        ipComp = Add<TiXYPlot>("ipComp", {300, 40, 377, 353},
                               {.XAxis = {.Min = -100, .Span = 120, .MajorLength = 9, .MinorLength = 13, .MinorCount = 4},
                                .YAxis = {.Min = -100, .Span = 120, .MajorLength = 7, .MinorLength = 8, .MinorCount = 1},
                                .Channels = {{.Name = "Channel 1", .Color = kCurve, .LineWidth = 2},
                                             {.Name = "Channel 2", .Color = kDot, .LineWidth = 5, .TraceDotted = true,
                                              .MarkersVisible = true, .MarkerSize = 5, .MarkerPenWidth = 3}}});
        ipComp->OnCaptureLost = [this](TObject*) { log.push_back("lost"); };
        ipComp->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { log.push_back("released"); };
    }

    // Threshold -20 dB at ratio 2: the curve and the dot the compressor window draws.
    void DrawCurve() {
        // The old points go first, so drawing again replaces the curve instead of extending it. At
        // ratio 2 an input of 20 lies 40 above the threshold and comes out 20 above it, at 0,
        // which gives the first point; below -20 output equals input.
        ipComp->Channel(0)->DeletePoints(ipComp->Channel(0)->Count());
        for (TPointF p : {TPointF{20, 0}, TPointF{-20, -20}, TPointF{-100, -100}}) ipComp->Channel(0)->AddXY(p.X, p.Y);
        ipComp->Channel(1)->DeletePoints(ipComp->Channel(1)->Count());
        ipComp->Channel(1)->AddXY(-19.8, -20.4);
    }

    // Looks the button up by the name built in the constructor, so the two name patterns must stay
    // alike. Valid numbers are 0 to 2.
    TVrPowerButton* Lamp(int k) { return Find<TVrPowerButton>("vrbLamp" + std::to_string(k)); }

    TEdit *edValue, *edOther, *edDigits;
    TUpDown* udValue;
    TAdvTrackBar *isThreshold, *isHolder;
    TVrDemoButton* vrbBypass;
    TRzBmpButton* rzbToggle;
    TiLedRound *iledOn, *iledOff;
    TVrLevelBar* pbLevel[3];
    TVrLevelBar* pbLimit[2];
    TLabel* lbHover;
    TiXYPlot* ipComp;

    // The defaulted comparison lets whole lists of keys be compared in one check, so code, shift
    // state and order must all match.
    struct Key {
        uint16_t code;
        TShiftState shift;
        bool operator==(const Key&) const = default;
    };
    std::vector<Key> keys;
    // One log for many controls, in order of arrival, so a test can also prove that some other
    // control stayed silent.
    std::vector<std::string> log;
    // While true, the up-down's handler denies the changes it is asked about.
    bool refuse = false;
    int sliderChanges = 0, holderChanges = 0, activations = 0;
};

// The owner is declared before the form and so outlives it, since members are destroyed in reverse
// order. Google Test makes a new fixture for each test, so positions, logs and counters do not
// carry over.
struct Gallery : ::testing::Test {
    Owner owner;
    TfmGallery f{&owner};
    void SetUp() override {
        TestDriver::ShowForm(&f);
        TestDriver::Focus(f.edOther);  // a field without handlers has the focus at first
        // Cleared last, because showing the form and moving the focus can themselves log
        // something, such as an exit from the number field. The activation counter is left alone,
        // as one test checks the activation caused by showing.
        f.log.clear();
    }
    // Puts the up-down at `pos` without a word to the handler.
    void Park(int pos) {
        // Setting the position from code asks the handler too, so the handler is taken off and put
        // back around the call. Otherwise the start value of a test would be logged, or refused
        // while refuse is set.
        auto handler = f.udValue->OnChangingEx;
        f.udValue->OnChangingEx = nullptr;
        f.udValue->SetPosition(pos);
        f.udValue->OnChangingEx = handler;
        f.log.clear();
    }
};

// ---- up-down

TEST_F(Gallery, UpDownArrowsStepAndStopAtTheEnds) {
    // In the third case a step up from 3 asks for 4, which is past Max: the handler sees 4 with
    // direction 0 and the position stays 3. The request is reported as made, not as limited.
    struct Case {
        int start, half;
        std::string event;
        int position;
    } cases[] = {
        {0, +1, "changing 1 1", 1},   {0, -1, "changing -1 2", -1},
        {3, +1, "changing 4 0", 3},   // at Max: the value lies past the end, no direction
        {-3, -1, "changing -4 0", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.half > 0 ? " up" : " down"));
        Park(c.start);
        TestDriver::ClickUpDown(f.udValue, c.half);
        EXPECT_EQ(f.log, std::vector<std::string>{c.event});
        EXPECT_EQ(f.udValue->Position(), c.position);
    }
}

// The handler receives the raw request and the position is limited afterwards: setting 9 from 2
// logs "changing 9 0" and ends at 3. Allowing a request therefore does not mean the position will
// equal it.
TEST_F(Gallery, UpDownPositionFromCodeAsksFirst) {
    struct Case {
        int start, set;
        std::vector<std::string> events;
        int position;
    } cases[] = {
        {0, 2, {"changing 2 1"}, 2},
        {0, -1, {"changing -1 2"}, -1},
        {1, 1, {}, 1},                  // the same value: nothing
        {2, 9, {"changing 9 0"}, 3},    // past Max: no direction, kept within the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.set));
        Park(c.start);
        f.udValue->SetPosition(c.set);
        EXPECT_EQ(f.log, c.events);
        EXPECT_EQ(f.udValue->Position(), c.position);
    }
}

// Covers both ways in, a user's click and a call from code. The second entry shows direction 2 for
// -2 because it is measured from 1, the position kept after the first refusal.
TEST_F(Gallery, UpDownRefusedKeepsItsPosition) {
    Park(1);
    f.refuse = true;
    TestDriver::ClickUpDown(f.udValue, +1);
    f.udValue->SetPosition(-2);
    EXPECT_EQ(f.log, (std::vector<std::string>{"changing 2 1", "changing -2 2"}));
    EXPECT_EQ(f.udValue->Position(), 1);
}

TEST_F(Gallery, UpDownClickLeavesTheFieldItsFocusAndText) {
    TestDriver::Focus(f.edValue);
    TestDriver::TypeText(f.edValue, "5");
    // Drops whatever the typing logged, so that the final comparison would reveal an exit from the
    // field during the two clicks.
    f.log.clear();
    TestDriver::ClickUpDown(f.udValue, +1);
    TestDriver::ClickUpDown(f.udValue, -1);
    EXPECT_TRUE(f.edValue->Focused());
    EXPECT_FALSE(f.udValue->Focused());
    EXPECT_EQ(f.edValue->Text(), "1.05");
    EXPECT_EQ(f.log, (std::vector<std::string>{"changing 1 1", "changing 0 2"}));  // no exit
}

TEST_F(Gallery, UpDownStepsByArrowKeysAndRepeatsWhileHeld) {
    TestDriver::Focus(f.udValue);
    TestDriver::KeyDown(f.udValue, VK_UP);
    TestDriver::KeyDown(f.udValue, VK_DOWN);
    EXPECT_EQ(f.log, (std::vector<std::string>{"changing 1 1", "changing 0 2"}));
    f.log.clear();
    // Held on the lower half, the arrow repeats down to Min and then asks past it.
    TestDriver::MouseDown(f.udValue, 8, 16);
    // From 0 the held arrow asks for -1, -2, -3 and then -4, so the fourth entry is the first one
    // past Min. Waiting for a fifth shows that it goes on asking at the end of the range. The long
    // limit is for slow machines; the wait ends as soon as the entries are there.
    TestDriver::WaitFor([&] { return f.log.size() >= 5; }, 10000);
    TestDriver::MouseUp(f.udValue, 8, 16);
    const size_t steps = f.log.size();
    TestDriver::Wait(200);
    EXPECT_EQ(f.log.size(), steps);  // the release stops it
    // Guards the indexed reads below: if the wait timed out with fewer entries, the test stops
    // here instead of reading past the end of the log.
    ASSERT_GE(steps, 5u);
    EXPECT_EQ(f.log[0], "changing -1 2");
    EXPECT_EQ(f.log[3], "changing -4 0");
    EXPECT_EQ(f.udValue->Position(), -3);
}

TEST_F(Gallery, UpDownDisabledOrWheeledDoesNothing) {
    // The wheel is turned while the control is still enabled, so the empty log shows that the
    // wheel itself is ignored and not merely that a disabled control is quiet.
    TestDriver::Wheel(f.udValue, 8, 5, 120);
    TestDriver::Wheel(f.udValue, 8, 15, -120);
    f.udValue->SetEnabled(false);
    TestDriver::MissesExpected disabled;
    EXPECT_EQ(TestDriver::ClickUpDown(f.udValue, +1), TestDriver::Reach::Disabled);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.udValue->Position(), 0);
}

// ---- sliders

TEST_F(Gallery, SliderSetFromCodeReportsEveryOtherValue) {
    // What counts is whether the request differs from the current value, not whether the position
    // moves. From 0 a request for -5 is limited back to 0 and still reports once, while asking for
    // 10 at 10 reports nothing.
    struct Case {
        int start, request, position, changes;
    } cases[] = {
        {10, 10, 10, 0},  // the value it holds: nothing
        {10, 25, 25, 1},
        {0, -5, 0, 1},    // limited to the old value, still reported
        {40, 99, 40, 1},
        {10, 99, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.request));
        f.isThreshold->SetPosition(c.start);
        // Moving to the start value may itself report a change, so the count begins after it.
        f.sliderChanges = 0;
        f.isThreshold->SetPosition(c.request);
        EXPECT_EQ(f.isThreshold->Position(), c.position);
        EXPECT_EQ(f.sliderChanges, c.changes);
    }
}

// Starting at 50, a request for 2000 is limited to 998 and reported, 998 is then the value already
// held and stays silent, and -1 is limited to 0 and reported. That makes two changes although the
// control is not visible.
TEST_F(Gallery, HiddenHolderKeepsRangeAndHandler) {
    f.isHolder->SetPosition(2000);
    f.isHolder->SetPosition(998);
    f.isHolder->SetPosition(-1);
    EXPECT_EQ(f.isHolder->Position(), 0);
    EXPECT_EQ(f.holderChanges, 2);
}

// The counterpart of the slider case 0 to -5, which reports once. The two track bar types differ
// here on purpose, so a change to shared code must keep both rules.
TEST_F(Gallery, PlainTrackBarKeepsItsOwnRule) {
    auto* plain = f.Add<TTrackBar>("tbPlain", {0, 300, 100, 30}, {.Min = 0, .Max = 10, .Position = 0});
    int changes = 0;
    plain->OnChange = [&](TObject*) { ++changes; };
    plain->SetPosition(-5);  // limited to the position it has: not a change here
    EXPECT_EQ(changes, 0);
}

TEST_F(Gallery, SliderKeysAndWheelReportEachChange) {
    f.isThreshold->SetPosition(10);
    f.sliderChanges = 0;
    TestDriver::Focus(f.isThreshold);
    TestDriver::KeyDown(f.isThreshold, VK_PRIOR);
    EXPECT_EQ(f.isThreshold->Position(), 16);  // Page Up: one page of 6
    TestDriver::KeyDown(f.isThreshold, VK_UP);
    EXPECT_EQ(f.isThreshold->Position(), 17);  // Max is on top
    // The size of a wheel notch is left open and just its downward effect is checked. The total of
    // three then means that the notch reports once, however far it moves.
    TestDriver::Wheel(f.isThreshold, 15, 100, -120);
    EXPECT_LT(f.isThreshold->Position(), 17);
    EXPECT_EQ(f.sliderChanges, 3);
}

TEST_F(Gallery, SliderDraggedReportsEachMove) {
    // Position 0 of a vertical slider is at the bottom: the thumb is there.
    const int x = f.isThreshold->Width() / 2, bottom = f.isThreshold->Height() - 6;
    TestDriver::MouseDown(f.isThreshold, x, bottom);
    TestDriver::MouseMove(f.isThreshold, x, bottom - 50);
    const int first = f.isThreshold->Position();
    TestDriver::MouseMove(f.isThreshold, x, bottom - 120);
    TestDriver::MouseUp(f.isThreshold, x, bottom - 120);
    EXPECT_GT(first, 0);
    EXPECT_GT(f.isThreshold->Position(), first);
    EXPECT_EQ(f.sliderChanges, 2);
}

// ---- drop-down lists

TEST_F(Gallery, MicGainListTakesNoTyping) {
    // Typing 4 in the plain list selects "49" at index 1, the first entry that starts with it, and
    // logs one change. The other list has the same entries but keeps index 0 and logs nothing.
    auto* mic = f.Find<TComboBox>("rzcMicGain");
    auto* plain = f.Find<TComboBox>("cbPlain");
    for (auto* box : {mic, plain}) {
        TestDriver::Focus(box);
        TestDriver::TypeText(box, "4");
    }
    EXPECT_EQ(mic->ItemIndex(), 0);
    EXPECT_EQ(plain->ItemIndex(), 1);  // an ordinary list picks the first entry that begins so
    EXPECT_EQ(f.log, std::vector<std::string>{"cbPlain 1"});
}

// ---- buttons

TEST_F(Gallery, ToggleButtonsChangeStateOnlyByTheUser) {
    auto* lamp = f.Lamp(0);
    TestDriver::Click(lamp);                 // the user: toggled, then the handler
    EXPECT_TRUE(lamp->Active());
    // Calling Click runs the handler without toggling, which is why the log below holds a second
    // "lamp 0" while the state stays on. Code that wants a new state has to set it separately, and
    // setting it does not run the handler.
    lamp->Click();                           // code: the handler only
    EXPECT_TRUE(lamp->Active());
    lamp->SetActive(false);                  // state by code: silent
    TestDriver::Focus(lamp);
    TestDriver::KeyDown(lamp, VK_SPACE);     // Space toggles as a click does
    EXPECT_TRUE(lamp->Active());

    TestDriver::Click(f.rzbToggle);
    EXPECT_TRUE(f.rzbToggle->Down());
    // The handler logs "mute down" again here because the button is still down. With SetDown
    // silent and the next user click pressing it once more, "mute up" does not occur in this test.
    f.rzbToggle->Click();
    EXPECT_TRUE(f.rzbToggle->Down());
    f.rzbToggle->SetDown(false);
    TestDriver::Click(f.rzbToggle);
    EXPECT_EQ(f.log, (std::vector<std::string>{"lamp 0", "lamp 0", "lamp 0", "mute down", "mute down", "mute down"}));
}

TEST_F(Gallery, ReleaseOutsideIsNoClick) {
    TestDriver::MouseDown(f.Lamp(0), 5, 5);
    // The button is 16 pixels high, so a release at row 40 is well below it. The press alone must
    // neither toggle the state nor run the handler.
    TestDriver::MouseUp(f.Lamp(0), 5, 40);
    EXPECT_FALSE(f.Lamp(0)->Active());
    EXPECT_TRUE(f.log.empty());
}

// Neither a click nor the keyboard reaches it: it takes no focus, so a
// Space meant for it goes to the control that keeps the focus.
TEST_F(Gallery, DisabledLampButtonTakesNoClicks) {
    auto* lamp = f.Lamp(2);
    TestDriver::MissesExpected unreachable;
    EXPECT_EQ(TestDriver::Click(lamp), TestDriver::Reach::Disabled);
    EXPECT_EQ(TestDriver::Focus(lamp), TestDriver::Reach::Disabled);
    EXPECT_EQ(TestDriver::KeyDown(lamp, VK_SPACE), TestDriver::Reach::Disabled);
    EXPECT_EQ(unreachable.misses.size(), 3u);
    EXPECT_FALSE(lamp->Active());
    EXPECT_TRUE(f.log.empty());
}

TEST_F(Gallery, DemoButtonIsAPushButton) {
    TestDriver::Click(f.vrbBypass);
    TestDriver::Click(f.vrbBypass);
    EXPECT_EQ(f.log, (std::vector<std::string>{"bypass", "bypass"}));
    // After two clicks the button is up again: unlike the toggles above it holds no state between
    // clicks.
    EXPECT_FALSE(f.vrbBypass->Pressed());
    EXPECT_EQ(f.iledOn->ShownColor(), clLime);
    f.iledOn->SetActive(false);
    EXPECT_NE(f.iledOn->ShownColor(), clLime);
}

// ---- edits and keys

TEST_F(Gallery, EndKeySentToTheFieldPassesItsHandlerAndMovesTheCaret) {
    TestDriver::Focus(f.edValue);
    f.edValue->SetText("-12.5");
    // The caret starts at 0 so that its arrival at 5, the length of "-12.5", shows that the key
    // really moved it after passing the handler. The release is logged as 35, the code of VK_END.
    f.edValue->SetSelStart(0);
    f.edValue->Perform(WM_KEYDOWN, VK_END, 0);
    f.edValue->Perform(WM_KEYUP, VK_END, 0);
    EXPECT_EQ(f.keys, (std::vector<TfmGallery::Key>{{VK_END, 0}}));
    EXPECT_EQ(f.log, std::vector<std::string>{"up 35"});
    EXPECT_EQ(f.edValue->SelStart(), 5);
    EXPECT_EQ(f.edValue->Text(), "-12.5");
}

// Each Enter yields one press in keys and one "up 13" in log, so the simulated key press includes
// its release. The exit entry shows "2.0" because the text is read as the focus leaves.
TEST_F(Gallery, EnterOfEitherKindReachesTheFieldAsThirteen) {
    TestDriver::Focus(f.edValue);
    TestDriver::KeyDown(f.edValue, VK_RETURN);
    TestDriver::KeypadEnter(f.edValue);
    f.edValue->SetText("2.0");  // text from code: no key, no exit
    f.edOther->SetFocus();       // focus moved by code: the field is left
    EXPECT_EQ(f.keys, (std::vector<TfmGallery::Key>{{13, 0}, {13, 0}}));
    EXPECT_EQ(f.log, (std::vector<std::string>{"up 13", "up 13", "exit 2.0"}));
}

TEST_F(Gallery, DigitsOnlyFieldDropsOtherCharacters) {
    TestDriver::Focus(f.edDigits);
    // Filtering works on single characters: the letter, point and minus are dropped and the digits
    // around them kept, giving "123". Text set by code bypasses the filter.
    TestDriver::TypeText(f.edDigits, "1a2.3-");
    EXPECT_EQ(f.edDigits->Text(), "123");
    f.edDigits->SetText("x9");  // the program may set anything
    EXPECT_EQ(f.edDigits->Text(), "x9");
}

// The keypad and main keyboard versions of plus and minus must arrive as different codes, and
// Shift must not change the code: VK_OEM_PLUS stays the same with and without it.
TEST_F(Gallery, KeyCodesFromRealKeys) {
    struct Case {
        uint16_t vk;
        TShiftState shift;
    } cases[] = {
        {VK_LEFT, 0}, {VK_UP, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {VK_ADD, 0}, {VK_SUBTRACT, 0},
        {VK_OEM_PLUS, 0}, {VK_OEM_PLUS, ssShift}, {VK_OEM_MINUS, 0}, {VK_OEM_MINUS, ssShift},
    };
    TestDriver::Focus(f.edOther);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        f.keys.clear();
        f.edOther->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState s) {
            // A shifted case may deliver the Shift key as a press of its own, which is left out so
            // that one entry remains per case. The mask keeps the Shift flag and drops other flags
            // that may be set.
            if (k != VK_SHIFT) f.keys.push_back({k, s & ssShift});
        };
        TestDriver::KeyDown(f.edOther, c.vk, c.shift);
        EXPECT_EQ(f.keys, (std::vector<TfmGallery::Key>{{c.vk, c.shift}}));
    }
    std::vector<uint16_t> released;
    f.edOther->OnKeyUp = [&](TObject*, uint16_t& k, TShiftState) { released.push_back(k); };
    TestDriver::KeyUp(f.edOther, VK_SUBTRACT);
    TestDriver::KeyUp(f.edOther, VK_OEM_MINUS);
    EXPECT_EQ(released, (std::vector<uint16_t>{109, 189}));
}

TEST_F(Gallery, TabFollowsTheOrderGiven) {
    // The number field was created before the other two, so the second Tab goes against the order
    // of creation and shows that the given order is the one in force.
    f.SetTabOrder({f.edDigits, f.isThreshold, f.edValue});
    TestDriver::Focus(f.edDigits);
    TestDriver::Tab(f.edDigits);
    EXPECT_TRUE(f.isThreshold->Focused());
    TestDriver::Tab(f.isThreshold);
    EXPECT_TRUE(f.edValue->Focused());
}

// ---- mouse

TEST_F(Gallery, LabelsSeeTheMouseWithoutAButton) {
    // Hovering logs a move without "held", and the press at the same point adds nothing. During
    // the press the label keeps the mouse, so a point far outside its 120 by 30 area is still
    // reported, in the label's own coordinates.
    TestDriver::Hover(f.lbHover, 30, 12);
    TestDriver::MouseDown(f.lbHover, 30, 12);
    TestDriver::MouseMove(f.lbHover, 300, 200);  // beyond its edges: still the label's
    TestDriver::MouseUp(f.lbHover, 300, 200);
    EXPECT_EQ(f.log, (std::vector<std::string>{"move 30,12", "move 300,200 held"}));
}

TEST_F(Gallery, ControlThatLosesTheMouseIsTold) {
    TestDriver::MouseDown(f.ipComp, 100, 100);
    TestDriver::MouseUp(f.ipComp, 100, 100);  // an ordinary release: nothing lost
    TestDriver::MouseDown(f.ipComp, 100, 100);
    // Disabling the control during a press produces "lost" in place of "released". Code that
    // starts a drag on a press must therefore be ready to end it in either handler.
    f.ipComp->SetEnabled(false);              // taken away before the release
    EXPECT_EQ(f.log, (std::vector<std::string>{"released", "lost"}));
    // The user lets go in the end, which the disabled control does not
    // see: the button is no longer held for the window system when the next
    // test moves the mouse.
    TestDriver::MissesExpected disabled;
    EXPECT_EQ(TestDriver::MouseUp(f.ipComp, 100, 100), TestDriver::Reach::Disabled);
    EXPECT_EQ(f.log, (std::vector<std::string>{"released", "lost"}));
}

// ---- form

TEST_F(Gallery, OneActivationOneOnActivate) {
    // Activation may arrive some time after the form is shown, so it is waited for. The short wait
    // that follows gives a duplicate time to appear; the later call to Activate must count at once
    // and also exactly once.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return f.activations >= 1; }, 10000));
    TestDriver::Wait(50);
    EXPECT_EQ(f.activations, 1);
    f.Activate();
    EXPECT_EQ(f.activations, 2);
    TestDriver::Wait(50);
    EXPECT_EQ(f.activations, 2);
}

TEST_F(Gallery, ScreenResolutionCanBeSetForATest) {
    EXPECT_GT(ScreenPixelsPerInch(), 0);
    TestDriver::SetPixelsPerInch(120);
    EXPECT_EQ(ScreenPixelsPerInch(), 120);
    TestDriver::SetPixelsPerInch(0);
}

// ---- pictures

std::unique_ptr<TBitmap> Shot(TControl* c, const std::string& name) {
    auto bmp = std::make_unique<TBitmap>();
    const std::string path = outputPath(name);
    EXPECT_TRUE(TestDriver::RenderControlToPng(c, path));
    EXPECT_TRUE(bmp->LoadFromFile(path));
    return bmp;
}

TEST_F(Gallery, LevelBarsShowSegmentsZonesAndTheLamp) {
    f.DrawCurve();
    ASSERT_TRUE(TestDriver::RenderToPng(&f, outputPath("gallery.png")));
    const int positions[] = {0, 50, 100};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(positions[k]);
        auto barShot = Shot(f.pbLevel[k], "gallery-level-" + std::to_string(positions[k]) + ".png");
        TBitmap& bar = *barShot;
        // The row arithmetic below holds for this height alone, so another height ends the test
        // before any pixel is judged.
        ASSERT_EQ(bar.Height(), 181);
        // Segment i counts from the bottom; it lies at row 180 - 2 i, with a black gap above.
        int segments = 0, lit = 0;
        for (int y = 0; y < bar.Height(); ++y) {
            const TColor c = bar.Pixel(4, y);
            if (y % 2 == 1) {
                EXPECT_EQ(c, clBlack) << "gap at row " << y;
                continue;
            }
            ++segments;
            const int i = (180 - y) / 2;
            // Zone limits are percentages of 91 segments, rounded down: 61 percent gives 55, and
            // 61 plus 31 percent gives 83. Segments 0 to 54 are green, 55 to 82 yellow and 83 to
            // 90 red, in the dark or the lit shade.
            const TVrPalette zone = i < 55 ? TVrPalette{clGreen, clLime} : i < 83 ? TVrPalette{clOlive, clYellow}
                                                                                : TVrPalette{clMaroon, clRed};
            if (c == zone.High) ++lit;
            else EXPECT_EQ(c, zone.Low) << "segment " << i;
        }
        EXPECT_EQ(segments, 91);
        // Rounded down as well: position 50 lights 45 segments of 91, position 0 none and position
        // 100 all of them.
        EXPECT_EQ(lit, positions[k] * 91 / 100);
    }
    // The lamp is one colour pair, dark at 0 and lit at 100, 8 segments.
    for (int k = 0; k < 2; ++k) {
        auto lampShot = Shot(f.pbLimit[k], k ? "gallery-limit-on.png" : "gallery-limit-off.png");
        TBitmap& lamp = *lampShot;
        for (int y = 0; y < 15; y += 2) EXPECT_EQ(lamp.Pixel(3, y), k ? 33023u : 16512u) << "row " << y;
        EXPECT_EQ(f.pbLimit[k]->Segments(), 8);
    }
}

TEST_F(Gallery, FixedSizeLabelCentresItsTextVertically) {
    ASSERT_TRUE(TestDriver::RenderToPng(&f, outputPath("gallery-label.png")));
    TBitmap shot;
    ASSERT_TRUE(shot.LoadFromFile(outputPath("gallery-label.png")));
    const TPoint at = f.lbHover->ClientOrigin();
    int top = -1, bottom = -1;
    // Finds the first and last rows with text in the leftmost 30 pixels. The text is white and the
    // form's ground has a red value of 40, so a limit of 160 separates them even where letter
    // edges are blended.
    for (int y = at.Y; y < at.Y + f.lbHover->Height(); ++y)
        for (int x = at.X; x < at.X + 30; ++x)
            if (RedOf(shot.Pixel(x, y)) > 160) {
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0) << "no text drawn";
    const int middle = at.Y + f.lbHover->Height() / 2;
    // The middle of the drawn rows is compared with the middle of the label, 15 rows below its
    // top. Two pixels of tolerance allow for differences between fonts.
    EXPECT_NEAR((top + bottom) / 2.0, middle, 2.0);
}

TEST_F(Gallery, LevelBarRepaintsOnlyOnChange) {
    auto* bar = f.pbLevel[1];
    const int before = bar->RepaintRequests();
    // The bar already stands at 50, so the first call asks for nothing. The second is limited to
    // 100 and repaints, and the third repeats that value, leaving one request in all.
    bar->SetPosition(50);
    bar->SetPosition(150);  // limited to 100
    bar->SetPosition(100);
    EXPECT_EQ(bar->Position(), 100);
    EXPECT_EQ(bar->RepaintRequests(), before + 1);
}

TEST_F(Gallery, PlotDrawsTheCurveAndTheDotAtTheirPlaces) {
    f.DrawCurve();
    auto plotShot = Shot(f.ipComp, "gallery-plot.png");
    TBitmap& shot = *plotShot;
    // Plot positions fall between pixels, so they are rounded to the nearest one before the colour
    // is read.
    auto at = [&](double x, double y) {
        const TPointF p = f.ipComp->PixelOf(x, y);
        return shot.Pixel(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
    };
    // Corners of the curve and points along its two segments (away from the dot).
    for (TPointF p : {TPointF{20, 0}, TPointF{0, -10}, TPointF{-60, -60}, TPointF{-100, -100}}) {
        SCOPED_TRACE(std::to_string(p.X) + "," + std::to_string(p.Y));
        EXPECT_EQ(at(p.X, p.Y), kCurve);
    }
    EXPECT_EQ(at(-19.8, -20.4), kDot);
    EXPECT_EQ(at(-50, 10), clBlack);  // between grid lines, off the curve: the ground
    EXPECT_EQ(f.ipComp->Channel(0)->Count(), 3);
    // The plot has two channels, numbered from 0, and asking for a third gives null, so a caller
    // with a computed number must check the result.
    EXPECT_EQ(f.ipComp->Channel(2), nullptr);
}

TEST_F(Gallery, LampButtonsAndLampsPictured) {
    ASSERT_TRUE(TestDriver::RenderControlToPng(f.Lamp(0), outputPath("gallery-lamp-off.png")));
    ASSERT_TRUE(TestDriver::RenderControlToPng(f.Lamp(1), outputPath("gallery-lamp-on.png")));
    ASSERT_TRUE(TestDriver::RenderControlToPng(f.Lamp(2), outputPath("gallery-lamp-disabled.png")));
    ASSERT_TRUE(TestDriver::RenderControlToPng(f.vrbBypass, outputPath("gallery-demo-button.png")));
    auto off = Shot(f.Lamp(0), "gallery-lamp-off.png"), on = Shot(f.Lamp(1), "gallery-lamp-on.png"),
         dim = Shot(f.Lamp(2), "gallery-lamp-disabled.png");
    // The lamp sits at the left, lit yellow when on, olive when off, dimmer when disabled.
    EXPECT_EQ(off->Pixel(8, 8), clOlive);
    EXPECT_EQ(on->Pixel(8, 8), clYellow);
    EXPECT_NE(dim->Pixel(8, 8), clOlive);
    // The results are not compared with any colour; the calls still check that each lamp can be
    // drawn, saved and loaded.
    Shot(f.iledOn, "gallery-led-on.png");
    Shot(f.iledOff, "gallery-led-off.png");
}

} // namespace

// A caption wider than its button in this desktop's faces is written smaller,
// not cut at both ends: no letter touches the button's edges, and every
// letter is still there (the text's ink reaches across most of the face).
TEST(DrawnButtonCaption, TooWideForItsButtonStaysInside) {
    Owner owner;
    TForm form(&owner);
    form.Apply({.Caption = "Captions", .ClientWidth = 200, .ClientHeight = 80});
    const TFont page{.Name = "Tahoma", .Height = -13, .Color = clWhite};
    auto* bmp = form.Add<TRzBmpButton>("rzbPage", {10, 10, 51, 23}, {.Font = page, .Caption = "Dante5~8 wide"});
    auto* demo = form.Add<TVrDemoButton>("vrbPage", {10, 40, 40, 20},
                                         {.Color = clBlack, .Font = page, .Caption = "EQ Bypass"});
    TestDriver::ShowForm(&form);
    for (TControl* b : {static_cast<TControl*>(bmp), static_cast<TControl*>(demo)}) {
        SCOPED_TRACE(b->Name());
        // Text counts as a pixel with all three colour parts above 200, so coloured parts of the
        // button face are not taken for letters.
        auto bright = [&](int x, int y) {
            const TColor c = TestDriver::RenderedPixel(b, x, y);
            return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 200;
        };
        // Starting values that no pixel can produce: if nothing bright is found, first stays at
        // the width and last at -1. The first two checks then pass, but the last one fails on the
        // negative difference, so a missing caption is caught.
        int first = b->Width(), last = -1;
        for (int x = 0; x < b->Width(); ++x)
            for (int y = 2; y < b->Height() - 2; ++y)
                if (bright(x, y)) first = std::min(first, x), last = std::max(last, x);
        EXPECT_GT(first, 0);
        EXPECT_LT(last, b->Width() - 1);
        // Guards against a caption that fits because it was cut or shrunk too far. The text must
        // span more than 34 of the 51 columns on the first button and more than 26 of the 40 on
        // the second.
        EXPECT_GT(last - first, b->Width() * 2 / 3);
    }
}
