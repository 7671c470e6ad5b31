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
#include <cstring>
#include <functional>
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
};

const std::vector<EditRow>& EditTable() {
    static const std::vector<EditRow> rows = {
        {"mute of the first strip",
         [](TForm* w) { return dynamic_cast<TGainWindow*>(w) != nullptr; },
         [](TForm* w) { TestDriver::Click(dynamic_cast<TGainWindow*>(w)->Strip(0).mute); },
         {{offsetof(PresetImage, Mute), sizeof(MuteMask)}}},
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

class RandomModelSweep : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override { useRealLink(); }
    void TearDown() override {
        for (TModelWindow* w : ProcessingWindows()) w->Hide();
        backOffline();
        sim.Stop();
        fmMain->SetLoading(1);
        Model().LoadDefaults();
        fmMain->SetLoading(0);
        fmMain->RefreshAllFromModel(&Model());
    }
    SimConnection sim;
};

TEST_P(RandomModelSweep, EveryWindowShowsReloadsAndTakesAnEdit) {
    const Image image = GetParam().make();
    auto& unit = sim.Start();
    unit.SetCurrentImage(image);
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete()) << "the read of the model did not end";
    // The read took the unit's bytes 2..2207 as they are.
    EXPECT_EQ(0, std::memcmp(Model().GetImageBytes().data() + 2, image.data() + 2, kPresetImageSize - 2));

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
            ASSERT_TRUE(TestDriver::WaitFor([&] { return unit.Requests().size() > sentBefore; }, 3000))
                << "the edit reached the unit with no frame";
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

INSTANTIATE_TEST_SUITE_P(Models, RandomModelSweep,
                         ::testing::Values(ModelCase{"seed1", [] { return Random(1); }},
                                           ModelCase{"seed2", [] { return Random(2); }},
                                           ModelCase{"seed1234", [] { return Random(1234); }},
                                           ModelCase{"seed20261212", [] { return Random(20261212); }},
                                           ModelCase{"allFF", [] { return Filled(0xFF); }},
                                           ModelCase{"all00", [] { return Filled(0x00); }}),
                         [](const auto& info) { return info.param.name; });

} // namespace
