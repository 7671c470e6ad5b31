// The two delay windows: what a delay shows, typed delays in three units,
// the pointer drag, link groups, and what reaches the unit.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/GainTestSupport.h"
#include "tests/app/SimConnection.h"
#include "values/NumberEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace gaintest;

// Checks how a delay, held as a count of samples, is shown, typed, dragged and sent. The first two
// tests call the conversion functions directly; the others fill the model, load it into a window,
// act on a row's controls and compare the model, the row and the frames caught by a LinkRecorder.
// The recorder is attached after the set-up, so an empty frame list speaks for the user's action
// alone. Row k stands for channel 18 + k in fmOutDelay and 26 + k in fmDanteDelay. The last test
// uses a simulated unit instead and reads the payloads that reached it.
TEST(DelayShow, WhatADelayShows) {
    // The numbers follow from 48 samples to a millisecond and a travel of 385 pixels for 32640
    // samples, starting at Left 40. For 140 samples, 140 / 48 rounds to 2.917, while 140 * 385 /
    // 32640 = 1.65 is cut to 1 and gives Left 41.
    const struct {
        int samples;
        int pointerLeft;
        const char *ms, *m, *ft;
    } cases[] = {
        {0, 40, "0.000", "0.000", "0.000"},          {1, 40, "0.021", "0.007", "0.023"},
        {140, 41, "2.917", "1.002", "3.287"},         {480, 45, "10.000", "3.435", "11.270"},
        {2044, 64, "42.583", "14.627", "47.989"},     {32640, 425, "680.000", "233.580", "766.329"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(delayshow::PointerLeft(c.samples), c.pointerLeft) << c.samples;
        EXPECT_EQ(delayshow::MillisecondText(c.samples), c.ms) << c.samples;
        EXPECT_EQ(delayshow::MetreText(c.samples), c.m) << c.samples;
        EXPECT_EQ(delayshow::FootText(c.samples), c.ft) << c.samples;
    }
}

// Every count's text in every unit reads back as the same count, so leaving
// a field that shows a stored delay never changes it.
TEST(DelayShow, EveryShownTextReadsBackAsItsCount) {
    using numentry::DelayUnit;
    // Pairs each unit with the function that writes it, so a text is read back in the unit it was
    // written in.
    const struct {
        DelayUnit unit;
        std::string (*text)(int);
    } units[] = {{DelayUnit::Milliseconds, delayshow::MillisecondText},
                 {DelayUnit::Metres, delayshow::MetreText},
                 {DelayUnit::Feet, delayshow::FootText}};
    for (const auto& u : units) {
        int wrong = 0;
        for (int s = 0; s <= delayshow::kMaxSamples; ++s) {
            // Three decimals are enough because a count is wider than the rounding error: about
            // 0.0208 ms or 0.0072 m against at most 0.0005. For 140 samples the text "1.002" in
            // metres comes back as 140.02 counts, which rounds to 140.
            const auto v = numentry::DelayValue(u.text(s), u.unit);
            if (!v || numentry::DelaySamples(*v, u.unit) != s) {
                // Prints the first four mismatches only, since a wrong factor would fail for
                // thousands of counts; the total is still checked after the loop. A text that
                // could not be read at all is reported as -1.
                if (++wrong < 5) ADD_FAILURE() << u.text(s) << " gives " << (v ? numentry::DelaySamples(*v, u.unit) : -1)
                                              << " for " << s;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

class DelayWindows : public WindowFixture {
protected:
    // Tests write straight into the model's image, so the windows have to be loaded from it before
    // w is looked at.
    static void refreshAndShow(TDelayWindow* w) {
        fmMain->RefreshAllFromModel(&Model());
        ShowWindow(w);
    }
    // Returns the live controls of a row, counted from 0, so a reference kept across an action
    // shows the state after it.
    static DelayRowControls& row(TDelayWindow* w, int k) { return w->RowControls(k); }
};

// Rows may leave out the trailing texts; they are then empty and go unchecked. A value of -1 also
// serves for an entry equal to the stored delay, because the outcome is the same: nothing is sent
// and the field shows the stored text.
struct EntryCase {
    std::string field;  // "Ms", "M", "Ft"
    std::string typed;
    int samples;        // -1: refused, the stored delay stays
    std::string ms, m, ft;  // the three fields afterwards ("" not checked)
};

TEST_F(DelayWindows, TypedDelaysInEveryUnit) {
    constexpr int kStored = 96;  // 2 ms before each entry
    // Values outside the range are clamped, not refused: 700 ms becomes 32640 and -3 becomes 0.
    // Conversion goes to the nearest count: 1 m is 139.7 counts and gives 140, 2 m is 279.5 (just
    // below the half) and gives 279. An exact half goes down: 0.03125 ms is 1.5 counts and gives
    // 1, while 0.03126 ms gives 2. The unit's own suffix is accepted in either case of letters,
    // another unit's is refused.
    const std::vector<EntryCase> cases = {
        {"Ms", "680", 32640, "680.000", "233.580", "766.329"},
        {"Ms", "700", 32640, "680.000", "233.580", "766.329"},
        {"Ms", "-3", 0, "0.000", "0.000", "0.000"},
        {"Ms", "12.5ms", 600, "12.500", "", ""},
        {"Ms", "12.5MS", 600, "12.500", "", ""},
        {"Ms", "12.5dB", -1},
        {"M", "1", 140, "2.917", "1.002", "3.287"},
        {"M", "2m", 140 * 2 - 1, "", "", ""},
        {"Ft", "48", 2044, "", "", "47.989"},
        {"Ms", "0.03125", 1, "0.021", "", ""},
        {"Ms", "0.03126", 2, "0.042", "", ""},
        {"Ms", "+7", 336, "7.000", "", ""},
        {"Ms", ".5", 24, "0.500", "", ""},
        {"Ms", "5.", 240, "5.000", "", ""},
        {"Ms", "5-", -1}, {"Ms", "1.2.3", -1}, {"Ms", "--5", -1}, {"Ms", "abc", -1},
        {"Ms", "-", -1},  {"Ms", ".", -1},     {"Ms", "", -1},    {"M", "1+2", -1}, {"Ft", "+", -1},
        {"Ms", "2", -1},  // the stored delay: unchanged
    };
    for (bool enter : {true, false}) {
        for (const EntryCase& c : cases) {
            SCOPED_TRACE("'" + c.typed + "' in the " + c.field + " field, " + (enter ? "Enter" : "Tab"));
            // Every case starts again from the same stored delay, put in under the loading flag
            // and before the recorder exists. Without this reset an entry could pass on the value
            // left by the one before it.
            fmMain->SetLoading(1);
            Model().SetDelay(18, kStored);
            fmMain->SetLoading(0);
            refreshAndShow(fmOutDelay);
            LinkRecorder link;
            link.Attach();
            // The control name is put together from the case, for example "edDelayMsOut1"; the 1
            // belongs to row 0 and channel 18.
            TEdit* field = fmOutDelay->Find<TEdit>("edDelay" + c.field + "Out1");
            ASSERT_NE(field, nullptr);
            TypeAndCommit(field, c.typed, !enter);

            const int expected = c.samples < 0 ? kStored : c.samples;
            EXPECT_EQ(Model().GetDelay(18), expected);
            EXPECT_EQ(row(fmOutDelay, 0).holder->Position(), expected);
            if (c.samples < 0) {
                EXPECT_TRUE(link.frames.empty());
                // The refused text must be replaced by the stored delay in the field's own unit,
                // so "abc" in the Ms field turns back into "2.000".
                EXPECT_EQ(field->Text(), c.field == "Ms"  ? delayshow::MillisecondText(kStored)
                                         : c.field == "M" ? delayshow::MetreText(kStored)
                                                          : delayshow::FootText(kStored));
                // The caret has to stand behind the last character after the text is put back.
                EXPECT_EQ(field->SelStart(), static_cast<int>(field->Text().size()));
            } else {
                // One frame for one entry, even where the value was clamped. The count travels low
                // byte first: 600 is 0x0258 and goes out as 0x58, 0x02.
                EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kDelayCode, {18, uint8_t(expected & 0xFF), uint8_t(expected >> 8)}}}));
            }
            if (!c.ms.empty()) { EXPECT_EQ(row(fmOutDelay, 0).ms->Text(), c.ms); }
            if (!c.m.empty()) { EXPECT_EQ(row(fmOutDelay, 0).metres->Text(), c.m); }
            if (!c.ft.empty()) { EXPECT_EQ(row(fmOutDelay, 0).feet->Text(), c.ft); }
        }
    }
}

// Leaving each field in turn without typing sends nothing, for counts
// spread over the whole range.
TEST_F(DelayWindows, VisitingTheFieldsWithoutTypingSendsNothing) {
    ShowWindow(fmDanteDelay);
    // A step of 331 shares no factor with 48, so the counts fall on many different fractions of a
    // millisecond. The first one after 0 shows as 6.896 ms, which is 331.008 counts when read back
    // and must still be taken as unchanged.
    for (int s = 0; s <= delayshow::kMaxSamples; s += 331) {
        fmMain->SetLoading(1);
        Model().SetDelay(28, static_cast<DelaySamples>(s));
        fmMain->SetLoading(0);
        fmDanteDelay->LoadParams(&Model());
        LinkRecorder link;
        link.Attach();
        // Enter and Tab both commit a field, so each field is put through both with its text
        // untouched.
        for (TEdit* f : {row(fmDanteDelay, 2).ms, row(fmDanteDelay, 2).metres, row(fmDanteDelay, 2).feet}) {
            TestDriver::Focus(f);
            TestDriver::KeyDown(f, VK_RETURN);
            TestDriver::Tab(f);
        }
        EXPECT_TRUE(link.frames.empty()) << s;
        EXPECT_EQ(Model().GetDelay(28), s);
    }
}

TEST_F(DelayWindows, TypedDelayOnALinkedPairIsOneFrameShownOnBothRows) {
    // Bits 0 and 1 of the mask name outputs 0 and 1. The second output's own mask is cleared and
    // its delay made different, so the test shows that the first output's mask is enough and that
    // the partner's 1000 is really overwritten.
    Model().GetImage().Outputs[0].Link = 0x03;
    Model().GetImage().Outputs[1].Link = 0;
    Model().GetImage().Outputs[1].Delay = 1000;
    refreshAndShow(fmOutDelay);
    LinkRecorder link;
    link.Attach();
    TypeAndCommit(row(fmOutDelay, 0).ms, "10");
    ASSERT_EQ(link.frames.size(), 1u);
    // The length 0x04 counts the code and its payload: 0x38, channel 0x12 (18) and 480 as 0xE0,
    // 0x01. The last byte is the XOR of the eleven before it.
    EXPECT_EQ(link.frames[0], (Bytes{0x10, 0x02, 0x00, 0x01, 0x04, 0x38, 0x12, 0xE0, 0x01, 0x10, 0x03, 0xCF}));
    for (int k : {0, 1}) {
        EXPECT_EQ(Model().GetDelay(static_cast<ChannelIndex>(18 + k)), 480) << k;
        EXPECT_EQ(row(fmOutDelay, k).ms->Text(), "10.000") << k;
        EXPECT_EQ(row(fmOutDelay, k).pointer->Left(), 45) << k;
        EXPECT_EQ(row(fmOutDelay, k).time->Caption(), "10.000ms") << k;
    }
    // The third output is outside the mask and must keep its delay in the model and in its row.
    EXPECT_EQ(Model().GetDelay(20), 0);
    EXPECT_EQ(row(fmOutDelay, 2).ms->Text(), "0.000");
}

TEST_F(DelayWindows, DanteDelaysFollowNoLinks) {
    // Every output is linked to all the others, so a Dante row that looked at these masks would
    // show up as a changed neighbour or an extra frame.
    for (auto& out : Model().GetImage().Outputs) out.Link = 0xFF;
    refreshAndShow(fmDanteDelay);
    LinkRecorder link;
    link.Attach();
    TypeAndCommit(row(fmDanteDelay, 0).ms, "1");
    // Channel 0x1A is 26, the first Dante row, and 1 ms is 48 samples, 0x30.
    EXPECT_EQ(sentOf(link), (std::vector<Sent>{{kDelayCode, {0x1A, 0x30, 0x00}}}));
    EXPECT_EQ(row(fmDanteDelay, 0).ms->Text(), "1.000");
    TypeAndCommit(row(fmDanteDelay, 0).ms, "0.5");
    EXPECT_EQ(Model().GetDelay(26), 24);
    EXPECT_EQ(Model().GetDelay(27), 0);
    EXPECT_EQ(row(fmDanteDelay, 1).ms->Text(), "0.000");
}

// ---------------------------------------------------------------- drag

// The centre of the zone where a press grabs the pointer, in its line's
// coordinates (the pointer's centre for a line at Left 40), and the line's middle.
int pointerX(DelayRowControls& r) { return r.pointer->Left() - 25; }
int middleY(DelayRowControls& r) { return r.line->Height() / 2; }

TEST_F(DelayWindows, DraggingThePointerSetsTheDelay) {
    refreshAndShow(fmOutDelay);
    DelayRowControls& r = row(fmOutDelay, 2);
    LinkRecorder link;
    link.Attach();
    TestDriver::MouseDown(r.line, pointerX(r), middleY(r));
    // The moves below mean nothing unless the press took hold, so the test stops here if it did
    // not.
    ASSERT_TRUE(fmOutDelay->Dragging());
    // A move to x asks for (x - 15) * 32640 / 385 samples, cut to a whole number and held between
    // 0 and 32640. At x 200 that is 15684; 400 is exactly the top and 470 stays there. The dash
    // counts match one dash for each full 6 pixels of travel: 185 / 6 gives 30 and 385 / 6 gives
    // 64.
    const struct {
        int x;
        int samples;
        size_t dashes;
    } moves[] = {{200, static_cast<int>(185.0 * 32640 / 385), 30}, {400, 32640, 64}, {470, 32640, 64},
                 {15, 0, 0}, {10, 0, 0}, {3, 0, 0}};
    size_t frames = 0;
    for (const auto& m : moves) {
        TestDriver::MouseMove(r.line, m.x, middleY(r));
        EXPECT_EQ(r.holder->Position(), m.samples) << m.x;
        EXPECT_EQ(Model().GetDelay(20), m.samples) << m.x;
        EXPECT_EQ(r.line->Caption().size(), m.dashes) << m.x;
        const auto sent = sentOf(link);
        // Left of X 15 every move asks for 0 again, and it is sent again.
        if (m.x < 15) {
            ASSERT_EQ(sent.size(), frames + 1) << m.x;
            EXPECT_EQ(sent.back(), (Sent{kDelayCode, {20, 0, 0}}));
        }
        // Keeps the total up to this move, so that the next one can be checked for exactly one
        // more frame without fixing how many the earlier moves sent.
        frames = sent.size();
    }
    TestDriver::MouseUp(r.line, 3, middleY(r));
    EXPECT_FALSE(fmOutDelay->Dragging());
}

// The line is as tall as the grab reach is wide each way: a point 15 pixels
// above or below the pointer lies on the next line already, so only presses
// beside the pointer are away from it.
TEST_F(DelayWindows, APressAwayFromThePointerStartsNothing) {
    refreshAndShow(fmOutDelay);
    DelayRowControls& r = row(fmOutDelay, 0);
    LinkRecorder link;
    link.Attach();
    // Fifteen pixels is the nearest miss on either side: the hand cursor test counts 14 as over
    // the pointer and 15 as off it. With no delay stored the three presses land at x 30, 215 and
    // 0.
    for (auto [x, y] : {std::pair{pointerX(r) + 15, middleY(r)}, {pointerX(r) + 200, middleY(r)}, {pointerX(r) - 15, middleY(r)}}) {
        TestDriver::MouseDown(r.line, x, y, mbRight);
        TestDriver::MouseMove(r.line, x + 100, y);
        TestDriver::MouseUp(r.line, x + 100, y, mbRight);
    }
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(r.holder->Position(), 0);
}

TEST_F(DelayWindows, HandCursorOverThePointer) {
    // A delay near the middle leaves room on both sides: 16000 samples put the pointer's centre at
    // x 203, so even the probe 200 pixels to the left is still on the line.
    Model().GetImage().Outputs[4].Delay = 16000;
    refreshAndShow(fmOutDelay);
    DelayRowControls& r = row(fmOutDelay, 4);
    // The next row's line lies over this one's last pixel row (y 28).
    const struct {
        int dx, dy;
        TCursor cursor;
    } moves[] = {{14, -14, crHandPoint}, {15, 0, crDefault}, {-3, 3, crHandPoint}, {-14, 13, crHandPoint},
                 {-15, 0, crDefault}, {-200, 0, crDefault}};
    // The order of the moves matters: the hand has to appear, go away and appear again, so a
    // cursor that is set but not put back fails.
    for (const auto& m : moves) {
        TestDriver::MouseMoveWith(r.line, pointerX(r) + m.dx, middleY(r) + m.dy, 0);
        EXPECT_EQ(r.line->Cursor(), m.cursor) << m.dx << "," << m.dy;
    }
}

// When the release is lost (the window lost the mouse), the next move comes
// with no button held: it ends the drag and moves nothing, and no other line
// drags either.
TEST_F(DelayWindows, ADragEndsWhenItsButtonIsNoLongerHeld) {
    refreshAndShow(fmOutDelay);
    DelayRowControls& first = row(fmOutDelay, 0);
    DelayRowControls& other = row(fmOutDelay, 5);
    TestDriver::MouseDown(first.line, pointerX(first), middleY(first));
    ASSERT_TRUE(fmOutDelay->Dragging());
    LinkRecorder link;
    link.Attach();
    TestDriver::MouseMoveWith(first.line, 300, middleY(first), 0);
    EXPECT_FALSE(fmOutDelay->Dragging());
    // The second line is tried first without a button and then with the left one held. A held
    // button alone must not start a drag, because the press did not land on that line; the same
    // goes for the first line once its drag has ended.
    TestDriver::MouseMoveWith(other.line, 300, middleY(other), 0);
    TestDriver::MouseMoveWith(other.line, 250, middleY(other), ssLeft);
    TestDriver::MouseMoveWith(first.line, 250, middleY(first), ssLeft);
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(first.holder->Position(), 0);
    EXPECT_EQ(other.holder->Position(), 0);
    TestDriver::MouseUp(first.line, 250, middleY(first));
}

// ---------------------------------------------------------------- against the simulated unit

using DelayWindowsOnline = DelayWindows;

TEST_F(DelayWindowsOnline, ADelayAboveTheRangeFromTheUnitStaysInTheModel) {
    LUnitControl staged;
    // 40000 is above the 32640 the row can show. The row stops at its top, 680.000 and Left 425,
    // while the model must keep the unit's number.
    staged.GetImage().Outputs[3].Delay = 40000;
    staged.GetImage().Outputs[0].Link = 0x03;
    staged.GetImage().Outputs[1].Link = 0;
    staged.GetImage().Outputs[0].Delay = 4800;
    staged.GetImage().Outputs[1].Delay = 9600;  // members keep differing delays
    staged.GetImage().DanteOutputs[5].Delay = 20000;
    sim.Start().SetCurrentImage(imageOf(staged));
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete());
    EXPECT_EQ(row(fmOutDelay, 3).ms->Text(), "680.000");
    EXPECT_EQ(row(fmOutDelay, 3).pointer->Left(), 425);
    EXPECT_EQ(Model().GetDelay(21), 40000);
    EXPECT_EQ(row(fmOutDelay, 1).ms->Text(), "200.000");
    EXPECT_EQ(row(fmDanteDelay, 5).ms->Text(), "416.667");
    // Waits until nothing is left to send; otherwise a delay written back by the load could still
    // be on its way when the payload list is found empty.
    ASSERT_TRUE(sim.WaitEverythingSent());
    EXPECT_TRUE(sim.Payloads(kDelayCode).empty());

    // A drag on the linked pair reaches the unit for the dragged output.
    ShowWindow(fmOutDelay);
    DelayRowControls& r = row(fmOutDelay, 0);
    TestDriver::MouseDown(r.line, pointerX(r), middleY(r));
    TestDriver::MouseMove(r.line, 130, middleY(r));
    TestDriver::MouseUp(r.line, 130, middleY(r));
    // The same rule as in the drag test: 130 - 15 = 115 pixels give 9749 samples, 0x2615, sent as
    // 0x15, 0x26.
    const int samples = static_cast<int>(115.0 * 32640 / 385);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !sim.Payloads(kDelayCode).empty(); }, 10000));
    EXPECT_EQ(sim.Payloads(kDelayCode).back(), (Bytes{18, uint8_t(samples & 0xFF), uint8_t(samples >> 8)}));
    // The partner held 9600 before the drag and now follows the dragged row, although the payload
    // checked above names channel 18.
    EXPECT_EQ(row(fmOutDelay, 1).holder->Position(), samples);
    EXPECT_EQ(row(fmOutDelay, 1).pointer->Left(), r.pointer->Left());
    TestDriver::RenderToPng(fmOutDelay, outputPath("delay-outputs-linked.png"));
    ShowWindow(fmDanteDelay);
    TestDriver::RenderToPng(fmDanteDelay, outputPath("delay-dante-outputs.png"));
}

} // namespace
