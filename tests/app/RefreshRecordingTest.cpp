// What the editor sends and what its model holds over refreshes of the
// windows, against the simulated unit: a connect and a preset file opened
// while some windows are shown and the others hidden, edits in linked shown
// windows, and then every hidden window shown in turn (the gate and
// compressor windows store their channel again when they are activated
// flagged). The frames handed to the link and the model's bytes are written
// as lines and compared with a recording made before the refresh was made
// lazy, line for line.
//
// To record anew (only when a change of what goes to the unit is meant):
//   TIRO_RECORD_REFRESH=/path/to/file build/tests/app/refresh_recording_tests

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace apptest;
using Image = tiro::sim::Image;

std::string hex(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// A model of random bytes with link groups and feedback levels of its own:
// inputs 0-1 and 2-3-5 linked, outputs 1-2 and 3-4-5 linked, the others
// alone, and feedback levels that differ inside each group, so that filling
// a window stores into its neighbours.
Image groupedImage(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Image bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    PresetImage img;
    static_assert(sizeof(PresetImage) == tiro::sim::kImageSize);
    std::memcpy(&img, bytes.data(), sizeof img);
    const LinkMask inputs[8] = {0x0003, 0, 0x002C, 0, 0x0010, 0, 0x0040, 0x0080};
    const LinkMask outputs[8] = {0x0001, 0x0006, 0, 0x0038, 0, 0, 0x0040, 0x0080};
    for (int k = 0; k < 8; ++k) {
        img.Inputs[k].Link = inputs[k];
        img.Outputs[k].Link = outputs[k];
        img.Inputs[k].FbqLevel = static_cast<std::uint16_t>((k * 3 + seed) % 6);  // 5 is past the list
    }
    std::memcpy(bytes.data(), &img, sizeof img);
    return bytes;
}

// A preset file of an image: the signature, bytes 2..2191, CR LF.
std::vector<std::uint8_t> presetFile(const Image& image) {
    const std::string signature = "***TIRO47V010***";
    std::vector<std::uint8_t> file;
    file.reserve(signature.size() + 2192);
    for (char c : signature) file.push_back(static_cast<std::uint8_t>(c));
    file.insert(file.end(), image.begin() + 2, image.begin() + 2192);
    file.push_back('\r');
    file.push_back('\n');
    return file;
}

// The lines of a run: steps, the frames handed to the link (the level
// requests of the polling timer left out) and the model at checkpoints.
class Recording {
public:
    void Attach() {
        FHook.emplace(fmMain->FSendWatch, [this](const std::vector<std::uint8_t>& f, SendMode mode) {
            if (f.size() > 5 && (f[5] == CM_MCS_READ_IN_LEVEL || f[5] == CM_MCS_READ_OUT_LEVEL)) return;
            FLines.push_back(std::string("F ") + (mode == SendMode::Forced ? "F " : "R ") + hex(f.data(), f.size()));
            FLastCode = f.size() > 5 ? f[5] : 0;
        });
    }
    void Step(const std::string& name) { FLines.push_back("# " + name); }
    void Model() {
        const auto bytes = fmMain->FUnitControl->GetImageBytes();
        FLines.push_back("M " + hex(bytes.data(), bytes.size()));
    }
    std::uint8_t LastCode() const { return FLastCode; }
    const std::vector<std::string>& Lines() const { return FLines; }

private:
    std::vector<std::string> FLines;
    std::uint8_t FLastCode = 0;
    std::optional<apptest::ScopedHook<decltype(TfmMain::FSendWatch)>> FHook;
};

std::vector<TModelWindow*> processingWindows() {
    std::vector<TModelWindow*> out;
    for (const auto& c : Application->Components())
        if (auto* w = dynamic_cast<TModelWindow*>(c.get())) out.push_back(w);
    return out;
}

bool among(TModelWindow* w, const std::vector<TModelWindow*>& set) {
    return std::find(set.begin(), set.end(), w) != set.end();
}

// Typed into a field of `window` on screen: a window that is hidden is
// brought up first, as the user opens it, and takes its activation.
void typeAndEnter(TForm* window, TEdit* field, const std::string& text) {
    if (!window->Visible()) ShowWindow(window);
    TestDriver::Focus(field);
    TestDriver::KeyDown(field, 'A', ssCtrl);
    TestDriver::TypeText(field, text);
    TestDriver::KeyDown(field, VK_RETURN);
}

// Shows every window of `shown` and hides the others.
void showOnly(const std::vector<TModelWindow*>& shown) {
    for (TModelWindow* w : processingWindows())
        if (!among(w, shown)) w->Hide();
    for (TModelWindow* w : shown) ShowWindow(w);
}

// Each window that was hidden shown and activated in turn, then hidden
// again; then each shown one activated again.
void showEachHidden(Recording& rec, const std::vector<TModelWindow*>& shown) {
    for (TModelWindow* w : processingWindows()) {
        if (among(w, shown)) continue;
        rec.Step("show " + w->Name());
        ShowWindow(w);
        w->Hide();
    }
    for (TModelWindow* w : shown) {
        rec.Step("activate " + w->Name());
        ShowWindow(w);
    }
    rec.Model();
}

// Edits in shown windows whose channels are linked with hidden ones.
void editLinkedWindows(Recording& rec, int round) {
    rec.Step("compressor Out2 threshold typed");
    typeAndEnter(fmCompOut[1], fmCompOut[1]->edCompThreshold, round ? "-31.5" : "-10");
    rec.Step("compressor Out2 ratio stepped");
    TestDriver::ClickUpDown(fmCompOut[1]->udCompRatio, +1);
    rec.Step("gate In3 attack stepped");
    TestDriver::ClickUpDown(fmGateIn[2]->udGateAttack, +1);
    rec.Step("gate In3 feedback level chosen");
    TestDriver::ChooseItem(fmGateIn[2]->cbFbqLevel, round ? 1 : 3);
    rec.Step("equaliser In3 band gain typed");
    typeAndEnter(fmPeqIn[2], fmPeqIn[2]->edPeqGain, round ? "-4.5" : "3");
    rec.Step("equaliser Out4 band frequency typed");
    typeAndEnter(fmPeqOut[3], fmPeqOut[3]->edPeqFrequency, round ? "2500" : "120");
    rec.Step("input gain mute of In1");
    TestDriver::Click(fmInGain->Strip(0).mute);
    rec.Model();
}

class RefreshRecording : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        folder = fs::temp_directory_path() / ("tiro-refresh-recording-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        OnlineTest::TearDown();
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(RefreshRecording, RefreshesThenShowingEachHiddenWindowSendAndStoreAsRecorded) {
    Recording rec;
    rec.Attach();
    ShowMainWindow();

    // A connect while some windows are shown: the read ends in a refresh.
    const std::vector<TModelWindow*> firstShown = {fmPeqIn[2], fmPeqOut[3], fmPeqOutDante[1], fmCompOut[1],
                                                   fmGateIn[2], fmInGain, fmOutDelay, fmMatrix, fmAux, fmPeqAux};
    showOnly(firstShown);
    rec.Step("connect");
    auto& unit = sim.Start();
    unit.SetCurrentImage(groupedImage(7));
    sim.PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete()) << "the read did not end";
    ASSERT_TRUE(TestDriver::WaitFor([&] { return rec.LastCode() == CM_MCS_POLL; }, 10000));
    rec.Model();
    editLinkedWindows(rec, 0);
    showEachHidden(rec, firstShown);

    // A preset file opened while connected: every parameter goes to the
    // unit, then the windows are refreshed with another set shown.
    const std::vector<TModelWindow*> secondShown = {fmPeqIn[3], fmPeqIn[2], fmPeqOut[4], fmCompOut[1], fmCompOut[2],
                                                    fmGateIn[2], fmGateIn[5], fmOutGain, fmPeqOutDante[0], fmEff,
                                                    fmCompAux, fmInGain};
    showOnly(secondShown);
    const fs::path file = folder / "second.prs";
    {
        const auto bytes = presetFile(groupedImage(11));
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    rec.Step("open a preset file");
    DialogSeam::SetNextFileName(file.string());
    ASSERT_TRUE(ChooseMainMenu({"File", "Open"}));
    // The open ends with the poll after the next level answer.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fmMain->FFollowUp == 0 && rec.LastCode() == CM_MCS_POLL; }, 20000));
    rec.Model();
    editLinkedWindows(rec, 1);
    showEachHidden(rec, secondShown);
    for (TModelWindow* w : processingWindows()) w->Hide();

    std::ostringstream got;
    for (const auto& line : rec.Lines()) got << line << '\n';
    if (const char* out = std::getenv("TIRO_RECORD_REFRESH")) {
        std::ofstream(out) << got.str();
        GTEST_SKIP() << "recorded to " << out;
    }
    std::ifstream in(TIRO_REFRESH_RECORDING);
    ASSERT_TRUE(in) << "no recording at " << TIRO_REFRESH_RECORDING;
    std::vector<std::string> want;
    for (std::string line; std::getline(in, line);) want.push_back(line);
    const auto& lines = rec.Lines();
    std::string step = "start";
    for (std::size_t i = 0; i < std::max(want.size(), lines.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(end)";
        const std::string g = i < lines.size() ? lines[i] : "(end)";
        if (w.rfind("# ", 0) == 0) step = w.substr(2);
        ASSERT_EQ(g, w) << "line " << i + 1 << ", in step \"" << step << "\"";
    }
}

} // namespace
