// The routing matrix window: loading the routes and crosspoints, switching a
// source, stepping and typing a crosspoint level, the pages and the Dante
// layout, with what reaches the unit.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

// Every case works on the one shared matrix window, so what a case leaves behind, such as the page
// in front, is there for the next.
class MatrixFixture : public WindowFixture {
protected:
    TForm* Shown() const override { return fmMatrix; }
    // The first page in front again, as the window first shows.
    void TearDown() override {
        // The page is put back before the base teardown, while the window is still as the case
        // left it. Without this, a case that ends on another page would hand that page to the next
        // one.
        TestDriver::Click(fmMatrix->FPageButtons[0]);
        WindowFixture::TearDown();
    }
    // The group index counts outputs from 0, while the model and the frames number them from 18:
    // Row(2, 5) is the crosspoint that SetMixGain(20, 5, ...) sets.
    static const TfmMatrix::Row& Row(int group, int source) { return fmMatrix->FRows[group][source]; }
    // Counts the recorded frames whose command byte, at index 5 after the five leading bytes, is
    // the crosspoint level code. The size test comes first so that a shorter frame is passed over
    // and not read beyond its end.
    static int CrosspointFrames(const LinkRecorder& link) {
        int n = 0;
        for (const auto& f : link.frames) n += f.size() > 5 && f[5] == mcs_code::kMix;
        return n;
    }
};

// The recorder is attached before the refresh, so a control whose change handler sent something
// while being loaded would show up in it. The level scale is position = gain - 280: gain 70 gives
// -210. Down to -200 a step is 0.1 dB, below that 0.5 dB, so -210 reads -20 - 10 * 0.5 = -25.0dB.
TEST_F(MatrixFixture, LoadShowsRoutesAndLevelsAndSendsNothing) {
    LinkRecorder link;
    link.Attach();
    RefreshWith([](LUnitControl& m) {
        m.SetMatrix(18, 0x10001);  // In1 and AUX
        m.SetMixGain(18, 3, 70);
    });
    // Bit s of the route mask lights the lamp of source s; 0x10001 has bits 0 and 16 set.
    for (int s = 0; s < TfmMatrix::kSources; ++s)
        EXPECT_EQ(Row(0, s).vr->Active(), s == 0 || s == 16) << s;
    EXPECT_EQ(fmMatrix->Find<TUpDown>("udDMatrixOutA")->Position(), -210);
    EXPECT_EQ(fmMatrix->Find<TEdit>("edDMatrixOutA")->Text(), "-25.0dB");
    EXPECT_TRUE(link.frames.empty());

    // One changed crosspoint runs one handler: one draw besides the
    // refresh's own; an equal model runs none.
    int draws = fmMain->FRoutingDraws;
    RefreshWith([](LUnitControl& m) { m.SetMixGain(25, 17, 123); });
    EXPECT_EQ(fmMain->FRoutingDraws - draws, 2);
    // Output 25 is group 7, the H row. Gain 123 is position -157, which lies in the 0.1 dB part
    // and reads -15.7dB. The level field follows the model although this crosspoint's lamp is
    // hidden.
    EXPECT_EQ(fmMatrix->Find<TEdit>("edEffMatrixOutH")->Text(), "-15.7dB");
    EXPECT_FALSE(Row(7, 17).vr->Visible());
    draws = fmMain->FRoutingDraws;
    RefreshWith([](LUnitControl&) {});
    EXPECT_EQ(fmMain->FRoutingDraws - draws, 1);
    EXPECT_TRUE(link.frames.empty());

    // Gains beyond 280 show at the top; the model keeps them.
    for (int gain : {281, 300, 65535}) {
        // Going back to 180 (-10.0dB) first makes each pass prove a fresh load; otherwise the
        // field would still read +0.0dB from the gain before.
        RefreshWith([](LUnitControl& m) { m.SetMixGain(20, 5, 180); });
        RefreshWith([gain](LUnitControl& m) { m.SetMixGain(20, 5, static_cast<CrosspointGain>(gain)); });
        EXPECT_EQ(Row(2, 5).ed->Text(), "+0.0dB") << gain;
        EXPECT_EQ(Model().GetMixGain(20, 5), gain);
    }
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(MatrixFixture, TypedLevelsFollowTheHalfDecibelRuleAndTheClamp) {
    const struct {
        const char* entry;
        const char* shown;
        // Digits finer than the step are dropped towards zero, not rounded: -19.97 becomes -19.9,
        // and -25.7 becomes -25.5, since steps are 0.5 dB below -20. Then the value is held
        // between -60 and 0, so -75 ends at gain 0 and +3 at gain 280.
        int position, gain;
    } cases[] = {{"-25.3dB", "-25.0dB", -210, 70}, {"-25.7", "-25.5dB", -211, 69}, {"-25.5", "-25.5dB", -211, 69},
                 {"-20.7", "-20.5dB", -201, 79},   {"-20.3", "-20.0dB", -200, 80},  {"-19.97", "-19.9dB", -199, 81},
                 {"-21", "-21.0dB", -202, 78},     {"-.5", "-0.5dB", -5, 275},      {"-75", "-60.0dB", -280, 0},
                 {"3", "+0.0dB", 0, 280},          {"+3", "+0.0dB", 0, 280},        {"+0.5", "+0.0dB", 0, 280}};
    LinkRecorder link;
    link.Attach();
    for (bool byTab : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + (byTab ? " Tab" : " Enter"));
            link.frames.clear();
            // No case ends at gain 180, so each entry is a real change and must send exactly one
            // frame. Without the reset, "+3" after "3" would be unchanged and send none.
            RefreshWith([](LUnitControl& m) { m.SetMixGain(18, 0, 180); });
            TypeAndCommit(Row(0, 0).ed, c.entry, byTab);
            EXPECT_EQ(Row(0, 0).ed->Text(), c.shown);
            EXPECT_EQ(Row(0, 0).ud->Position(), c.position);
            EXPECT_EQ(Model().GetMixGain(18, 0), c.gain);
            ASSERT_EQ(link.frames.size(), 1u);
            // Compares the command, output, source and the gain with its low byte first: 275 goes
            // as 0x13, 0x01. The frame's last byte is left out because it varies with the gain.
            EXPECT_EQ(Bytes(link.frames[0].begin() + 5, link.frames[0].begin() + 10),
                      (Bytes{mcs_code::kMix, 18, 0, uint8_t(c.gain & 0xFF), uint8_t(c.gain >> 8)}));
        }
    }
    link.frames.clear();
    RefreshWith([](LUnitControl& m) { m.SetMixGain(18, 0, 180); });
    TypeAndCommit(Row(0, 0).ed, "-25.3dB");
    ASSERT_EQ(link.frames.size(), 1u);
    // The whole frame once, to pin the bytes around the payload. The last byte is the XOR of the
    // 0x05 and the five bytes after it: 05 ^ 65 ^ 12 ^ 00 ^ 46 ^ 00 = 34.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x65, 0x12, 0x00, 0x46, 0x00, 0x10, 0x03, 0x34}));
    // Leaving after Enter commits again: unchanged, nothing sent.
    TestDriver::Tab(Row(0, 0).ed);
    EXPECT_EQ(link.frames.size(), 1u);
    EXPECT_EQ(Row(0, 0).ed->Text(), "-25.0dB");
}

TEST_F(MatrixFixture, RefusedAndUnchangedEntriesShowTheStoredLevelAndSendNothing) {
    RefreshWith([](LUnitControl& m) { m.SetMixGain(19, 2, 160); });  // -12.0 dB
    LinkRecorder link;
    link.Attach();
    TEdit* ed = Row(1, 2).ed;
    // The last two entries are well formed but equal the stored -12.0 dB; the others are refused.
    // Both kinds must end the same way, with the text rewritten and the caret behind its seventh
    // and last character.
    for (const char* entry : {"", "-", ".", "5.", "1.2.3", "--3", "-3 dB", "1-", "+", "abc", "dB-3", "-12", "-12.0dB"}) {
        SCOPED_TRACE(entry);
        TypeAndCommit(ed, entry);
        EXPECT_EQ(ed->Text(), "-12.0dB");
        EXPECT_EQ(ed->SelStart(), 7);
        EXPECT_EQ(Row(1, 2).ud->Position(), -120);
    }
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(Model().GetMixGain(19, 2), 160);

    // Every level the field can show, typed back, is unchanged. Each is
    // loaded as the main window's refresh loads what a file or the unit
    // gave.
    for (int p = 0; p >= -280; --p) {
        // This walks the whole scale, gain 280 down to 0. A parser that lost a step in conversion,
        // say reading -0.7dB as position -6, would change the model and send a frame here.
        link.frames.clear();
        fmMain->SetLoading(1);
        Model().SetMixGain(19, 2, static_cast<CrosspointGain>(p + 280));
        fmMatrix->LoadParams(&Model());
        fmMain->SetLoading(0);
        const std::string shown = ed->Text();
        TypeAndCommit(ed, shown);
        ASSERT_TRUE(link.frames.empty()) << shown;
        ASSERT_EQ(Row(1, 2).ud->Position(), p);
    }
}

TEST_F(MatrixFixture, LampsRouteTheSourceWithTheWholeMask) {
    RefreshWith([](LUnitControl& m) {
        m.SetMatrix(18, 0);
        m.SetMatrix(19, 0x30000);  // AUX and EFF
    });
    LinkRecorder link;
    link.Attach();
    TestDriver::Click(Row(0, 0).vr);
    ASSERT_EQ(link.frames.size(), 1u);
    // The three bytes after the output number are the route mask, low byte first: source 0 alone
    // gives 01 00 00.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x05, 0x3A, 0x12, 0x01, 0x00, 0x00, 0x10, 0x03, 0x2C}));
    EXPECT_TRUE(Row(0, 0).vr->Active());
    // The bits the lamp does not name go as the model holds them.
    TestDriver::Click(Row(1, 3).vr);
    // The model held 0x30000 and the click adds bit 3, so 0x30008 goes out as 08 00 03. Sending
    // only the clicked source would cut AUX and EFF.
    EXPECT_EQ(Bytes(link.frames[1].begin() + 6, link.frames[1].begin() + 10), (Bytes{0x13, 0x08, 0x00, 0x03}));
    // Space toggles like a click; a level change does not route.
    TestDriver::Focus(Row(1, 3).vr);
    TestDriver::KeyDown(Row(1, 3).vr, VK_SPACE);
    EXPECT_EQ(Model().GetMatrix(19), 0x30000u);
    TypeAndCommit(Row(1, 4).ed, "-6");
    EXPECT_EQ(Model().GetMatrix(19), 0x30000u);
    EXPECT_FALSE(Row(1, 4).vr->Active());
}

TEST_F(MatrixFixture, ArrowsStepByTheScaleAndStopAtTheEnds) {
    RefreshWith([](LUnitControl& m) {
        m.SetMixGain(18, 1, 280);
        m.SetMixGain(18, 2, 0);
        m.SetMixGain(18, 3, 80);
    });
    LinkRecorder link;
    link.Attach();
    // At either end a further step must change neither the text nor the model, hence no frame.
    TestDriver::ClickUpDown(Row(0, 1).ud, +1);
    TestDriver::ClickUpDown(Row(0, 2).ud, -1);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(Row(0, 1).ed->Text(), "+0.0dB");
    EXPECT_EQ(Row(0, 2).ed->Text(), "-60.0dB");

    // Gain 80 is position -200, where the step size changes: one step down moves 0.5 dB to -20.5,
    // while a step up from -20.0 would move only 0.1 dB.
    TestDriver::ClickUpDown(Row(0, 3).ud, -1);
    EXPECT_EQ(Row(0, 3).ed->Text(), "-20.5dB");
    EXPECT_EQ(Model().GetMixGain(18, 3), 79);
    TestDriver::ClickUpDown(Row(0, 3).ud, +1);
    EXPECT_EQ(Row(0, 3).ed->Text(), "-20.0dB");
    EXPECT_EQ(Model().GetMixGain(18, 3), 80);
    EXPECT_EQ(CrosspointFrames(link), 2);
}

TEST_F(MatrixFixture, PageButtonsBringTheirGroupsToTheFront) {
    TestDriver::RenderToPng(fmMatrix, outputPath("matrix-out1-4.png"));
    // Where the four pages' first groups overlap, a click reaches the group
    // of the page in front.
    const struct {
        int page;
        // Each page holds four groups, so its first is four times the page number. Page 0 comes
        // last because it is in front at the start, which makes every button click a real page
        // change.
        int group;
    } pages[] = {{1, 4}, {2, 8}, {3, 12}, {0, 0}};
    for (const auto& p : pages) {
        TestDriver::Click(fmMatrix->FPageButtons[p.page]);
        EXPECT_TRUE(fmMatrix->FPageButtons[p.page]->Down());
        LinkRecorder link;
        link.Attach();
        TVrPowerButton* lamp = Row(p.group, 16).vr;
        const bool before = lamp->Active();
        // The click goes to a point in the window, not to the lamp itself, so it lands on whatever
        // is in front there. The output number in the frame then tells which group received it.
        TestDriver::ClickInWindow(fmMatrix, lamp->ClientOrigin().X + 5, lamp->ClientOrigin().Y + 5);
        EXPECT_NE(lamp->Active(), before) << p.page;
        ASSERT_EQ(link.frames.size(), 1u);
        EXPECT_EQ(link.frames[0][6], 18 + p.group);
    }
}

TEST_F(MatrixFixture, DanteLayoutFollowsTheUnit) {
    TestDriver::Click(fmMatrix->FPageButtons[2]);  // a Dante page in front
    for (bool dante : {false, true}) {
        SCOPED_TRACE(dante);
        sim.Connect({.dantePresent = dante});
        // The layout depends on the answer to the Dante query, so it is measured only once no
        // check is pending.
        ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FDanteCheckPending == 0; }, 10000));
        // Without Dante, sources 4 to 7 stand in a second column beside 0 to 3, at a pitch of 52.
        // With Dante all eight share one column at 26, making room for sources 8 to 15: the lamp
        // of source 7 moves from 52 * 3 + 35 = 191 to 26 * 7 + 35 = 217.
        const int a = dante ? 1 : 0, pitch = 52 - 26 * a;
        EXPECT_EQ(fmMatrix->FPageButtons[2]->Visible(), dante);
        EXPECT_EQ(fmMatrix->FPageButtons[3]->Visible(), dante);
        EXPECT_EQ(fmMatrix->FPageButtons[0]->Left(), dante ? 322 : 372);
        EXPECT_EQ(fmMatrix->FPageButtons[1]->Left(), dante ? 480 : 580);
        EXPECT_EQ(fmMatrix->FPageButtons[2]->Left(), 642);
        for (int k = 0; k < 8; ++k) {
            for (int j = 0; j < 4; ++j) {
                EXPECT_EQ(Row(k, j).vr->Top(), pitch * j + 35);
                EXPECT_EQ(Row(k, j).ed->Top(), pitch * j + 33);
                EXPECT_EQ(Row(k, j).ud->Top(), pitch * j + 34);
                const auto& high = Row(k, 4 + j);
                EXPECT_EQ(high.vr->Top(), pitch * (4 * a + j) + 35);
                EXPECT_EQ(high.ud->Top(), pitch * (4 * a + j) + 34);
                EXPECT_EQ(high.vr->Left(), dante ? 12 : 126);
                EXPECT_EQ(high.ed->Left(), dante ? 60 : 175);
                EXPECT_EQ(high.ud->Left(), dante ? 104 : 220);
            }
            for (int s = 8; s < 16; ++s) EXPECT_EQ(Row(k, s).vr->Visible(), dante);
        }
        // Groups I..P keep their geometry.
        EXPECT_EQ(Row(8, 4).vr->Top(), 140);
        EXPECT_TRUE(Row(8, 8).vr->Visible());
        if (!dante) {
            // The Dante page stays in front with its button hidden.
            EXPECT_TRUE(fmMatrix->FPageButtons[2]->Down());
            TestDriver::Click(fmMatrix->FPageButtons[1]);
            TestDriver::RenderToPng(fmMatrix, outputPath("matrix-out5-8-no-dante.png"));
        } else {
            TestDriver::Click(fmMatrix->FPageButtons[0]);
            TestDriver::RenderToPng(fmMatrix, outputPath("matrix-out1-4-dante.png"));
        }
        // The editor goes offline before the simulated unit stops, so the next pass makes a new
        // connection and a new Dante check.
        backOffline();
        sim.Stop();
    }
}

TEST_F(MatrixFixture, QuickEditsWhilePollingAllReachTheUnit) {
    auto& unit = sim.Connect();
    // The mask comes from the connected unit, so it is noted before the clicks and the result is
    // checked as a flip of bits 0 and 1, whatever they were.
    const RouteMask out3 = Model().GetMatrix(20);
    TestDriver::ClickUpDown(Row(0, 0).ud, -1);
    TestDriver::ClickUpDown(Row(1, 0).ud, -1);
    TestDriver::Click(Row(2, 0).vr);
    TestDriver::Click(Row(2, 1).vr);
    TypeAndCommit(Row(3, 5).ed, "-30");
    TypeAndCommit(Row(3, 6).ed, "-31");
    // The edits follow one another without waiting, and agreement of the two images shows that
    // none was lost or overwritten by polling. This also covers the two arrow steps, which have no
    // check of their own below.
    ASSERT_TRUE(WaitImagesAgree(unit));
    // -30 dB is 20 half-decibel steps below -20, so position -220 and gain 60; -31 dB is two steps
    // further, gain 58.
    EXPECT_EQ(Model().GetMixGain(21, 5), 60);
    EXPECT_EQ(Model().GetMixGain(21, 6), 58);
    EXPECT_EQ(Model().GetMatrix(20), out3 ^ 3u);
}

} // namespace
