// Every processing window over a model of bytes nobody chose: random bytes
// from fixed seeds, all 0xFF and all 0x00, read from the simulated unit as a
// connect reads it. Each window is shown, reloaded and given one edit
// through real events; nothing may crash or hang, every frame that reaches
// the unit must be well formed, and the edit may change no byte outside the
// field it edits.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace apptest;
using Image = tiro::sim::Image;

LUnitControl& Model() { return *fmMain->FUnitControl; }

struct ModelCase {
    std::string name;
    std::function<Image()> make;
};
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

Image Filled(std::uint8_t b) {
    Image img;
    img.fill(b);
    return img;
}

Image Random(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Image img;
    for (auto& b : img) b = static_cast<std::uint8_t>(rng());
    return img;
}

// A byte range of the image an edit may write.
struct Span {
    std::size_t begin, size;
};

// One edit per kind of window, through real events. A window with no row is
// shown and reloaded only.
struct EditRow {
    std::string what;
    std::function<bool(TForm*)> matches;
    std::function<void(TForm*)> act;
    std::vector<Span> may;  // the bytes the edit may change
    // False where the model decides whether the edit takes (a plot's handle
    // that a random band may hide): then it may send nothing at all.
    bool mustSend = true;
};

// The bytes of one member in each record of an array of the image.
template <class Record, std::size_t N, class Field>
std::vector<Span> Each(Record (PresetImage::*records)[N], Field Record::*field) {
    static const PresetImage probe{};
    std::vector<Span> out;
    for (std::size_t k = 0; k < N; ++k) {
        const auto* base = reinterpret_cast<const std::uint8_t*>(&probe);
        const auto* at = reinterpret_cast<const std::uint8_t*>(&((probe.*records)[k].*field));
        out.push_back({static_cast<std::size_t>(at - base), sizeof(Field)});
    }
    return out;
}

template <class... V>
std::vector<Span> Join(V... parts) {
    std::vector<Span> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

template <class W>
std::function<bool(TForm*)> Is() {
    return [](TForm* w) { return dynamic_cast<W*>(w) != nullptr; };
}

// Selects the field's text, types over it and commits with Enter.
void TypeAndEnter(TEdit* field, const std::string& text) {
    TestDriver::Focus(field);
    TestDriver::KeyDown(field, 'A', ssCtrl);
    TestDriver::TypeText(field, text);
    TestDriver::KeyDown(field, VK_RETURN);
}

const std::vector<EditRow>& EditTable() {
    static const std::vector<EditRow> rows = {
        {"mute of the first strip", Is<TGainWindow>(),
         [](TForm* w) { TestDriver::Click(dynamic_cast<TGainWindow*>(w)->Strip(0).mute); },
         {{offsetof(PresetImage, Mute), sizeof(MuteMask)}}},
        {"12.5 ms typed on the first row", Is<TDelayWindow>(),
         [](TForm* w) { TypeAndEnter(dynamic_cast<TDelayWindow*>(w)->RowControls(0).ms, "12.5"); },
         Join(Each(&PresetImage::Outputs, &OutputRecord::Delay),
              Each(&PresetImage::DanteOutputs, &DanteOutputRecord::Delay))},
        {"the first route button of Out1", Is<TfmMatrix>(),
         [](TForm* w) { TestDriver::Click(dynamic_cast<TfmMatrix*>(w)->FRows[0][0].vr); },
         Join(Each(&PresetImage::Outputs, &OutputRecord::RouteLow),
              Each(&PresetImage::Outputs, &OutputRecord::RouteHigh))},
        // A step sends the record even at the holder's end.
        {"the attack stepped up by its arrow", Is<TfmGateIn>(),
         [](TForm* w) { TestDriver::ClickUpDown(dynamic_cast<TfmGateIn*>(w)->udGateAttack, +1); },
         Each(&PresetImage::Inputs, &InputRecord::Gate)},
        {"the ratio stepped up by its arrow", Is<TfmCompOut>(),
         [](TForm* w) { TestDriver::ClickUpDown(dynamic_cast<TfmCompOut*>(w)->udCompRatio, +1); },
         Join(Each(&PresetImage::Outputs, &OutputRecord::Comp), Each(&PresetImage::DanteOutputs, &DanteOutputRecord::Comp),
              std::vector<Span>{{offsetof(PresetImage, Aux) + offsetof(AuxRecord, Comp), sizeof(CompParams)}})},
        {"the first band's handle dragged on the plot", Is<TPeqWindow>(),
         [](TForm* w) {
             LMyFFTDrawPhase* plot = dynamic_cast<TPeqWindow*>(w)->fftDraw;
             const TRect area = plot->PlotRect();
             const TPoint at = plot->GetBlockPos(1);
             const int x = area.Left + at.X, y = area.Top + at.Y;
             TestDriver::MouseDown(plot, x, y);
             TestDriver::MouseMove(plot, x + 12, y + 15);
             TestDriver::MouseUp(plot, x + 12, y + 15);
         },
         Join(Each(&PresetImage::Inputs, &InputRecord::Bands), Each(&PresetImage::Outputs, &OutputRecord::Bands),
              std::vector<Span>{{offsetof(PresetImage, Aux) + offsetof(AuxRecord, Bands), sizeof(AuxRecord::Bands)},
                                {offsetof(PresetImage, Eff) + offsetof(EffRecord, Bands), sizeof(EffRecord::Bands)},
                                // a dragged band is no longer bypassed
                                {offsetof(PresetImage, BandBypass), sizeof(BandBypassMask)}}),
         false},
    };
    return rows;
}

// The processing windows the program created, in creation order.
std::vector<TModelWindow*> ProcessingWindows() {
    std::vector<TModelWindow*> out;
    for (const auto& c : Application->Components())
        if (auto* w = dynamic_cast<TModelWindow*>(c.get())) out.push_back(w);
    return out;
}

std::vector<std::uint8_t> ImageBytes() {
    const auto bytes = Model().GetImageBytes();
    return {bytes.begin(), bytes.end()};
}

// The read took the unit's bytes 2..2207 as they are, and filling the
// windows from them stored nothing back.
void ExpectModelHolds(const Image& image) {
    const auto model = Model().GetImageBytes();
    for (std::size_t i = 2; i < kPresetImageSize; ++i) EXPECT_EQ(image[i], model[i]) << "image byte " << i;
}

// Off-line again with the default model in every window.
void BackToDefaults(SimConnection& sim) {
    backOffline();
    sim.Stop();
    fmMain->SetLoading(1);
    Model().LoadDefaults();
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(&Model());
}

class RandomModelSweep : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override { useRealLink(); }
    void TearDown() override {
        for (TModelWindow* w : ProcessingWindows()) w->Hide();
        BackToDefaults(sim);
    }
    SimConnection sim;
};

TEST_P(RandomModelSweep, EveryWindowShowsReloadsAndTakesAnEdit) {
    const Image image = GetParam().make();
    auto& unit = sim.Start();
    unit.SetCurrentImage(image);
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete()) << "the read of the model did not end";
    ExpectModelHolds(image);

    const auto windows = ProcessingWindows();
    ASSERT_FALSE(windows.empty());
    int edited = 0;
    for (TModelWindow* w : windows) {
        SCOPED_TRACE(w->Name());
        TestDriver::ShowForm(w);
        fmMain->RefreshAllFromModel(&Model());
        TestDriver::Wait(20);
        ASSERT_TRUE(w->Visible());

        for (const EditRow& row : EditTable()) {
            if (!row.matches(w)) continue;
            SCOPED_TRACE(row.what);
            const auto before = ImageBytes();
            const std::size_t sentBefore = unit.Requests().size();
            row.act(w);
            const bool sent = TestDriver::WaitFor([&] { return unit.Requests().size() > sentBefore; }, row.mustSend ? 3000 : 300);
            if (row.mustSend) {
                ASSERT_TRUE(sent) << "the edit reached the unit with no frame";
            }
            TestDriver::Wait(50);
            const auto after = ImageBytes();
            for (std::size_t i = 0; i < after.size(); ++i) {
                bool mayChange = false;
                for (const Span& s : row.may) mayChange = mayChange || (i >= s.begin && i < s.begin + s.size);
                if (!mayChange) {
                    ASSERT_EQ(before[i], after[i]) << "image byte " << i << " changed";
                }
            }
            ++edited;
        }
        if (w == fmInGain) TestDriver::RenderToPng(w, outputPath("sweep-" + GetParam().name + "-input-gain.png"));
        w->Hide();
    }
    EXPECT_GT(edited, 0);

    for (const auto& r : unit.Requests()) {
        EXPECT_TRUE(r.checkOk && r.endOk) << "frame of code 0x" << std::hex << int(r.code) << " not well formed";
    }
}

// Closes whatever modal window an answer opened (progress, information,
// password), as a user giving up would, so that the storm never waits.
class ModalCloser {
public:
    ModalCloser() : FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [](TObject*) {
                           for (TForm* f : {static_cast<TForm*>(fmProcess), static_cast<TForm*>(fmInformation),
                                            static_cast<TForm*>(fmLockPassWord)})
                               if (f->Modal()) f->SetModalResult(mrCancel);
                       }});
    }
    ~ModalCloser() { FTimer->SetEnabled(false); }

private:
    TComponent FOwner;
    TTimer* FTimer;
};

// The main window's answer handling in each operation state and transfer,
// handed answers of the codes it knows with payloads of any length and
// bytes, and frames of any code: whatever it sends must be well formed,
// and once the operation is ended the next read of a unit works.
TEST(AnswerStorm, AnyAnswerInAnyStateLeavesTheNextReadWorking) {
    useRealLink();
    const std::uint8_t codes[] = {CM_MCS_ACK, CM_MCS_CONNECT, CM_MCS_READ_VERSION, CM_MCS_READ_PRESET_NO,
                                  mcs_code::kReadEeprom, CM_MCS_READ_PRESET_FLAGS, 0x24, CM_MCS_READ_PRESET_NAME,
                                  CM_MCS_READ_LOCK, 0x2D, CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL,
                                  CM_MCS_READ_IP, mcs_code::kDownload, CM_MCS_READ_PRESET_BLOCK};
    const int states[] = {TfmMain::ssIdle, TfmMain::ssRecall, TfmMain::ssStoreName, TfmMain::ssFactory,
                          TfmMain::ssUploadSelect, TfmMain::ssDownloadBlocks, TfmMain::ssReread,
                          TfmMain::ssUnlock, TfmMain::ssStoreDone, TfmMain::ssDownloadReset};
    const TfmMain::Transfer transfers[] = {TfmMain::Transfer::None, TfmMain::Transfer::Upload,
                                           TfmMain::Transfer::Download};
    // The unit's address answer re-aims the next connect, as it should; the
    // storm's addresses are not the simulated unit's.
    const std::uint32_t ip = fmMain->FUnitIp;
    const std::string address = fmMain->FUnitAddress;
    std::mt19937 rng(36);
    const auto byte = [&] { return static_cast<std::uint8_t>(rng()); };
    {
        LinkRecorder link;
        link.Attach();
        ModalCloser closer;
        for (int state : states)
            for (auto transfer : transfers) {
                SCOPED_TRACE("state " + std::to_string(state));
                for (int n = 0; n < 60; ++n) {
                    fmMain->FOperationState = state;
                    fmMain->FTransfer = transfer;
                    // A download's slot, also 0 and one past the twelfth,
                    // which name no record.
                    if (transfer == TfmMain::Transfer::Download) fmMain->FDownloadSlot = n % 14;
                    std::vector<std::uint8_t> payload(rng() % 64);
                    for (auto& b : payload) b = byte();
                    const std::uint8_t code = n % 8 == 7 ? byte() : codes[rng() % std::size(codes)];
                    auto answer = frame::BuildAnswer(n % 16 == 15 ? byte() : 1, code, payload);
                    // Now and then a frame whose end or length is wrong.
                    if (n % 10 == 9) answer[answer.size() - 2 - rng() % 3] ^= 0x5A;
                    fmMain->OnDeviceAnswer(answer);
                    TestDriver::Wait(1);
                }
                fmMain->EndOperation();
                TestDriver::Wait(10);
            }
        for (const auto& f : link.frames)
            EXPECT_EQ(frame::Check::Ok, frame::CheckReceived(f)) << "a request of " << f.size() << " bytes";
    }
    fmMain->EndOperation();
    fmMain->CloseLink();
    // A user's pause before the link button: the timers the last answers
    // started (a disconnect after a wrong version, the password prompt) run out.
    {
        ModalCloser closer;
        TestDriver::Wait(1500);
    }
    EXPECT_FALSE(fmMain->tmDisconnect->Enabled() || fmMain->tmUnlock->Enabled());
    fmMain->FUnitIp = ip;
    fmMain->FUnitAddress = address;
    fmNetworkSetup->ApplyUnitIp();

    SimConnection sim;
    auto& unit = sim.Start();
    const Image image = Random(36);
    unit.SetCurrentImage(image);
    sim.PressLinkButton();
    EXPECT_TRUE(SimConnection::WaitReadComplete()) << "the read after the storm did not end";
    ExpectModelHolds(image);
    BackToDefaults(sim);
}

INSTANTIATE_TEST_SUITE_P(Models, RandomModelSweep,
                         ::testing::Values(ModelCase{"seed1", [] { return Random(1); }},
                                           ModelCase{"seed2", [] { return Random(2); }},
                                           ModelCase{"seed1234", [] { return Random(1234); }},
                                           ModelCase{"seed20261212", [] { return Random(20261212); }},
                                           ModelCase{"allFF", [] { return Filled(0xFF); }},
                                           ModelCase{"all00", [] { return Filled(0x00); }}),
                         [](const auto& info) { return info.param.name; });

} // namespace
