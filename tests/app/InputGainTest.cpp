// The input gain window's own controls: Line/Mic, the mic-gain steps and
// phantom power, sent once per member of a link group, and the typed gain.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/GainTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace gaintest;

// These tests drive the input gain window as a user would and compare three things after each
// action: the frames sent, the model's values and what the strips show. A typical test edits the
// preset image, calls refreshAndShow to load it into the windows, attaches a LinkRecorder, acts
// through TestDriver and then checks. The recorder goes on after the refresh, so only the action's
// own frames count. The online tests instead stage an image in the simulated unit, connect, wait
// for the read to complete and look at what reached the unit.
class InputGain : public WindowFixture {
protected:
    // Call this after the image has been edited: the windows are filled from the model as it
    // stands at that moment, and a later direct write to the image does not go through this
    // refresh.
    static void refreshAndShow() {
        fmMain->RefreshAllFromModel(&Model());
        ShowWindow(fmInGain);
    }
    // The index is zero-based while the case names count from one, so mic(3) is the strip of In4.
    static MicControls& mic(int k) { return fmInGain->Mic(k); }
};

const int kUp = +1, kDown = -1;

// ---------------------------------------------------------------- Line/Mic, mic gain, +48V

struct MicCase {
    // Shown through SCOPED_TRACE, so a failure inside the shared loop tells which case it belongs
    // to.
    std::string what;
    // Edits the image before the window is loaded from it; what it sets is the state the action
    // starts from.
    std::function<void(PresetImage&)> before;
    std::function<void()> act;
    // The exact frames in the order sent; an empty list means the action must send nothing.
    std::vector<Sent> frames;
    // Runs after the frames are compared and looks at the strips and the model.
    std::function<void()> check;
};

// The line/mic byte holds both the switch and the gain: 0 is line level and 1 to 51 stand for mic
// gain 0 to 50, so byte 21 shows "20". In a group the edited input is sent first and the other
// members follow in ascending order.
TEST_F(InputGain, LineMicStepsAndPhantomPowerAreSentForEveryMember) {
    // Bit n of a link mask stands for input n counted from zero, so 0x03 joins In1 and In2. The
    // mask sits on In1 alone; In2 holds 0 and is still a member.
    auto pairIn1In2 = [](PresetImage& img) { img.Inputs[0].Link = 0x03, img.Inputs[1].Link = 0; };
    // The gain text for zero is "0 " with a trailing space, so callers must pass it exactly so.
    auto micShown = [](int k, const char* gain) {
        EXPECT_TRUE(mic(k).line->Down()) << k;
        EXPECT_EQ(mic(k).line->Caption(), "Mic") << k;
        EXPECT_EQ(mic(k).micGain->Caption(), gain) << k;
        EXPECT_TRUE(mic(k).micGain->Enabled() && mic(k).steps->Enabled() && mic(k).phantom->Enabled()) << k;
    };
    const std::vector<MicCase> cases = {
        {"Mic on In1 linked with In2", pairIn1In2, [] { TestDriver::Click(mic(0).line); },
         {{kLineMicCode, {0, 1}}, {kLineMicCode, {1, 1}}},
         [&] {
             micShown(0, "0 ");
             micShown(1, "0 ");
             // In3 is outside the mask and must stay at line level.
             EXPECT_FALSE(mic(2).line->Down());
             EXPECT_EQ(Model().GetLineMic(1), 1);
         }},
        {"+48V on In1 linked with In2",
         [&](PresetImage& img) {
             // Both members start at byte 1, microphone level with gain 0, because the phantom
             // button takes no click at line level.
             pairIn1In2(img);
             img.Inputs[0].LineMic = img.Inputs[1].LineMic = 1;
         },
         [] { TestDriver::Click(mic(0).phantom); },
         {{kPhantomCode, {0, 1}}, {kPhantomCode, {0, 1}}, {kPhantomCode, {1, 1}}},
         [] {
             // The edited input's phantom frame is expected twice and the linked one's once, yet
             // both strips and both model flags end up simply on.
             EXPECT_TRUE(mic(0).phantom->Down());
             EXPECT_TRUE(mic(1).phantom->Down());
             EXPECT_TRUE(Model().GetPhantom(0) && Model().GetPhantom(1));
         }},
        {"\"50\" up on In4", [](PresetImage& img) { img.Inputs[3].LineMic = 51; },
         [] { TestDriver::ClickUpDown(mic(3).steps, kUp); }, {{kLineMicCode, {3, 0x33}}},
         [] { EXPECT_EQ(mic(3).micGain->Caption(), "50"); }},
        {"\"49\" up on In4", [](PresetImage& img) { img.Inputs[3].LineMic = 50; },
         [] { TestDriver::ClickUpDown(mic(3).steps, kUp); }, {{kLineMicCode, {3, 0x33}}},
         [] { EXPECT_EQ(mic(3).micGain->Caption(), "50"); }},
        {"\"0 \" down on In4", [](PresetImage& img) { img.Inputs[3].LineMic = 1; },
         [] { TestDriver::ClickUpDown(mic(3).steps, kDown); }, {{kLineMicCode, {3, 1}}},
         [] { EXPECT_EQ(mic(3).micGain->Caption(), "0 "); }},
        {"\"10\" down, then up twice on In4", [](PresetImage& img) { img.Inputs[3].LineMic = 11; },
         [] {
             // Starting at byte 11, the three clicks give 10, 11 and 12, so each step goes on from
             // the value the one before it stored; the last shows as "11".
             TestDriver::ClickUpDown(mic(3).steps, kDown);
             TestDriver::ClickUpDown(mic(3).steps, kUp);
             TestDriver::ClickUpDown(mic(3).steps, kUp);
         },
         {{kLineMicCode, {3, 10}}, {kLineMicCode, {3, 11}}, {kLineMicCode, {3, 12}}},
         [] { EXPECT_EQ(mic(3).micGain->Caption(), "11"); }},
        {"a step on In2 linked with In1 and In3",
         [](PresetImage& img) {
             // The step is made on In2, which has no mask of its own, to show that a member named
             // only in In1's mask moves the whole group: 21 becomes 22 on all three, and In2 is
             // sent first.
             img.Inputs[0].Link = 0x07, img.Inputs[1].Link = 0, img.Inputs[2].Link = 0;
             img.Inputs[0].LineMic = img.Inputs[1].LineMic = img.Inputs[2].LineMic = 21;
         },
         [] { TestDriver::ClickUpDown(mic(1).steps, kUp); },
         {{kLineMicCode, {1, 22}}, {kLineMicCode, {0, 22}}, {kLineMicCode, {2, 22}}},
         [] {
             for (int k = 0; k < 3; ++k) EXPECT_EQ(mic(k).micGain->Caption(), "21") << k;
         }},
        {"Line on In4 at Mic with +48V",
         [](PresetImage& img) { img.Inputs[3].LineMic = 30, img.Inputs[3].Phantom = 1; },
         [] { TestDriver::Click(mic(3).line); }, {{kLineMicCode, {3, 0}}},
         [] {
             // Going to line level turns phantom power off in the model as well as on the strip,
             // but the only frame expected is the line/mic one with 0.
             EXPECT_FALSE(mic(3).phantom->Down());
             EXPECT_FALSE(mic(3).phantom->Enabled());
             EXPECT_FALSE(mic(3).micGain->Enabled() || mic(3).steps->Enabled());
             EXPECT_EQ(mic(3).line->Caption(), "Line");
             EXPECT_EQ(mic(3).micGain->Caption(), "0 ");
             EXPECT_FALSE(Model().GetPhantom(3));
         }},
        {"Line, then Mic again on In4 starts at \"0 \"", [](PresetImage& img) { img.Inputs[3].LineMic = 30; },
         [] {
             // The gain of 29 held before is not remembered: the first click stores 0 and the
             // second stores 1, which is gain 0.
             TestDriver::Click(mic(3).line);
             TestDriver::Click(mic(3).line);
         },
         {{kLineMicCode, {3, 0}}, {kLineMicCode, {3, 1}}}, [] { EXPECT_EQ(mic(3).micGain->Caption(), "0 "); }},
        {"at line level the arrows and +48V take no click", [](PresetImage&) {},
         [] {
             TestDriver::MissesExpected disabled;
             // In6 is left as the defaults have it, at line level, so the driver must report the
             // arrows and the phantom button as disabled.
             EXPECT_EQ(TestDriver::ClickUpDown(mic(5).steps, kUp), TestDriver::Reach::Disabled);
             EXPECT_EQ(TestDriver::ClickUpDown(mic(5).steps, kDown), TestDriver::Reach::Disabled);
             EXPECT_EQ(TestDriver::Click(mic(5).phantom), TestDriver::Reach::Disabled);
         },
         {}, [] { EXPECT_FALSE(mic(5).phantom->Down()); }},
    };
    // The order matters: defaults first so no case inherits another's edits, then the case's own
    // setup, then the load into the window, and the recorder last.
    for (const MicCase& c : cases) {
        SCOPED_TRACE(c.what);
        RefreshDefaults();
        c.before(Model().GetImage());
        refreshAndShow();
        LinkRecorder link;
        link.Attach();
        c.act();
        EXPECT_EQ(sentOf(link), c.frames);
        c.check();
    }
}

// Masks from a file or the unit need not agree: In1's names In1 and In2, but
// In2's own names In2 and In3. An edit on In1 is stored, sent and shown for
// In1 and In2; In3, which the unit is not told of, keeps what it had.
TEST_F(InputGain, MasksThatDisagreeKeepTheEditInTheEditedInputsGroup) {
    const struct {
        const char* what;
        // Also the value In3 must still have afterwards, since it is outside the edited group.
        int lineMic;  // of In1 to In3 before
        std::function<void()> act;
        std::vector<Sent> frames;
    } cases[] = {
        {"Mic", 0, [] { TestDriver::Click(mic(0).line); }, {{kLineMicCode, {0, 1}}, {kLineMicCode, {1, 1}}}},
        {"a mic-gain step", 1, [] { TestDriver::ClickUpDown(mic(0).steps, kUp); },
         {{kLineMicCode, {0, 2}}, {kLineMicCode, {1, 2}}}},
        {"+48V", 1, [] { TestDriver::Click(mic(0).phantom); },
         {{kPhantomCode, {0, 1}}, {kPhantomCode, {0, 1}}, {kPhantomCode, {1, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefreshDefaults();
        auto& img = Model().GetImage();
        // In1's mask 0x03 covers In1 and In2, while In2's 0x06 covers In2 and In3. Following In2's
        // mask as well would pull In3 into the edit.
        img.Inputs[0].Link = 0x03, img.Inputs[1].Link = 0x06, img.Inputs[2].Link = 0;
        for (int k = 0; k < 3; ++k) img.Inputs[k].LineMic = static_cast<uint8_t>(c.lineMic);
        refreshAndShow();
        LinkRecorder link;
        link.Attach();
        c.act();
        EXPECT_EQ(sentOf(link), c.frames);
        EXPECT_EQ(Model().GetLineMic(2), c.lineMic);
        EXPECT_FALSE(Model().GetPhantom(2));
        // Strip and model are compared for In3 too, so a strip that moved without its model value,
        // or the reverse, is caught.
        for (int k = 0; k < 3; ++k) {
            const auto ch = static_cast<ChannelIndex>(k);
            EXPECT_EQ(mic(k).line->Down(), Model().GetLineMic(ch) != 0) << "strip " << k + 1;
            EXPECT_EQ(mic(k).phantom->Down(), Model().GetPhantom(ch)) << "strip " << k + 1;
        }
    }
}

// The mic-gain box only shows the value: the user's click, wheel and keys
// leave it, and the model, alone, so the next step goes on from the stored
// mic gain.
TEST_F(InputGain, MicGainBoxRefusesTheUsersChoice) {
    Model().GetImage().Inputs[3].LineMic = 21;  // mic gain "20"
    refreshAndShow();
    TRzComboBox* box = mic(3).micGain;
    ASSERT_EQ(box->Caption(), "20");
    ASSERT_TRUE(box->Enabled());
    LinkRecorder link;
    link.Attach();
    // An index into the box's list, not a gain; the assertion below ties it to the text "40",
    // which differs from the "20" shown, so an accepted choice would be noticed.
    const int item40 = 10;
    ASSERT_EQ(box->Item(item40), "40");
    const struct {
        const char* what;
        std::function<void()> act;
    } tries[] = {
        {"a click choice of \"40\"", [&] { EXPECT_FALSE(TestDriver::ChooseItem(box, item40)); }},
        {"the wheel up and down",
         [&] {
             TestDriver::Wheel(box, box->Width() / 2, box->Height() / 2, 120);
             // Two notches down after one up: if the wheel moved the box, it would not end where
             // it began and hide the change.
             TestDriver::Wheel(box, box->Width() / 2, box->Height() / 2, -240);
         }},
        {"the arrow and page keys",
         [&] {
             TestDriver::Click(box);
             for (uint16_t key : {VK_UP, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END})
                 TestDriver::KeyDown(box, key);
             // Alt+Down is the usual key for opening a combo box's list, and the typed "4" would
             // be the start of "40".
             TestDriver::KeyDown(box, VK_DOWN, ssAlt);
             TestDriver::TypeText(box, "4");
         }},
    };
    // One recorder serves all the tries, so a frame sent by an earlier one would still fail the
    // later checks.
    for (const auto& t : tries) {
        SCOPED_TRACE(t.what);
        t.act();
        EXPECT_EQ(box->Caption(), "20");
        EXPECT_EQ(Model().GetLineMic(3), 21);
        EXPECT_TRUE(link.frames.empty());
    }
    // The step must start from the stored byte 21, giving 22 and the text "21"; had a refused
    // choice been kept anywhere, the result would differ.
    TestDriver::ClickUpDown(mic(3).steps, kUp);
    EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kLineMicCode, {3, 22}}}));
    EXPECT_EQ(box->Caption(), "21");
    EXPECT_TRUE(TestDriver::RenderToPng(fmInGain, outputPath("input_gain_mic_gain_after_refused_choices.png")));
}

// Loading shows the model's line/mic byte and phantom flag as the strip can.
TEST_F(InputGain, LoadingShowsLineMicAndPhantomPower) {
    auto& img = Model().GetImage();
    // The flag is kept in the model but the strip shows it off and disabled, because phantom power
    // is offered only at microphone level.
    img.Inputs[0].LineMic = 0, img.Inputs[0].Phantom = 1;  // line level, flag set
    img.Inputs[1].LineMic = 21, img.Inputs[1].Phantom = 1;
    img.Inputs[2].LineMic = 51;
    // The largest byte in range is 51, so 60 is shown as "50" while the model keeps 60: loading
    // does not correct the stored value.
    img.Inputs[3].LineMic = 60;  // above the range
    refreshAndShow();
    EXPECT_FALSE(mic(0).phantom->Down());
    EXPECT_FALSE(mic(0).phantom->Enabled());
    EXPECT_EQ(mic(0).line->Caption(), "Line");
    EXPECT_TRUE(Model().GetPhantom(0));  // the flag stays in the model
    EXPECT_TRUE(mic(1).phantom->Down() && mic(1).phantom->Enabled());
    EXPECT_EQ(mic(1).micGain->Caption(), "20");
    EXPECT_EQ(mic(2).micGain->Caption(), "50");
    EXPECT_EQ(mic(3).micGain->Caption(), "50");
    EXPECT_EQ(Model().GetLineMic(3), 60);
}

// A phantom flag kept at line level (a file or the unit may hold one) is on
// again at microphone level: the +48V button says so once Mic is pressed,
// on the strip pressed and on a linked one.
TEST_F(InputGain, PhantomPowerKeptAtLineLevelShowsOnceAtMic) {
    auto& img = Model().GetImage();
    img.Inputs[0].Link = 0x03, img.Inputs[1].Link = 0;
    img.Inputs[0].LineMic = img.Inputs[1].LineMic = 0;
    img.Inputs[0].Phantom = img.Inputs[1].Phantom = 1;
    refreshAndShow();
    EXPECT_FALSE(mic(0).phantom->Down());
    LinkRecorder link;
    link.Attach();
    TestDriver::Click(mic(0).line);
    // Only line/mic frames are expected, although the phantom buttons come on too; no phantom
    // command goes out for the flags that were already set.
    EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kLineMicCode, {0, 1}}, {kLineMicCode, {1, 1}}}));
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(Model().GetPhantom(static_cast<ChannelIndex>(k))) << k;
        EXPECT_TRUE(mic(k).phantom->Down() && mic(k).phantom->Enabled()) << "strip " << k + 1;
    }
}

// ---------------------------------------------------------------- typed gain

constexpr int kTypedStrip = 6;  // In 7

TEST_F(InputGain, TypedGain) {
    // Codes 80 to 400 run in steps of 0.1 dB with 280 at 0 dB; below -20 dB, codes 0 to 80 run in
    // steps of 0.5 dB. Values between steps go toward zero: -25.3 becomes -25.0, code 80 - 5 / 0.5
    // = 70. Values outside the range stop at -60.0 or +12.0.
    const struct {
        const char* typed;
        const char* shown;
        int code;  // -1: refused or unchanged, nothing sent
    } cases[] = {
        {"-25.7", "-25.5", 69}, {"-25.3", "-25.0", 70}, {"-75", "-60.0", 0},  {"15", "+12.0", 400},
        {"3dB", "+3.0", 310},   {"-20.3", "-20.0", 80}, {"-0.05", "+0.0", 280}, {"-.5", "-0.5", 275},
        {"+7.25", "+7.2", 352}, {"5.", "-10.0", -1},    {"1.2.3", "-10.0", -1}, {"abc", "-10.0", -1},
        {"5-", "-10.0", -1},    {"+", "-10.0", -1},     {"-", "-10.0", -1},     {"", "-10.0", -1},
        {"3 dB", "-10.0", -1},  {"-10", "-10.0", -1},   {"-10.0dB", "-10.0", -1},
    };
    // Every text is tried with both ways of committing, and the two must give the same result.
    for (bool enter : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("'") + c.typed + "' and " + (enter ? "Enter" : "Tab"));
            fmMain->SetLoading(1);
            // Each case starts again from -10.0 dB, so a refused text has a known value to return
            // to and "-10" counts as unchanged.
            Model().SetGain(kTypedStrip, 180);  // -10.0 dB
            fmMain->SetLoading(0);
            refreshAndShow();
            GainStrip& strip = fmInGain->Strip(kTypedStrip);
            LinkRecorder link;
            link.Attach();
            TypeAndCommit(strip.gainText, c.typed, !enter);
            EXPECT_EQ(strip.gainText->Text(), c.shown);
            // Refused and unchanged texts end alike: the stored gain is written back in its full
            // form, the caret stands at the end, and neither the model nor the link sees anything.
            if (c.code < 0) {
                EXPECT_TRUE(link.frames.empty());
                EXPECT_EQ(strip.gainText->SelStart(), static_cast<int>(strip.gainText->Text().size()));
                EXPECT_EQ(Model().GetGain(kTypedStrip), 180);
            } else {
                // The code goes out low byte first: 310 for "+3.0" is sent as 54, 1.
                EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kGainCode, {kTypedStrip, uint8_t(c.code & 0xFF), uint8_t(c.code >> 8)}}}));
                EXPECT_EQ(Model().GetGain(kTypedStrip), c.code);
                // The slider's position is the code less 280, so 0 dB is position 0 and code 69 is
                // position -211.
                EXPECT_EQ(strip.slider->Position(), c.code - 280);
            }
        }
    }
}

// Enter commits, and leaving the field commits again: the second finds the
// value unchanged and sends nothing. A typed gain moves the linked strips.
TEST_F(InputGain, EnterThenTabSendsOnceAndLinkedStripsFollow) {
    // Bits 6 and 7 make up 0xC0, which are In7 and In8.
    Model().GetImage().Inputs[6].Link = 0xC0;  // In7 leads In8
    Model().GetImage().Inputs[7].Link = 0;
    refreshAndShow();
    LinkRecorder link;
    link.Attach();
    GainStrip& strip = fmInGain->Strip(kTypedStrip);
    TypeAndCommit(strip.gainText, "-3");
    TestDriver::Tab(strip.gainText);
    // -3 dB is 280 - 30 = 250. Unlike the mic controls, a gain edit sends one frame, for the
    // edited input only; In8 follows in the model and the window without a frame of its own.
    EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kGainCode, {6, 250, 0}}}));
    EXPECT_EQ(fmInGain->Strip(7).gainText->Text(), "-3.0");
    EXPECT_EQ(fmInGain->Strip(7).slider->Position(), -30);
    EXPECT_EQ(Model().GetGain(7), 250);
}

// Every text the slider shows, committed as shown, names its own position.
TEST_F(InputGain, EveryGainTextCommittedAsShownSendsNothing) {
    refreshAndShow();
    GainStrip& strip = fmInGain->Strip(kTypedStrip);
    LinkRecorder link;
    link.Attach();
    // Walks every slider position, so each text must convert back to exactly the code it came
    // from, in the coarse part of the scale as well as the fine one.
    for (int p = GainStrip::kMinPosition; p <= GainStrip::kMaxPosition; ++p) {
        // The recorder is already attached here, so changing the gain between the two loading
        // calls must not send a frame, or the check after the loop fails.
        fmMain->SetLoading(1);
        Model().SetGain(kTypedStrip, static_cast<GainCode>(p + 280));
        fmMain->SetLoading(0);
        fmInGain->LoadParams(&Model());
        TestDriver::Focus(strip.gainText);
        TestDriver::KeyDown(strip.gainText, VK_RETURN);
        EXPECT_EQ(strip.slider->Position(), p);
    }
    EXPECT_TRUE(link.frames.empty());
}

// The other strips' gain texts take no typing and no tab stop; committing
// them only shows the same text again.
TEST_F(InputGain, OnlyOneGainTextTakesTyping) {
    refreshAndShow();
    LinkRecorder link;
    link.Attach();
    for (int k = 0; k < 8; ++k) {
        TEdit* edit = fmInGain->Strip(k).gainText;
        // In7's field is the one that takes typing, so it alone is a tab stop; the loop then skips
        // it.
        EXPECT_EQ(edit->TabStop(), k == kTypedStrip) << k;
        if (k == kTypedStrip) continue;
        TestDriver::Focus(edit);
        TestDriver::TypeText(edit, "5");
        TestDriver::KeyDown(edit, VK_RETURN);
        // The expected text is the gain the strips are loaded with in this test; a typed "5" that
        // got through would change it.
        EXPECT_EQ(edit->Text(), "-60.0") << k;
    }
    EXPECT_TRUE(link.frames.empty());
}

// ---------------------------------------------------------------- against the simulated unit

class InputGainOnline : public InputGain {
protected:
    // The unit's current image as a model reads it.
    void readUnitImage(LUnitControl& m) {
        // The span only views the bytes, so the image is kept in a local until the call is over.
        // Its fixed extent requires at least kPresetImageSize bytes.
        const auto image = sim.unit->CurrentImage();
        m.SetImageBytes(std::span<const uint8_t, kPresetImageSize>(image.data(), kPresetImageSize));
    }
};

// With level polling running, every member's line/mic and phantom command
// reaches the unit.
TEST_F(InputGainOnline, MicThenPhantomOnAGroupOfThreeReachTheUnit) {
    LUnitControl staged;
    // 0x34 has bits 2, 4 and 5 set. The gap at bit 3 leaves In4 between the members as a control.
    staged.GetImage().Inputs[2].Link = 0x34;  // In3 leads In3, In5, In6
    staged.GetImage().Inputs[4].Link = staged.GetImage().Inputs[5].Link = 0;
    // The image is put into the unit before the link button is pressed, so the read on connecting
    // brings the group into the model.
    sim.Start().SetCurrentImage(imageOf(staged));
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ShowWindow(fmInGain);

    // In5 is a follower, not the input holding the mask. Mic comes first because the phantom
    // button is disabled at line level.
    TestDriver::Click(mic(4).line);
    TestDriver::Click(mic(4).phantom);
    // Four frames for three members: the edited input's phantom command goes out twice, the other
    // two once each.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return sim.Payloads(kPhantomCode).size() == 4; }, 10000));
    ASSERT_TRUE(sim.WaitEverythingSent());
    // The level timer must still be on after the edits, so the commands got through with polling
    // in place rather than because it had stopped.
    EXPECT_TRUE(fmMain->tmInLevelDet->Enabled());
    LUnitControl unit;
    readUnitImage(unit);
    for (int ch : {2, 4, 5}) {
        EXPECT_EQ(unit.GetLineMic(static_cast<ChannelIndex>(ch)), 1) << ch;
        EXPECT_TRUE(unit.GetPhantom(static_cast<ChannelIndex>(ch))) << ch;
    }
    EXPECT_EQ(unit.GetLineMic(3), 0);
    EXPECT_FALSE(unit.GetPhantom(3));
    EXPECT_EQ(sim.Payloads(kLineMicCode), (std::vector<Bytes>{{4, 1}, {2, 1}, {5, 1}}));
}

// A byte above the range from the unit shows "50" and stays; the first
// step down sends mic gain 49.
TEST_F(InputGainOnline, ALineMicByteAboveTheRangeFromTheUnitStays) {
    LUnitControl staged;
    staged.GetImage().Inputs[6].LineMic = 60;
    sim.Start().SetCurrentImage(imageOf(staged));
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    ShowWindow(fmInGain);
    EXPECT_EQ(mic(6).micGain->Caption(), "50");
    EXPECT_EQ(Model().GetLineMic(6), 60);
    // Everything queued is let out before looking, so an empty list means no correction was sent
    // and not that one was still waiting.
    ASSERT_TRUE(sim.WaitEverythingSent());
    EXPECT_TRUE(sim.Payloads(kLineMicCode).empty());

    TestDriver::ClickUpDown(mic(6).steps, kDown);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(kLineMicCode).empty(); }, 10000));
    // The step counts from the top of the range, not from the stored 60: 51 - 1 = 50, which is mic
    // gain 49.
    EXPECT_EQ(sim.Payloads(kLineMicCode), (std::vector<Bytes>{{6, 50}}));
    EXPECT_EQ(mic(6).micGain->Caption(), "49");
}

} // namespace
