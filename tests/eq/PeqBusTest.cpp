// The AUX and EFF bus equalisers: the equaliser window on a bus, with no
// crossover, no link group and a whole-EQ bypass word of its own; and the
// EQ reset confirmation reaching every equaliser window by its channel.
// Driven as the user drives them, with the frames handed to the link and
// those that reach the simulated unit.

#include "tests/app/SimConnection.h"
#include "tests/eq/PeqPlotPoints.h"
#include "tests/eq/PeqTestSupport.h"

#include "dsp/PlotColors.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace eqtest;
using apptest::WhenModal;

// The buses sit between the input windows, 0 to 7, and the output windows, 18 to 25.
constexpr int kAux = 16, kEff = 17;
// The buses' default bands: 0 dB, Q 1.7, Peak, at these frequency indexes.
constexpr uint8_t kDefaultFreq[5] = {41, 101, 148, 200, 255};

// Tests here drive fmPeqAux and fmPeqEff through the shared fixture, and compare three places: the
// frames recorded on the way to the link, the model, and the simulated unit's own image.
class PeqBus : public PeqWindowTest {
protected:
    // The frames of one code that reached the unit, in arrival order.
    static std::vector<Bytes> FramesAtUnit(const apptest::SimConnection& sim, uint8_t code) {
        std::vector<Bytes> out;
        // Filtering by code keeps other traffic with the unit out of the comparison. Frames are
        // copied whole, so byte 6 is the channel.
        for (const auto& r : sim.unit->Requests())
            if (r.code == code) out.push_back(r.frame);
        return out;
    }
    // Takes a band from 0 to 4 and returns gain, frequency index, Q and type in that order. An
    // index i stands for 1000 * 2^((i - 170) / 30) Hz: 41 gives 50.8 Hz and 101 gives 203.1 Hz.
    static PeqBandParams DefaultBand(int b) { return {120, kDefaultFreq[b], 25, 0}; }
};

// A bus window has the common size, caption style and plot, but the eight crossover controls must
// not exist at all, so looking them up by name gives null.
TEST_F(PeqBus, TheBusesAreMembersOfTheFamilyWithoutACrossover) {
    const struct {
        TPeqWindow* window;
        int channel;
        const char* caption;
    } cases[] = {{fmPeqAux, kAux, "Parametric EQ : Aux"}, {fmPeqEff, kEff, "Parametric EQ : Effect"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.window->FChannel, c.channel);
        EXPECT_EQ(c.window->Caption(), c.caption);
        EXPECT_EQ(c.window->ClientWidth(), 750);
        EXPECT_EQ(c.window->ClientHeight(), 480);
        EXPECT_EQ(c.window->lbPeqBand->Top(), 61);
        EXPECT_EQ(c.window->lbPeqBand->Left(), 29);
        for (const char* name : {"edLowFrequency", "udLowFrequency", "cbLowType", "lbXoverLower", "edUpFrequency",
                                 "udUpFrequency", "cbUpType", "lbXoverUpper"})
            EXPECT_EQ(c.window->Find<TControl>(name), nullptr) << name;
        EXPECT_NE(c.window->FPlot, nullptr);
    }
    // The AUX window has no way in; EFF's label opens it.
    EXPECT_FALSE(fmMain->Find<TLabel>("lbMatrixPeqAux")->Visible());
    EXPECT_TRUE(fmMain->Find<TLabel>("lbMatrixPeqEff")->Visible());
}

TEST_F(PeqBus, AnEffBandDraggedToPlusThreeReachesTheUnitOnChannel17Only) {
    auto& unit = connect();
    unit.ClearRequests();
    open(kEff);
    // Index 148 is the band's own default frequency, so the drag moves it in gain alone. Both
    // helpers can come back empty, which is why they are tested before being dereferenced.
    const auto x = columnForIndex(*w, 148);
    const auto y = rowForGainCode(*w, 150);
    ASSERT_TRUE(x && y);
    drag(handleAt(*w, 2), {*x, *y});
    // 0x11 is channel 17, 0x02 the third band, 0x96 gain code 150 (+3.0 dB), 0x94 index 148 and
    // 0x19 Q code 25.
    const Bytes frame{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x11, 0x02, 0x96, 0x00,
                      0x94, 0x00, 0x19, 0x00, 0x00, 0x10, 0x03, 0x31};
    const auto sent = rec.Of(mcs_code::kPeq);
    // The whole drag gives a single frame, with the final values.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, frame);
    EXPECT_EQ(sent[0].mode, SendMode::Replaceable);
    EXPECT_EQ(w->edPeqGain->Text(), "+3.0");
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !FramesAtUnit(sim, mcs_code::kPeq).empty(); }, 10000));
    EXPECT_EQ(FramesAtUnit(sim, mcs_code::kPeq), std::vector<Bytes>{frame});
    LUnitControl atUnit;
    atUnit.SetImageBytes(unit.CurrentImage());
    EXPECT_EQ(atUnit.GetPeqBand(kEff, 2).Gain, 150);
    EXPECT_EQ(atUnit.GetPeqBand(kAux, 2).Gain, 120);
    // AUX is checked in the model as well as at the unit, since a write to the wrong bus could
    // show up in either.
    EXPECT_EQ(model().GetPeqBand(kAux, 2).Gain, 120);

    // An AUX edit leaves channel 17 alone, in the model and at the unit.
    const auto effBefore = model().GetPeqBand(kEff, 2);
    close(w);
    // Without clearing here, the EFF frame from the drag would still be in the unit's list and
    // fail the channel check below.
    unit.ClearRequests();
    rec.Clear();
    open(kAux, 2);
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 2));
    for (const auto& s : rec.Of(mcs_code::kPeq)) EXPECT_EQ(s.payload()[0], kAux);
    EXPECT_EQ(model().GetPeqBand(kAux, 2).Type, 2);
    EXPECT_EQ(model().GetPeqBand(kEff, 2).Type, effBefore.Type);
    EXPECT_EQ(model().GetPeqBand(kEff, 2).Gain, effBefore.Gain);
    // The EFF window's own control keeps +3.0 dB too, so the AUX edit touches neither the other
    // bus's model data nor its window.
    EXPECT_EQ(fmPeqEff->peqPeq->GetGainValue(2), 3.0);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !FramesAtUnit(sim, mcs_code::kPeq).empty(); }, 10000));
    // Peak to High Shelf also changes Q, so more than one frame may be on its way; the image is
    // read once they have gone out.
    ASSERT_TRUE(sim.WaitEverythingSent());
    for (const auto& f : FramesAtUnit(sim, mcs_code::kPeq)) EXPECT_EQ(f[6], kAux);
    atUnit.SetImageBytes(unit.CurrentImage());
    EXPECT_EQ(atUnit.GetPeqBand(kAux, 2).Type, 2);
    EXPECT_EQ(atUnit.GetPeqBand(kEff, 2).Type, 0);
}

// Choosing another type sets the Q that belongs to the new type. Choosing the same type again
// keeps the Q, except that a shelf is held to code 35: a Low Shelf at 40 (4.00) drops to 35 (3.00)
// and is sent twice, while a Peak at 40 keeps it and is sent once.
TEST_F(PeqBus, TheQRuleOnEff) {
    // Band 2: band 1 passes the rule while loading, which would hide a Q
    // above 3.0 on a shelf.
    const struct {
        const char* name;
        PeqBandParams stored;
        // The item picked in cbPeqType; it may equal the stored type, as in the last two cases.
        int chosen;
        // Two when the rule alters Q, one when Q stands.
        size_t sends;
        int qCode;
        const char* shown;
    } cases[] = {
        {"Peak to Low Shelf", DefaultBand(1), 1, 2, 10, "0.71"},
        {"Low Shelf to High Pass", {120, 101, 10, 1}, 4, 1, 10, "0.71"},
        {"High Shelf to Allpass 2", {120, 101, 10, 2}, 6, 2, 25, "1.70"},
        {"Low Shelf again at Q 4.0", {120, 101, 40, 1}, 1, 2, 35, "3.00"},
        {"Peak again at Q 4.0", {120, 101, 40, 0}, 0, 1, 40, "4.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeBand(kEff, 1, c.stored);
        rec.Clear();
        open(kEff, 1);
        ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, c.chosen));
        const auto sent = rec.Of(mcs_code::kPeq);
        ASSERT_EQ(sent.size(), c.sends);
        // Gain 120 and index 101 are the same in each case, so the payloads differ in Q and type
        // alone.
        const Bytes payload{kEff, 1, 120, 0, 101, 0, static_cast<uint8_t>(c.qCode), static_cast<uint8_t>(c.chosen), 0};
        for (const auto& s : sent) EXPECT_EQ(s.payload(), payload);
        EXPECT_EQ(model().GetPeqBand(kEff, 1).Q, c.qCode);
        EXPECT_EQ(w->edPeqQ->Text(), c.shown);
        close(w);
    }
    // Band 1 from Peak to Low Shelf, twice, as the link gets it.
    rec.Clear();
    open(kEff);
    ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 1));
    // Counts whatever was sent, not just band frames, so the type change must not bring any other
    // command with it.
    ASSERT_EQ(rec.sent.size(), 2u);
    for (const auto& s : rec.sent)
        EXPECT_EQ(s.frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x11, 0x00, 0x78, 0x00, 0x29, 0x00, 0x0A, 0x01,
                                  0x00, 0x10, 0x03, 0x72}));
}

// The whole-EQ bypass shows a banner and sends a command, but leaves the drawn sum as it was,
// unlike a band's bypass, which flattens that band's curve.
TEST_F(PeqBus, EqBypassIsTheBussOwnFlag) {
    auto& unit = connect();
    unit.ClearRequests();
    open(kEff);
    // A copy of the sum, to prove that the bypass does not redraw it flat.
    const auto curveBefore = w->FPlot->Section(12).Curve;
    TestDriver::Click(w->vrbEqBypass);
    EXPECT_EQ(model().GetEqBypassMask(kEff), 1);
    EXPECT_EQ(w->fftDraw->GetFreeText().Text, "BYPASS");
    EXPECT_EQ(w->FPlot->Section(12).Curve, curveBefore);
    TestDriver::Click(w->vrbEqBypass);
    EXPECT_EQ(model().GetEqBypassMask(kEff), 0);
    EXPECT_EQ(w->fftDraw->GetFreeText().Text, "");
    // 0x3C is the bypass code, followed by the channel and the flag. The last byte is the XOR of
    // the count, the code and the payload: 0x03 ^ 0x3C ^ 0x11 ^ 0x01 = 0x2F, and 0x2E with the
    // flag at 0. A changed payload needs this byte worked out again.
    const std::vector<Bytes> frames{{0x10, 0x02, 0x00, 0x01, 0x03, 0x3C, 0x11, 0x01, 0x10, 0x03, 0x2F},
                                    {0x10, 0x02, 0x00, 0x01, 0x03, 0x3C, 0x11, 0x00, 0x10, 0x03, 0x2E}};
    ASSERT_EQ(rec.sent.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(rec.sent[k].frame, frames[k]);
        EXPECT_EQ(rec.sent[k].mode, SendMode::Replaceable);
    }
    // Both set the same flag: the second may take the place of the first
    // while it waits, so the unit gets both or the second only.
    EXPECT_TRUE(TestDriver::WaitFor([&] {
        const auto atUnit = FramesAtUnit(sim, CM_MCS_EQ_BYPASS);
        return atUnit == frames || atUnit == std::vector<Bytes>{frames[1]};
    }, 10000)) << ::testing::PrintToString(FramesAtUnit(sim, CM_MCS_EQ_BYPASS));
    EXPECT_EQ(model().GetEqBypassMask(kAux), 0);

    // The command goes out while the main window refreshes, too.
    rec.Clear();
    // The loading state is held just around the click and put back at once, as it belongs to the
    // shared main window.
    fmMain->SetLoading(1);
    TestDriver::Click(w->vrbEqBypass);
    fmMain->SetLoading(0);
    ASSERT_EQ(rec.sent.size(), 1u);
    EXPECT_EQ(rec.sent[0].frame, frames[0]);
    LUnitControl atUnit;
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            // The image is fetched anew at each poll, because the command may still be on its way.
            // EFF must turn on while AUX stays off.
            atUnit.SetImageBytes(unit.CurrentImage());
            return atUnit.GetEqBypassMask(kEff) == 1 && atUnit.GetEqBypassMask(kAux) == 0;
        },
        10000));
}

// The word is read as a plain yes or no, so the click clears it whole instead of flipping one bit.
// From 2, flipping bit 0 would give 3 and the banner would stay.
TEST_F(PeqBus, AnyNonZeroWordIsOnAndTheButtonThenWritesZero) {
    for (int ch : {kAux, kEff}) {
        // 0x8000 has a zero low byte, so a check of that byte alone would take it for off.
        for (uint16_t word : {1, 2, 0x8000}) {
            model().SetEqBypassMask(static_cast<ChannelIndex>(ch), word);
            rec.Clear();
            open(ch);
            EXPECT_EQ(w->fftDraw->GetFreeText().Text, "BYPASS") << ch << " " << word;
            TestDriver::Click(w->vrbEqBypass);
            EXPECT_EQ(model().GetEqBypassMask(static_cast<ChannelIndex>(ch)), 0);
            EXPECT_EQ(w->fftDraw->GetFreeText().Text, "");
            ASSERT_EQ(rec.sent.size(), 1u);
            // The command carries the channel and a one-byte flag, not the 16-bit word of the
            // model.
            EXPECT_EQ(rec.sent[0].payload(), (Bytes{static_cast<uint8_t>(ch), 0}));
            close(w);
        }
        // Zero is the one value that shows no banner; storing it also leaves the model clean for
        // the next bus.
        model().SetEqBypassMask(static_cast<ChannelIndex>(ch), 0);
        open(ch);
        EXPECT_EQ(w->fftDraw->GetFreeText().Text, "");
        close(w);
    }
    // The inputs' and outputs' words are not the buses'.
    EXPECT_EQ(model().GetEqBypassMask(0), 0);
    EXPECT_EQ(model().GetEqBypassMask(18), 0);
}

TEST_F(PeqBus, ResetFromEffReachesTheUnit) {
    auto& unit = connect();
    // The unit holds other bands first.
    for (int b = 0; b < 5; ++b)
        model().SetPeqBand(kEff, b, {static_cast<PeqGainCode>(60 + 30 * b), 170, 40, 2}, b % 2 == 0 ? 1 : 0);
    model().SetEqBypassMask(kEff, 1);
    LUnitControl atUnit;
    // Band 4 is the last one written, so the wait ends when the unit shows it at code 180 and
    // bypassed. The unit then holds values that differ from the defaults before the reset is
    // tried.
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            return atUnit.GetPeqBand(kEff, 4).Gain == 180 && atUnit.IsPeqBandBypassed(kEff, 4);
        },
        10000));
    rec.Clear();
    open(kEff, 3);
    // From here on the unit's list holds what the dialog causes and not the setup above.
    unit.ClearRequests();

    // Cancel changes nothing.
    const auto before = imageBytes();
    resetThrough(w, fmPeqRst->btnCancel);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 3);

    resetThrough(w, fmPeqRst->btnOK);
    const auto sent = rec.Of(mcs_code::kPeq);
    // Five bands, two frames each.
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x11, 0x04, 0x78, 0x00, 0xFF, 0x00, 0x19,
                                    0x00, 0x00, 0x10, 0x03, 0xB2}));
    for (int k = 0; k < 10; ++k) {
        // The bands go out from last to first: k = 0 and 1 give band 4, and k = 8 and 9 give band
        // 0.
        const int b = 4 - k / 2;
        // The first frame of each pair is forced and the second replaceable, so the order within a
        // pair matters as well as the count.
        EXPECT_EQ(sent[k].mode, k % 2 == 0 ? SendMode::Forced : SendMode::Replaceable) << k;
        EXPECT_EQ(sent[k].payload(), (Bytes{kEff, static_cast<uint8_t>(b), 120, 0, kDefaultFreq[b], 0, 25, 0, 0})) << k;
    }
    for (int b = 0; b < 5; ++b) {
        const PeqBandParams p = model().GetPeqBand(kEff, b);
        EXPECT_EQ(p.Gain, 120);
        EXPECT_EQ(p.Freq, kDefaultFreq[b]);
        EXPECT_EQ(p.Q, 25);
        EXPECT_EQ(p.Type, 0);
        // A band's bypass is part of the reset, though the whole-EQ bypass checked below is not.
        EXPECT_FALSE(model().IsPeqBandBypassed(kEff, b));
    }
    // The selection was on band 3 and returns to the first band, whose default index 41 reads
    // 50.8.
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 0);
    EXPECT_EQ(w->edPeqFrequency->Text(), "50.8");
    // The bypass word set before the reset is still 1 and the banner still shows.
    EXPECT_EQ(model().GetEqBypassMask(kEff), 1);
    EXPECT_EQ(w->fftDraw->GetFreeText().Text, "BYPASS");
    EXPECT_FALSE(fmPeqRst->Visible());

    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            // Each poll reads the image again and passes once the five bands hold their defaults
            // together.
            atUnit.SetImageBytes(unit.CurrentImage());
            for (int b = 0; b < 5; ++b) {
                const PeqBandParams p = atUnit.GetPeqBand(kEff, b);
                if (p.Gain != 120 || p.Freq != kDefaultFreq[b] || p.Q != 25 || p.Type != 0 ||
                    atUnit.IsPeqBandBypassed(kEff, b))
                    return false;
            }
            return true;
        },
        10000));
    // The number of frames at the unit is not fixed, since a replaceable one may give way to a
    // later one. The first is the forced frame of band 4.
    const auto atUnitFrames = FramesAtUnit(sim, mcs_code::kPeq);
    ASSERT_FALSE(atUnitFrames.empty());
    EXPECT_EQ(atUnitFrames.front(), sent[0].frame);
    for (const auto& f : atUnitFrames) EXPECT_EQ(f[6], kEff);
}

// The dialog holds a channel number, not a window. A number that belongs to an equaliser window
// resets that window and no other; 26, 33 and 255 belong to none, and OK then changes and sends
// nothing.
TEST_F(PeqBus, OkResetsTheWindowOfTheStoredChannelOnly) {
    const int windows[] = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    // Gain code 200 is +8.0 dB, so a band that was not reset shows 8.0 and one that was shows 0.0.
    const PeqBandParams changed{200, 150, 40, 2};
    const struct {
        int channel;
        bool resets;
    } cases[] = {{0, true},   {7, true},   {16, true},  {17, true},  {18, true},
                 {25, true},  {26, false}, {33, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        for (int ch : windows) storeBand(ch, 1, changed);
        // Storing changes the model alone; each window has to load it before its own control shows
        // +8.0 dB.
        for (int ch : windows) window(ch)->LoadParams(fmMain->FUnitControl.get());
        rec.Clear();
        // The EFF window is open when AUX is reset.
        open(kEff);
        fmPeqRst->SetChannel(c.channel);
        {
            // Set up before ShowModal, which does not return until the dialog is answered.
            WhenModal answer(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnOK); });
            fmPeqRst->ShowModal();
            EXPECT_TRUE(answer.Done());
        }
        for (int ch : windows) {
            const bool reset = c.resets && ch == c.channel;
            // Model and window are both checked for each channel, so a reset that reached only one
            // of the two would fail.
            EXPECT_EQ(model().GetPeqBand(static_cast<ChannelIndex>(ch), 1).Gain, reset ? 120 : 200) << ch;
            EXPECT_EQ(window(ch)->peqPeq->GetGainValue(1), reset ? 0.0 : 8.0) << ch;
        }
        const auto sent = rec.Of(mcs_code::kPeq);
        EXPECT_EQ(sent.size(), c.resets ? 10u : 0u);
        for (const auto& s : sent) EXPECT_EQ(s.payload()[0], c.channel);
        // Equal counts mean that band frames were the only ones sent.
        EXPECT_EQ(rec.sent.size(), sent.size());

        // A second show without a new channel resets the same one.
        for (int ch : windows) storeBand(ch, 1, changed);
        // The bands are changed and loaded again, so the second OK has something to reset.
        for (int ch : windows) window(ch)->LoadParams(fmMain->FUnitControl.get());
        rec.Clear();
        {
            WhenModal answer(fmPeqRst, [] { TestDriver::Click(fmPeqRst->btnOK); });
            fmPeqRst->ShowModal();
        }
        // Closing the dialog keeps its channel, so an opener that does not set one resets the
        // previous window again.
        EXPECT_EQ(fmPeqRst->ResetChannel(), c.channel);
        for (int ch : windows)
            EXPECT_EQ(model().GetPeqBand(static_cast<ChannelIndex>(ch), 1).Gain, c.resets && ch == c.channel ? 120 : 200)
                << ch;
        EXPECT_EQ(rec.Of(mcs_code::kPeq).size(), c.resets ? 10u : 0u);
        resetModel();
    }
}

// Channel 3 is stored first to stand for an earlier use. The window's reset button has to replace
// it with 17, or OK would reset another channel.
TEST_F(PeqBus, TheConfirmationFromEff) {
    open(kEff);
    fmPeqRst->SetChannel(3);
    // Read while the dialog is up and checked after it has closed; the callback's job is then just
    // to look, save the picture and answer.
    std::string caption, question;
    bool saved = false;
    {
        WhenModal answer(fmPeqRst, [&] {
            caption = fmPeqRst->Caption();
            question = fmPeqRst->lbReset->Caption();
            saved = TestDriver::RenderToPng(fmPeqRst, apptest::outputPath("eq_eff_reset_confirmation.png"));
            TestDriver::Click(fmPeqRst->btnCancel);
        });
        TestDriver::Click(w->vrbEqReset);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(caption, "Information");
    EXPECT_EQ(question, "Are you sure to RESET EQ ?");
    EXPECT_EQ(fmPeqRst->ResetChannel(), kEff);
    EXPECT_TRUE(rec.NothingSent());
}

// Loading, refreshing, selecting bands and switching the view only read the model. A window
// reloads on activation if FNeedReload is set, and otherwise keeps its state.
TEST_F(PeqBus, LoadingAndSelectingSendNothingAndAFlaggedWindowReloadsOnActivation) {
    storeBand(kEff, 3, {150, 222, 40, 2}, true);
    const auto before = imageBytes();
    open(kEff);
    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
    // Ends on band 4, which is the selection the first activation below has to keep.
    for (int band : {3, 1, 4}) ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqBand, band));
    TestDriver::Click(w->rbShowPhase);
    TestDriver::Click(w->rbShowGain);
    EXPECT_TRUE(rec.NothingSent());
    EXPECT_EQ(imageBytes(), before);
    EXPECT_EQ(w->peqPeq->GetTypeValue(3), 2);
    EXPECT_TRUE(w->peqPeq->GetBypassValue(3));

    // Unflagged, activation keeps the selection; flagged, it reloads.
    const int loads = w->LoadCount();
    w->Activate();
    ASSERT_TRUE(curvesShown(w));
    EXPECT_EQ(w->LoadCount(), loads);
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 4);
    // The model changes here without the window being told, so its control is out of date until
    // the reload.
    storeBand(kEff, 4, {90, 250, 25, 0});
    w->FNeedReload = 1;
    // Activating the other bus window first makes the next call a real change of active window.
    fmPeqAux->Activate();
    w->Activate();
    ASSERT_TRUE(curvesShown(w));
    // One load for one flag; the load clears it, so a further activation would not repeat it.
    EXPECT_EQ(w->LoadCount(), loads + 1);
    EXPECT_EQ(w->FNeedReload, 0);
    // Unlike a plain activation, a reload goes back to the first band.
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 0);
    // Code 90 is -3.0 dB, the value stored while the window was showing the old one.
    EXPECT_EQ(w->peqPeq->GetGainValue(4), -3.0);
    EXPECT_TRUE(rec.NothingSent());
}

// A type change, the EQ bypass and a drag each end in a store that clears the window's own flag.
// With no link group on a bus, no other window gets flagged.
TEST_F(PeqBus, NothingFlagsTheBusWindowsAndTheirStoresClearTheirOwnFlag) {
    for (int ch : {kAux, kEff}) {
        open(ch);
        // Set by hand before each of the three edits, so that each one has to clear it by itself.
        w->FNeedReload = 1;
        ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqType, 5));
        EXPECT_EQ(w->FNeedReload, 0);
        w->FNeedReload = 1;
        TestDriver::Click(w->vrbEqBypass);
        EXPECT_EQ(w->FNeedReload, 0);
        w->FNeedReload = 1;
        const TPoint h = handleAt(*w, 0);
        drag(h, {h.X + 10, h.Y - 10});
        EXPECT_EQ(w->FNeedReload, 0);
        // Channels 8 to 15 are skipped because no equaliser window is checked for them in these
        // tests; the window being edited is included.
        for (int other = 0; other < 26; ++other)
            if (other < 8 || other >= 16) { EXPECT_EQ(window(other)->FNeedReload, 0) << ch << " flags " << other; }
        close(w);
    }
}

// Slots 10 and 11 hold the crossover corners and slot 12 the sum. A bus has no corners, and
// switching views repeatedly must not bring their curves or handles into the plot.
TEST_F(PeqBus, MagAndPhaseShowTheFiveBandsOnlyNeverACorner) {
    storeBand(kEff, 1, {170, 60, 25, 3});
    open(kEff, 2);
    // Run again after each switch. A corner that does not exist has a negative X and a curve of
    // exact zeros. Handle positions count from the plot area's left edge, so a band's X is
    // compared with the width of the area and not with its window coordinates.
    auto noCorner = [this] {
        for (int slot : {10, 11}) {
            EXPECT_LT(w->fftDraw->GetBlockPos(slot).X, 0) << slot;
            for (double v : w->FPlot->Section(slot).Curve) ASSERT_EQ(v, 0.0) << slot;
        }
        const TRect area = w->fftDraw->PlotRect();
        for (int b = 0; b < 5; ++b) {
            const TPoint p = w->fftDraw->GetBlockPos(b);
            EXPECT_GE(p.X, 0) << b;
            EXPECT_LT(p.X, area.Right - area.Left) << b;
        }
        EXPECT_LT(w->fftDraw->GetAnnotation().Type, 10);
    };
    noCorner();
    // Three rounds, so that something left behind by one switch would show in the next.
    for (int round = 0; round < 3; ++round) {
        TestDriver::Click(w->rbShowPhase);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_TRUE(w->FPlot->GetPhaseMode());
        noCorner();
        // A second "Phase" does nothing.
        const auto sum = w->FPlot->Section(12).Curve;
        TestDriver::Click(w->rbShowPhase);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_EQ(w->FPlot->Section(12).Curve, sum);
        TestDriver::Click(w->rbShowGain);
        ASSERT_TRUE(curvesShown(w));
        EXPECT_FALSE(w->FPlot->GetPhaseMode());
        EXPECT_EQ(w->fftDraw->YLabel(), "dB");
        noCorner();
    }
    // Band 2 was selected on opening and is still the annotated one after the three rounds.
    EXPECT_NEAR(w->fftDraw->GetAnnotation().Freq, w->peqPeq->GetFreqValue(2), 0.01);
    EXPECT_TRUE(rec.NothingSent());
}

// The sum rests in clMaroon, takes the bus's own colour at a change and goes back when the
// deferred redraw runs.
TEST_F(PeqBus, SumColours) {
    const struct {
        int channel;
        TColor afterChange;
    } cases[] = {{kEff, clTeal}, {kAux, clPurple}};
    for (const auto& c : cases) {
        open(c.channel, 2);
        TColor colour = 0;
        ASSERT_TRUE(w->fftDraw->GetPlotColor(colour, 12));
        EXPECT_EQ(colour, clMaroon);
        // Pressed and released with no event handled after: the curve's
        // timer, which paints the sum back, has had no chance to run.
        TestDriver::MouseDown(w->rzbBypass, w->rzbBypass->Width() / 2, w->rzbBypass->Height() / 2);
        TestDriver::MouseUp(w->rzbBypass, w->rzbBypass->Width() / 2, w->rzbBypass->Height() / 2);
        w->fftDraw->GetPlotColor(colour, 12);
        EXPECT_EQ(colour, c.afterChange);
        // Ties the palette entry to the colour just seen on the plot: clTeal for 17 and clPurple
        // for 16.
        EXPECT_EQ(dsp::ChannelColors[c.channel], c.afterChange);
        // Waiting handles the events that let the timer fire and repaint the sum.
        ASSERT_TRUE(TestDriver::WaitFor([&] { return !w->tmMouseEqCurve->Enabled(); }, 10000));
        w->fftDraw->GetPlotColor(colour, 12);
        EXPECT_EQ(colour, clMaroon);
        close(w);
    }
}

// Covers moving in both directions at once, the corner of the range, how a gain is found from the
// pointer's row, handles that lie on top of each other, and the right button.
TEST_F(PeqBus, EffDrag) {
    open(kEff);
    // Band 3 to 1 kHz at +3 dB.
    const auto x = columnForIndex(*w, 170);
    const auto y = rowForGainCode(*w, 150);
    ASSERT_TRUE(x && y);
    drag(handleAt(*w, 2), {*x, *y});
    auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].frame, (Bytes{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x11, 0x02, 0x96, 0x00, 0xAA, 0x00, 0x19,
                                    0x00, 0x00, 0x10, 0x03, 0x0F}));
    EXPECT_EQ(w->edPeqFrequency->Text(), "1.00K");
    // -1 means that no band is being dragged; the release must restore it, or a later move would
    // still pull the band.
    EXPECT_EQ(w->FDragIndex, -1);

    dragBandOnePastTheCorners(*w);

    // A band at -3.0 dB with the pointer on the -5 dB line goes to -6.0 dB.
    storeBand(kEff, 1, {90, 101, 25, 0});
    open(kEff);
    // The plot spans +18 to -18 dB from top to bottom, so the -5 dB line lies 23/36 of the height
    // below the top: 230 rows for a height of 360.
    const TRect area = w->fftDraw->PlotRect();
    const int H = w->fftDraw->GetPlotHeight();
    const int yAtMinus5 = area.Top + static_cast<int>(std::lround((18.0 + 5.0) / 36.0 * H));
    // The row nearest the line (no row lies on it exactly).
    ASSERT_NEAR(18.0 - 36.0 * (yAtMinus5 - area.Top) / H, -5.0, 0.07);
    // The band lands on -6.0 dB, not on the -5 dB under the pointer, so a row worked out from the
    // scale does not tell which gain a drag will store.
    drag(handleAt(*w, 1), {handleAt(*w, 1).X, yAtMinus5});
    EXPECT_EQ(w->edPeqGain->Text(), "-6.0");
    EXPECT_EQ(model().GetPeqBand(kEff, 1).Gain, 60);

    // Bands 2 and 4 on one spot: band 2 is dragged.
    storeBand(kEff, 1, {120, 150, 25, 0});
    storeBand(kEff, 3, {120, 150, 25, 0});
    rec.Clear();
    open(kEff);
    // The redraw the last drag left pending does not bring its band back
    // over the reloaded one.
    ASSERT_TRUE(curvesShown(w));
    // Where handles coincide, the lower band number is picked up: index 1 here, with index 3 under
    // the same pixel.
    const TPoint spot = handleAt(*w, 1);
    EXPECT_EQ(spot.X, handleAt(*w, 3).X);
    EXPECT_EQ(spot.Y, handleAt(*w, 3).Y);
    TestDriver::MouseDown(w->fftDraw, spot.X, spot.Y);
    EXPECT_EQ(w->FDragIndex, 1);
    // The press alone already selects the band, before any movement.
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 1);
    TestDriver::MouseMove(w->fftDraw, spot.X + 20, spot.Y);
    TestDriver::MouseUp(w->fftDraw, spot.X + 20, spot.Y);
    sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload()[1], 1);
    // The band underneath keeps index 150, so the drag did not take both along.
    EXPECT_EQ(model().GetPeqBand(kEff, 3).Freq, 150);

    // A right press does nothing.
    rec.Clear();
    open(kEff, 4);
    // Band 4 is selected and the right press falls on band 2's handle, so a press that was acted
    // on would show as a changed selection.
    const TPoint h = handleAt(*w, 2);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y, mbRight);
    EXPECT_EQ(w->FDragIndex, -1);
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 4);
    TestDriver::MouseMove(w->fftDraw, h.X + 20, h.Y - 20);
    TestDriver::MouseUp(w->fftDraw, h.X + 20, h.Y - 20, mbRight);
    EXPECT_TRUE(rec.NothingSent());
}

TEST_F(PeqBus, EffFieldsTypedAndCommittedWithEnter) {
    // Index 200 is 2.00K and 170 is 1.00K, thirty steps to the octave; 440 goes to step 134, which
    // reads 435.3. "1,5k" counts as 1k and "5-" as 5. A gain of 3.45 is cut to code 154, -20 is
    // held at -12.0 (code 0), and a lone "+" is 0 dB. Q 5 on a shelf is limited to 3.00 and sent
    // twice. "1Hz5" sends nothing and the old 203.1 comes back.
    const struct {
        // A pointer to member, so one loop can type into three different fields of whichever
        // window is open.
        TEdit* TPeqWindow::*field;
        int type;
        const char* typed;
        std::vector<Bytes> payloads;  // band 2, as sent
        const char* shown;
    } cases[] = {
        {&TPeqWindow::edPeqFrequency, 0, "2K", {{kEff, 1, 120, 0, 200, 0, 25, 0, 0}}, "2.00K"},
        {&TPeqWindow::edPeqFrequency, 0, "440", {{kEff, 1, 120, 0, 134, 0, 25, 0, 0}}, "435.3"},
        {&TPeqWindow::edPeqFrequency, 0, "1,5k", {{kEff, 1, 120, 0, 170, 0, 25, 0, 0}}, "1.00K"},
        {&TPeqWindow::edPeqGain, 0, "3.45", {{kEff, 1, 154, 0, 101, 0, 25, 0, 0}}, "+3.4"},
        {&TPeqWindow::edPeqGain, 0, "-20", {{kEff, 1, 0, 0, 101, 0, 25, 0, 0}}, "-12.0"},
        {&TPeqWindow::edPeqGain, 0, "+", {{kEff, 1, 120, 0, 101, 0, 25, 0, 0}}, "+0.0"},
        {&TPeqWindow::edPeqGain, 0, "5-", {{kEff, 1, 170, 0, 101, 0, 25, 0, 0}}, "+5.0"},
        {&TPeqWindow::edPeqQ, 1, "5", {{kEff, 1, 120, 0, 101, 0, 35, 1, 0}, {kEff, 1, 120, 0, 101, 0, 35, 1, 0}}, "3.00"},
        {&TPeqWindow::edPeqFrequency, 0, "1Hz5", {}, "203.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        storeBand(kEff, 1, {120, 101, 25, static_cast<PeqBandType>(c.type)});
        rec.Clear();
        open(kEff, 1);
        TEdit* field = w->*c.field;
        TestDriver::Focus(field);
        // Emptied first, so that the typed text replaces the shown value and is not added to it.
        field->SetText("");
        TestDriver::TypeText(field, c.typed);
        TestDriver::KeyDown(field, VK_RETURN);
        const auto sent = rec.Of(mcs_code::kPeq);
        // Asserted, because the loop below indexes payloads by the number of frames sent. An empty
        // list means the text was refused.
        ASSERT_EQ(sent.size(), c.payloads.size());
        for (size_t k = 0; k < sent.size(); ++k) EXPECT_EQ(sent[k].payload(), c.payloads[k]);
        EXPECT_EQ(field->Text(), c.shown);
        // After the commit the caret stands at the end of the rewritten text, not at the end of
        // what was typed.
        EXPECT_EQ(field->SelStart(), static_cast<int>(field->Text().size()));
        EXPECT_EQ(model().GetPeqBand(kAux, 1).Freq, 101);
        close(w);
    }
}

// Typing the gain must give byte for byte the frame that dragging the same band to +3 dB gives.
TEST_F(PeqBus, EffBandThreeTypedToPlusThreeReachesTheUnit) {
    auto& unit = connect();
    unit.ClearRequests();
    open(kEff, 2);
    typeAndEnter(w->edPeqGain, "3");
    const Bytes frame{0x10, 0x02, 0x00, 0x01, 0x0A, 0x33, 0x11, 0x02, 0x96, 0x00,
                      0x94, 0x00, 0x19, 0x00, 0x00, 0x10, 0x03, 0x31};
    ASSERT_EQ(rec.sent.size(), 1u);
    EXPECT_EQ(rec.sent[0].frame, frame);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return !FramesAtUnit(sim, mcs_code::kPeq).empty(); }, 10000));
    EXPECT_EQ(FramesAtUnit(sim, mcs_code::kPeq), std::vector<Bytes>{frame});
    LUnitControl atUnit;
    // The frame having arrived does not yet mean that the image shows it, so the image is polled
    // too.
    EXPECT_TRUE(TestDriver::WaitFor(
        [&] {
            atUnit.SetImageBytes(unit.CurrentImage());
            return atUnit.GetPeqBand(kEff, 2).Gain == 150 && atUnit.GetPeqBand(kAux, 2).Gain == 120;
        },
        10000));
    EXPECT_EQ(model().GetPeqBand(kAux, 2).Gain, 120);
}

// Clicking the handle selects the band and sends nothing, so the two frames come from the two
// keys. Right raises the frequency index from 148 to 149, and plus raises the Q code from 25 to
// 26, which reads 1.80.
TEST_F(PeqBus, FocusKeysStepFrequencyAndQ) {
    open(kEff, 2);
    ASSERT_TRUE(clickBandHandle(*w, 2));
    EXPECT_EQ(w->cbPeqBand->ItemIndex(), 2);
    TestDriver::KeyDown(w->edFocus, VK_RIGHT);
    TestDriver::KeyDown(w->edFocus, VK_ADD);
    const auto sent = rec.Of(mcs_code::kPeq);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].payload(), (Bytes{kEff, 2, 120, 0, 149, 0, 25, 0, 0}));
    // The second frame still carries 149, so the Q step builds on the frequency step before it.
    EXPECT_EQ(sent[1].payload(), (Bytes{kEff, 2, 120, 0, 149, 0, 26, 0, 0}));
    EXPECT_EQ(w->edPeqQ->Text(), "1.80");
}

// A model may hold codes outside what the controls can show. Showing them has to give finite
// curves, and must not write a corrected value back to the model or send one.
TEST_F(PeqBus, ValuesOffEveryRangeLeaveTheModelAlone) {
    for (int b = 0; b < 5; ++b) storeBand(kEff, b, {65535, 65535, 200, 9});
    const auto before = imageBytes();
    open(kEff);
    // Band 0 is already selected after opening, so it comes last and each choice is a real change.
    for (int band : {1, 2, 3, 4, 0}) ASSERT_TRUE(TestDriver::ChooseItem(w->cbPeqBand, band));
    TestDriver::Click(w->rbShowPhase);
    TestDriver::Click(w->rbShowGain);
    // The pointer over band 1's handle, or at the edge of the plot's area
    // nearest to it where its values put it off the area.
    const TPoint h = handleAt(*w, 0);
    const TRect area = w->fftDraw->PlotRect();
    // Right and Bottom lie just outside the area, so the last pixel that belongs to it is one
    // less.
    TestDriver::Hover(w->fftDraw, std::clamp(h.X, area.Left, area.Right - 1), std::clamp(h.Y, area.Top, area.Bottom - 1));
    ASSERT_TRUE(curvesShown(w));
    for (int slot : {0, 1, 2, 3, 4, 12})
        for (double v : w->FPlot->Section(slot).Curve) ASSERT_TRUE(std::isfinite(v)) << slot;
    EXPECT_TRUE(rec.NothingSent());
    // The image is compared after the hover and the redraw, so those are covered as well as the
    // selections.
    EXPECT_EQ(imageBytes(), before);
}

// Pictures: EFF with the banner, and in the phase view with every band's
// values beside its handle.
TEST_F(PeqBus, Screenshots) {
    // Gain, frequency index, Q and type of each band; band 3 is stored bypassed, so the pictures
    // also cover a bypassed band.
    const PeqBandParams bands[5] = {{160, 45, 25, 1}, {90, 100, 30, 0}, {150, 150, 40, 0},
                                    {75, 205, 20, 0}, {140, 262, 10, 2}};
    for (int b = 0; b < 5; ++b) storeBand(kEff, b, bands[b], b == 3);
    model().SetEqBypassMask(kEff, 1);
    open(kEff, 2);
    ASSERT_TRUE(curvesShown(w));
    EXPECT_TRUE(TestDriver::RenderToPng(w, apptest::outputPath("eq_eff_bypass.png")));
    TestDriver::Click(w->vrbEqBypass);
    TestDriver::Click(w->rbShowPhase);
    // This switch stays on after the window closes, so the second click below turns it off again
    // for later tests.
    TestDriver::Click(w->vrbEqShowAll);
    ASSERT_TRUE(curvesShown(w));
    EXPECT_TRUE(w->fftDraw->GetParameterDisplay());
    EXPECT_TRUE(TestDriver::RenderToPng(w, apptest::outputPath("eq_eff_phase_parameters.png")));
    TestDriver::Click(w->vrbEqShowAll);
    TestDriver::Click(w->rbShowGain);
}

} // namespace
