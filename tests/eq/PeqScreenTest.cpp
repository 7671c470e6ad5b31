// The equaliser windows' response plot as the window shows it: the plot's
// pixels in the window's own image against the plot's own rendering, after
// opening, a drag, and every way a shown window is loaded again (a preset
// file, a read and a recall from the unit, a change in a linked window), and
// after closing and opening it again. The pictures go to the test output,
// each beside the plot's own rendering with the differing pixels marked.

#include "device/PresetFiles.h"
#include "platform/ui/Dialogs.h"
#include "tests/app/SimConnection.h"
#include "tests/eq/PeqTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace eqtest;
namespace fs = std::filesystem;

// A pixel of the total curve, plain or under the selected band's grey area
// and outline (up to 60 % grey over it); not a handle, the grid, the area
// over black or a text.
bool showsCurve(TColor px, TColor curve) {
    for (unsigned shift : {0u, 8u, 16u}) {
        const double p = (px >> shift) & 0xFF, c = (curve >> shift) & 0xFF, greyed = 0.4 * c + 0.6 * 128;
        if (p < std::min(c, greyed) - 12 || p > std::max(c, greyed) + 12) return false;
    }
    return true;
}

class PeqScreen : public PeqWindowTest {
protected:
    void SetUp() override {
        PeqWindowTest::SetUp();
        folder = fs::temp_directory_path() / ("tiro-peq-screen-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        PeqWindowTest::TearDown();
        fs::remove_all(folder);
    }

    // The window shows its plot as the plot renders itself: waits for the
    // curve timers and a paint, then counts the differing pixels (the
    // picture of both goes to the test output under `name`).
    static void expectShownAsRendered(TPeqWindow* win, const std::string& name) {
        ASSERT_TRUE(curvesShown(win));
        ASSERT_TRUE(TestDriver::WaitPainted(win->fftDraw));
        const int differing = TestDriver::PixelsUnlikeOwnRendering(win->fftDraw, apptest::outputPath(name + ".png"));
        std::printf("%s: %d differing pixels\n", name.c_str(), differing);
        EXPECT_EQ(differing, 0) << name;
    }

    // Plot columns where the window shows no pixel of the total curve;
    // columns under a handle or its caption, which hide the curve, are left out.
    static int columnsWithoutTheTotal(TPeqWindow* win) {
        LMyFFTDrawPhase* draw = win->fftDraw;
        TColor colour = clNone;
        EXPECT_TRUE(draw->GetPlotColor(colour, dsp::Plot::kTotalKey));
        const TRect area = draw->PlotRect();
        const int W = draw->GetPlotWidth(), H = draw->GetPlotHeight();
        int missing = 0;
        for (int x = 0; x < W; ++x) {
            bool underHandle = false;
            for (int slot : {0, 1, 2, 3, 4, dsp::Plot::kHighPassSlot, dsp::Plot::kLowPassSlot})
                underHandle = underHandle || (x >= draw->GetBlockPos(slot).X - 10 && x <= draw->GetBlockPos(slot).X + 16);
            if (underHandle) continue;
            bool seen = false;
            for (int y = 0; y < H && !seen; ++y)
                seen = showsCurve(TestDriver::ScreenPixel(draw, area.Left + x, area.Top + y), colour);
            missing += !seen;
        }
        return missing;
    }

    // The window shows its plot as rendered, with the total curve in every
    // column, and the total is flat or not.
    static void expectTotalShown(TPeqWindow* win, const std::string& name, bool flatTotal) {
        expectShownAsRendered(win, name);
        EXPECT_EQ(flat(total(win)), flatTotal) << name;
        EXPECT_EQ(columnsWithoutTheTotal(win), 0) << name;
    }

    static std::vector<double> total(TPeqWindow* win) {
        int n = 0;
        EXPECT_TRUE(win->fftDraw->GetPlotNumPoints(n, dsp::Plot::kTotalKey));
        std::vector<double> y(static_cast<size_t>(n));
        win->fftDraw->GetPlotY(y.data(), dsp::Plot::kTotalKey);
        return y;
    }
    static bool flat(const std::vector<double>& y) {
        return !y.empty() && std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0; });
    }

    // A preset file of the default preset with the given bands of In1.
    fs::path presetFile(const std::string& name, const std::vector<PeqBandParams>& in1Bands) {
        LUnitControl m;
        for (size_t b = 0; b < in1Bands.size(); ++b) m.SetPeqBand(0, static_cast<int>(b), in1Bands[b], 0);
        const auto bytes = files::PresetFileBytes(m.BuildPresetFile());
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static void openFile(const fs::path& path) {
        DialogSeam::SetNextFileName(path.string());
        ASSERT_TRUE(apptest::ChooseMainMenu({"File", "Open"}));
        ASSERT_EQ(fmMain->FLoading, 0);
    }

    fs::path folder;
};

const std::vector<PeqBandParams> kVariedBands = {
    {180, 100, 25, 0}, {60, 150, 40, 1}, {200, 230, 20, 2}, {90, 260, 30, 0}, {150, 280, 25, 0}};

TEST_F(PeqScreen, Out2ShowsItsWholeCurveAfterOpeningAndAfterADrag) {
    // Band 5 at +11 dB near 7 kHz: its peak lies right of the group box's width.
    storeBand(19, 4, {230, static_cast<FreqIndex>(fmMain->FreqToIndex(7000)), 25, 0});
    open(19);
    expectTotalShown(w, "peq-out2-opened", false);

    const TPoint h = handlePixel(w->fftDraw, 2);
    TestDriver::MouseDown(w->fftDraw, h.X, h.Y);
    TestDriver::MouseMove(w->fftDraw, h.X + 3, h.Y - 5);
    TestDriver::MouseMove(w->fftDraw, h.X + 6, h.Y - 9);
    TestDriver::MouseUp(w->fftDraw, h.X + 6, h.Y - 9);
    ASSERT_NE(model().GetPeqBand(19, 2).Gain, 120) << "the drag moved band 3";
    expectTotalShown(w, "peq-out2-dragged", false);
}

TEST_F(PeqScreen, In1FollowsPresetFilesOpenedWhileShownAndAfterReopening) {
    const fs::path varied = presetFile("varied.prs", kVariedBands);
    const fs::path plain = presetFile("default.prs", {});
    open(0);
    openFile(varied);
    expectTotalShown(w, "peq-in1-varied-file", false);

    openFile(plain);
    expectTotalShown(w, "peq-in1-default-file", true);

    TestDriver::CloseBox(w);
    ASSERT_FALSE(w->Visible());
    show(w);
    expectTotalShown(w, "peq-in1-reopened", true);
}

// A change in one window of a link group reloads the group's other window
// as it comes to the front.
TEST_F(PeqScreen, ALinkedWindowShownAgainFollowsTheGroup) {
    fmMain->SetLinkMask(19, 0x06);
    fmMain->SetLinkMask(20, 0);
    TPeqWindow* out3 = window(20);
    out3->LoadParams(fmMain->FUnitControl.get());
    show(out3);
    expectShownAsRendered(out3, "peq-out3-before-link-reload");
    open(19);
    typeAndEnter(w->edPeqGain, "9");
    ASSERT_EQ(out3->FNeedReload, 1);
    show(out3);
    ASSERT_EQ(out3->FNeedReload, 0);
    EXPECT_EQ(out3->edPeqGain->Text(), "+9.0");
    expectTotalShown(out3, "peq-out3-link-reload", false);
}

// On line: the read at connecting and a recall of F00 load the shown windows.
TEST_F(PeqScreen, ShownWindowsFollowAReadAndARecallFromTheUnit) {
    // The read goes through the editor's own link.
    rec.Detach();
    apptest::ShowMainWindow();
    TPeqWindow* in1 = window(0);
    TPeqWindow* out2 = window(19);
    for (TPeqWindow* win : {in1, out2}) {
        win->LoadParams(fmMain->FUnitControl.get());
        show(win);
    }
    LUnitControl varied;
    for (int b = 0; b < 5; ++b) {
        varied.SetPeqBand(0, b, kVariedBands[static_cast<size_t>(b)], 0);
        varied.SetPeqBand(19, b, kVariedBands[static_cast<size_t>(4 - b)], 0);
    }
    tiro::sim::Image image{};
    const auto bytes = varied.GetImageBytes();
    std::copy(bytes.begin(), bytes.end(), image.begin());

    sim.Start().SetCurrentImage(image);
    sim.PressLinkButton();
    ASSERT_TRUE(apptest::SimConnection::WaitReadComplete());
    expectTotalShown(in1, "peq-in1-read", false);
    expectTotalShown(out2, "peq-out2-read", false);

    apptest::WhenModal name(fmStoreName, [] { TestDriver::Click(fmStoreName->btnOK); });
    apptest::WhenModal list(fmRecallPreset, [] {
        const TPoint p = fmRecallPreset->vledPresetName->GridRowCentre(1);
        TestDriver::ClickAt(fmRecallPreset->vledPresetName, p.X, p.Y);
    });
    TestDriver::Click(fmMain->bRecall);
    ASSERT_TRUE(name.Done());
    ASSERT_TRUE(TestDriver::WaitFor([] { return model().GetPeqBand(0, 0).Gain == 120; }, 20000));
    ASSERT_TRUE(apptest::SimConnection::WaitReadComplete());
    expectTotalShown(in1, "peq-in1-recalled", true);
    expectTotalShown(out2, "peq-out2-recalled", true);
}

} // namespace
