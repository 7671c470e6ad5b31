// Storing and recalling presets through the real lists and name dialog, and
// the preset files of the File menu, against the simulated unit over TCP at
// the unit's default address (loopback in the test's own namespace).

#include "app/Globals.h"
#include "device/AnsiText.h"
#include "device/DefaultImage.h"
#include "device/McsCommands.h"
#include "device/PresetFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/UnitFiles.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using tiro::sim::Failure;
using tiro::sim::FailureRule;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr const char* kUnitAddress = "192.168.1.101";

// The link's answer time-outs shortened, so that a loss is found soon.
void tenthOfTheTimeout(unsigned ms) {
    if (fmMain->FNetProc) fmMain->FNetProc->SetTimeout(static_cast<int>(std::max(1u, ms / 10)));
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes imageBytes() {
    auto image = fmMain->FUnitControl->GetImageBytes();
    return Bytes(image.begin(), image.end());
}

// Image bytes 2..2191: what a preset file carries.
Bytes presetPart(std::span<const uint8_t> image) { return Bytes(image.begin() + 2, image.begin() + 2192); }

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A preset that differs from the default one in fields of every part of the
// file, each within what the unit stores.
Bytes stagePresetFile() {
    LUnitControl model;
    const auto name = ansi::FromUtf8Padded("Stage Left", kPresetNameSize, ' ');
    std::array<uint8_t, kPresetNameSize> fixed{};
    std::copy(name.begin(), name.end(), fixed.begin());
    model.SetPresetName(fixed);
    model.SetChannelNameText(0, "Kick");
    model.SetGain(3, 200);
    model.SetMute(20, 1);
    model.SetDelay(19, 480);
    model.SetMixGain(18, 4, 90);
    model.SetMatrix(18, 0x10011);
    return files::PresetFileBytes(model.BuildPresetFile());
}

tiro::sim::Image patterned(int step, int factor) {
    tiro::sim::Image image{};
    auto defaults = DefaultPresetImageBytes();
    std::copy(defaults.begin(), defaults.end(), image.begin());
    for (size_t i = 40; i < image.size(); i += static_cast<size_t>(step)) image[i] = static_cast<uint8_t>(i * factor);
    return image;
}

class PresetFixture : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        folder = fs::temp_directory_path() / ("tiro-preset-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        EditorTest::TearDown();
        if (server) server->Stop();
        fs::remove_all(folder);
    }

    tiro::sim::SimUnit& Connect(const tiro::sim::Image* current = nullptr,
                                const std::function<void(tiro::sim::SimUnit&)>& prepare = {}) {
        unit = std::make_unique<tiro::sim::SimUnit>();
        if (current) unit->SetCurrentImage(*current);
        if (prepare) prepare(*unit);
        server = std::make_unique<tiro::sim::SimTcpServer>(*unit);
        std::string error;
        EXPECT_TRUE(server->Start(kUnitAddress, 9761, &error)) << error;
        PressLinkButton();
        EXPECT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
                                                    fmMain->tmInLevelDet->Enabled(); },
                                        10000));
        // The poll that ends the read may still be on its way.
        EXPECT_TRUE(TestDriver::WaitFor([&] { return !Requests().empty() && Requests().back().code == CM_MCS_POLL; }, 10000));
        return *unit;
    }

    // Requests but the level polling, in arrival order.
    std::vector<tiro::sim::RecordedRequest> Requests() const {
        std::vector<tiro::sim::RecordedRequest> out;
        for (const auto& r : unit->Requests())
            if (r.code != CM_MCS_READ_IN_LEVEL && r.code != CM_MCS_READ_OUT_LEVEL) out.push_back(r);
        return out;
    }

    static void ChooseRow(TfmPresetList* list, int gridRow) {
        const TPoint p = list->vledPresetName->GridRowCentre(gridRow);
        TestDriver::ClickAt(list->vledPresetName, p.X, p.Y);
    }

    fs::path folder;
    std::unique_ptr<tiro::sim::SimUnit> unit;
    std::unique_ptr<tiro::sim::SimTcpServer> server;
};

// ---- store and recall

TEST_F(PresetFixture, StoreToU05SendsThePaddedNameThenTheStoreAndShowsU05) {
    auto& sim = Connect();
    sim.ClearRequests();
    std::string title;
    bool editable = false;
    WhenModal name(fmStoreName, [&] {
        title = fmStoreName->lTitle->Caption();
        editable = fmStoreName->edName->Enabled();
        TestDriver::TypeText(fmStoreName->edName, "Kick");
        TestDriver::RenderToPng(fmStoreName, outputPath("preset-name-store.png"));
        TestDriver::KeyDown(fmStoreName->edName, VK_RETURN);
    });
    WhenModal list(fmStorePreset, [&] {
        TestDriver::RenderToPng(fmStorePreset, outputPath("preset-store-list.png"));
        ChooseRow(fmStorePreset, 5);
    });
    TestDriver::Click(fmMain->bStore);
    ASSERT_TRUE(list.Done());
    ASSERT_TRUE(name.Done());
    EXPECT_EQ(title, "U05 : ");
    EXPECT_TRUE(editable);
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(fmStorePreset->Visible());

    ASSERT_TRUE(TestDriver::WaitFor([&] { return Requests().size() >= 3; }, 10000));
    const auto requests = Requests();
    EXPECT_EQ(requests[0].code, 0x26);
    EXPECT_EQ(requests[0].payload, text("Kick          "));
    EXPECT_EQ(requests[1].code, CM_MCS_STORE_PRESET);
    EXPECT_EQ(requests[1].payload, Bytes{5});
    EXPECT_EQ(requests[2].code, CM_MCS_POLL);

    EXPECT_EQ(fmMain->lbPstNum->Caption(), "U05");
    EXPECT_EQ(fmMain->lbPstName->Caption(), "Kick          ");
    EXPECT_EQ(fmMain->FCurrentPreset, 5);
    EXPECT_TRUE(fmMain->FUnitControl->IsPresetUsed(4));
    EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
    EXPECT_EQ(fmProcess->ProgressBar->Position(), 2);
    EXPECT_TRUE(fmMain->tmInLevelDet->Enabled());
    EXPECT_TRUE(sim.PresetInUse(5));
    EXPECT_EQ(sim.PresetName(5), text("Kick          "));
    // Both lists carry the new name: store row 4 and recall row 5.
    EXPECT_EQ(fmStorePreset->PresetName(4), "Kick          ");
    EXPECT_EQ(fmRecallPreset->PresetName(5), "Kick          ");
}

TEST_F(PresetFixture, RecallOfF00ReadsTheFactoryPresetIntoTheModel) {
    const auto current = patterned(37, 7);
    auto& sim = Connect(&current);
    const auto factory = patterned(29, 11);
    sim.SetFactoryImage(factory);
    sim.ClearRequests();
    std::string title, shown;
    bool editable = true;
    WhenModal name(fmStoreName, [&] {
        title = fmStoreName->lTitle->Caption();
        shown = fmStoreName->edName->Text();
        editable = fmStoreName->edName->Enabled();
        TestDriver::RenderToPng(fmStoreName, outputPath("preset-name-recall.png"));
        TestDriver::Click(fmStoreName->btnOK);
    });
    WhenModal list(fmRecallPreset, [&] {
        TestDriver::RenderToPng(fmRecallPreset, outputPath("preset-recall-list.png"));
        ChooseRow(fmRecallPreset, 1);
    });
    TestDriver::Click(fmMain->bRecall);
    ASSERT_TRUE(name.Done());
    EXPECT_EQ(title, "F00 : ");
    EXPECT_EQ(shown, "Default Preset");
    EXPECT_FALSE(editable);

    ASSERT_TRUE(TestDriver::WaitFor([&] { return Requests().size() >= 47; }, 10000));
    auto requests = Requests();
    // A keep-alive the link sent while a loaded machine held the level
    // polling back for a while is no part of the recall.
    while (!requests.empty() && requests.front().code == CM_MCS_POLL) requests.erase(requests.begin());
    ASSERT_GE(requests.size(), 47u);
    EXPECT_EQ(requests[0].code, CM_MCS_RECALL_PRESET);
    EXPECT_EQ(requests[0].payload, Bytes{0});
    for (int n = 0; n < 45; ++n) {
        EXPECT_EQ(requests[1 + n].code, CM_MCS_READ_BLOCK) << n;
        EXPECT_EQ(requests[1 + n].payload, Bytes{static_cast<uint8_t>(n)});
    }
    EXPECT_EQ(requests[46].code, CM_MCS_POLL);

    const Bytes model = imageBytes();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), factory.begin() + 2));
    EXPECT_EQ(fmMain->lbPstNum->Caption(), "F00   :");
    EXPECT_EQ(fmMain->FCurrentPreset, 0);
    EXPECT_EQ(fmProcess->ProgressBar->Position(), 45);
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_TRUE(fmMain->tmInLevelDet->Enabled());
}

// The unit drops the connection part-way through an operation; the link
// reports the missing answers and the connect window comes back. After
// "Demo" nothing of the operation may be left: no progress window in the
// way, and no state that a later acknowledge would still act on.
TEST_F(PresetFixture, LinkLostMidOperationEndsItAndLeavesTheEditorUsable) {
    struct Case {
        const char* what;
        std::optional<uint8_t> dropOn;  // the request on which the unit drops the connection
        uint64_t answeredFirst;         // requests the unit still answers before
        const char* screenshot;
    };
    const Case cases[] = {
        {"recall", CM_MCS_READ_BLOCK, 10, "link-lost-during-recall.png"},
        {"store", CM_MCS_STORE_PRESET, 0, "link-lost-during-store.png"},
        {"preset file", std::nullopt, 100, "link-lost-during-preset-file.png"},
        {"unit upload", CM_MCS_READ_PRESET_BLOCK, 10, nullptr},
        {"unit download", 0x25, 10, "link-lost-during-download.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const fs::path path = folder / "stage.prs";
        writeFile(path, stagePresetFile());
        const fs::path unitPath = folder / "rack.unt";
        writeFile(unitPath, unitFile({{1, 0xFF}, {4, 0xFF}}));
        auto& sim = Connect(nullptr, [](tiro::sim::SimUnit& u) { u.StoreImageAsPreset(2, patterned(31, 3)); });
        std::optional<apptest::ScopedHook<decltype(TfmMain::FLinkTimeout)>> shorter;
        shorter.emplace(fmMain->FLinkTimeout, tenthOfTheTimeout);
        fmMain->SetLinkTimeout(2000);
        sim.AddFailure(FailureRule::On(Failure::Disconnect, c.dropOn).After(sim.Requests().size() + c.answeredFirst));

        LinkLossWatch watch(c.screenshot ? c.screenshot : "");
        const std::string what = c.what;
        if (what == "recall") {
            fmMain->RecallPreset(3);
        } else if (what == "store") {
            fmMain->StorePreset(4, std::array<uint8_t, kPresetNameSize>{'K', 'i', 'c', 'k', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
        } else if (what == "unit upload") {
            EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Upload"}));
        } else if (what == "unit download") {
            DialogSeam::SetNextFileName(unitPath.string());
            EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Download"}));
        } else {
            DialogSeam::SetNextFileName(path.string());
            EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Open"}));
        }
        // The download runs without a modal window, and the open of a file
        // may end before the unit drops the link: wait for the loss itself,
        // which a loaded machine brings late (each answer waits for this
        // thread before the next request goes).
        EXPECT_TRUE(TestDriver::WaitFor(
            [&] { return (watch.connectWindowBack && !fmNetwork->Visible()) || watch.rescued; }, 120000));
        shorter.reset();

        EXPECT_FALSE(watch.rescued) << "the progress window stayed open";
        EXPECT_TRUE(watch.connectWindowBack);
        EXPECT_EQ(watch.scanText, "Link Broken");
        EXPECT_FALSE(watch.progressShownWithIt) << "the progress window stayed on screen with the connect window";
        EXPECT_FALSE(fmProcess->Visible());
        EXPECT_FALSE(TestDriver::ModalFormShowing());
        EXPECT_FALSE(fmMain->AnyLinkOpen());
        EXPECT_FALSE(fmMain->IsConnected());
        EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
        EXPECT_TRUE(fmMain->rzbMenuLink->Enabled());
        EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
        EXPECT_EQ(fmMain->FFollowUp, 0);
        EXPECT_FALSE(fmMain->OperationRuns());
        EXPECT_FALSE(fmMain->tmProcessShow->Enabled());
        EXPECT_TRUE(fmMain->Enabled()) << "the main window stayed disabled";
        EXPECT_FALSE(fmMain->tmUpload->Enabled()) << "a part-read unit was about to be saved";

        // Nothing of the operation is left to continue: an acknowledge, a
        // level answer or a transfer answer (as from the next unit
        // connected) sends nothing.
        {
            LinkRecorder link;
            link.Attach();
            fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_ACK, {}));
            fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_ACK, {}));
            fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_READ_IN_LEVEL, std::vector<uint8_t>(40, 0)));
            fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, 0x19, std::vector<uint8_t>(19, 0)));
            fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_READ_PRESET_BLOCK, Bytes{3}));
            fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, 0x25, Bytes{3}));
            EXPECT_TRUE(link.frames.empty());
        }
        TearDown();
    }
}

// A store started while the acknowledge of an earlier request (the poll that
// ends the read) is still on its way: that acknowledge is not the name's,
// and the store ends only on the unit's acknowledge of the store itself.
// Here the unit never gives it: the store must not pass for done.
TEST_F(PresetFixture, AStoreWaitsForItsOwnAcknowledgeNotAnEarlierRequests) {
    auto& sim = Connect(nullptr, [](tiro::sim::SimUnit& u) {
        auto late = FailureRule::On(Failure::Delay, CM_MCS_POLL).Times(1);
        late.delay = std::chrono::milliseconds(600);
        u.AddFailure(late);
        u.AddFailure(FailureRule::On(Failure::Silence, CM_MCS_STORE_PRESET));
    });
    // The missing answer is found within a second; the poll's late answer
    // comes sooner, so the poll is not sent again.
    std::optional<apptest::ScopedHook<decltype(TfmMain::FLinkTimeout)>> shorter;
    shorter.emplace(fmMain->FLinkTimeout, tenthOfTheTimeout);
    LinkLossWatch watch;
    fmMain->StorePreset(4, std::array<uint8_t, kPresetNameSize>{'K', 'i', 'c', 'k', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    shorter.reset();
    EXPECT_TRUE(watch.connectWindowBack) << "the store ended before the unit acknowledged it";
    EXPECT_FALSE(watch.rescued);
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
    // The store went to the unit after the name, once.
    std::vector<uint8_t> codes;
    for (const auto& r : sim.Requests())
        if (r.code == mcs_code::kPresetName || r.code == CM_MCS_STORE_PRESET) codes.push_back(r.code);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0], mcs_code::kPresetName);
    EXPECT_EQ(codes[1], CM_MCS_STORE_PRESET);
}

TEST_F(PresetFixture, OffLineTheListsTakeTheNameButNothingIsStored) {
    apptest::LinkRecorder link;
    link.Attach();
    const int presetBefore = fmMain->FCurrentPreset;
    const std::string labelBefore = fmMain->lbPstNum->Caption();
    bool listOpenAfterCancel = false;
    std::unique_ptr<WhenModal> confirm;
    // First the name dialog is cancelled, which leaves the list open; then
    // an empty name is confirmed on U12.
    WhenModal cancel(fmStoreName, [&] { TestDriver::Click(fmStoreName->bnCancel); });
    WhenModal list(fmStorePreset, [&] {
        ChooseRow(fmStorePreset, 12);
        listOpenAfterCancel = fmStorePreset->Modal() && fmStorePreset->Visible();
        confirm = std::make_unique<WhenModal>(fmStoreName, [&] {
            fmStoreName->edName->SetText("");
            TestDriver::Click(fmStoreName->btnOK);
        });
        ChooseRow(fmStorePreset, 12);
    });
    TestDriver::Click(fmMain->bStore);
    EXPECT_TRUE(cancel.Done());
    ASSERT_TRUE(confirm && confirm->Done());
    EXPECT_TRUE(listOpenAfterCancel);
    EXPECT_FALSE(fmStorePreset->Visible());
    EXPECT_TRUE(link.frames.empty());
    EXPECT_EQ(fmMain->FCurrentPreset, presetBefore);
    EXPECT_EQ(fmMain->lbPstNum->Caption(), labelBefore);
    EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
    // An empty name is fourteen blanks.
    EXPECT_EQ(fmStorePreset->PresetName(11), std::string(14, ' '));
    EXPECT_EQ(fmRecallPreset->PresetName(12), std::string(14, ' '));
    EXPECT_EQ(fmRecallPreset->PresetName(0), "Default Preset");
    EXPECT_EQ(fmRecallPreset->vledPresetName->Strings().size(), 351u);
    EXPECT_EQ(fmStorePreset->vledPresetName->Strings().size(), 324u);
    fmStorePreset->SetPresetRow(11, "Default Preset");
    fmRecallPreset->SetPresetRow(12, "Default Preset");
}

// ---- preset files

TEST_F(PresetFixture, OpeningAFileWhileConnectedSendsEveryParameterInTheUnitsOrder) {
    auto& sim = Connect();
    const Bytes file = stagePresetFile();
    const fs::path path = folder / "stage.prs";
    writeFile(path, file);
    sim.ClearRequests();
    DialogSeam::SetNextFileName(path.string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Open"}));
    // The open ends with the next level answer.
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_EQ(fmMain->FFollowUp, 0);
    EXPECT_TRUE(fmMain->tmInLevelDet->Enabled());
    EXPECT_EQ(fmMain->lbPstName->Caption(), "Stage Left    ");

    ASSERT_TRUE(TestDriver::WaitFor([&] { return Requests().size() >= 671; }, 20000)) << Requests().size();
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 671u);
    EXPECT_EQ(requests.front().code, CM_MCS_PRESET_LOAD);
    EXPECT_EQ(requests.front().payload, Bytes{1});
    EXPECT_EQ(requests[1].code, 0x26);
    EXPECT_EQ(requests[1].payload, text("Stage Left    "));
    EXPECT_EQ(requests[2].code, 0x3D);
    EXPECT_EQ(requests[669].code, 0x5B);
    EXPECT_EQ(requests[669].payload.at(0), 1);
    EXPECT_EQ(requests[670].code, CM_MCS_POLL);

    // How many commands of each kind one preset takes.
    const std::map<uint8_t, int> expected = {
        {0x68, 1},  {0x26, 1},  {0x3D, 34}, {0x56, 8},  {0x55, 8},   {0x61, 8},  {0x3E, 8},
        {0x32, 24}, {0x31, 24}, {0x34, 34}, {0x36, 32}, {0x3B, 16},  {0x3A, 18}, {0x57, 1},
        {0x5A, 1},  {0x64, 2},  {0x30, 17}, {0x63, 1},  {0x62, 1},   {0x60, 1},  {0x65, 288},
        {0x38, 16}, {0x35, 34}, {0x33, 90}, {0x5B, 2},
    };
    std::map<uint8_t, int> counted;
    for (size_t i = 0; i < 670; ++i) ++counted[requests[i].code];
    EXPECT_EQ(counted, expected);

    // The unit and the model both hold the file's preset.
    const Bytes body(file.begin() + 16, file.begin() + 2206);
    const auto unitImage = sim.CurrentImage();
    EXPECT_EQ(presetPart(unitImage), body);
    EXPECT_EQ(presetPart(imageBytes()), body);
}

TEST_F(PresetFixture, OpeningAFileOffLineLoadsAndShowsItAndSendsNothing) {
    apptest::LinkRecorder link;
    link.Attach();
    const Bytes file = stagePresetFile();
    const fs::path path = folder / "stage.prs";
    writeFile(path, file);
    // The main window's first show loads every window too: it comes first.
    apptest::ShowMainWindow();
    const int loadsBefore = fmPeqIn[0]->LoadCount();
    DialogSeam::SetNextFileName(path.string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Open"}));
    EXPECT_TRUE(link.frames.empty());
    EXPECT_FALSE(TestDriver::ModalFormShowing());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_EQ(presetPart(imageBytes()), Bytes(file.begin() + 16, file.begin() + 2206));
    EXPECT_EQ(fmPeqIn[0]->LoadCount(), loadsBefore + 1);
    EXPECT_EQ(fmMain->lbPstName->Caption(), "Stage Left    ");
    EXPECT_EQ(fmMain->FLoading, 0);
}

TEST_F(PresetFixture, RefusedFilesShowOpenFileErrorAndChangeNothing) {
    apptest::LinkRecorder link;
    link.Attach();
    const Bytes good = stagePresetFile();
    Bytes shorter(good.begin(), good.end() - 1);
    Bytes longer = good;
    longer.push_back(0);
    Bytes lowerCase = good;
    lowerCase[5] = 'i';  // "***TiRO47..."
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {{"2207 bytes", shorter}, {"2209 bytes", longer}, {"signature case", lowerCase}, {"missing", {}}};
    const Bytes before = imageBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder / (std::string(c.what) + ".prs");
        if (!c.bytes.empty()) writeFile(path, c.bytes);
        std::string shown;
        WhenModal message(fmInformation, [&] {
            shown = fmInformation->lbMessage->Caption();
            TestDriver::Click(fmInformation->btnOK);
        });
        DialogSeam::SetNextFileName(path.string());
        EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Open"}));
        EXPECT_TRUE(message.Done());
        EXPECT_EQ(shown, "Open File Error !!");
        EXPECT_EQ(imageBytes(), before);
    }
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(PresetFixture, SaveThenOpenRoundTripsByteForByte) {
    fmMain->SetLoading(1);
    fmMain->FUnitControl->SetGain(5, 123);
    fmMain->FUnitControl->SetChannelNameText(26, "Delay1");
    fmMain->FUnitControl->SetDelay(26, 1000);
    fmMain->FUnitControl->SetMute(16, 1);
    fmMain->SetLoading(0);
    const Bytes saved = imageBytes();

    // Upper-case PRS after a dot is the extension; the file ends in ".prs".
    DialogSeam::SetNextFileName((folder / "round.PRS").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Save"}));
    const Bytes first = readFile(folder / "round.prs");
    ASSERT_EQ(first.size(), 2208u);
    Bytes expected = text("***TIRO47V010***");
    const Bytes part = presetPart(saved);
    expected.insert(expected.end(), part.begin(), part.end());
    expected.push_back(0x0D);
    expected.push_back(0x0A);
    EXPECT_EQ(first, expected);
    EXPECT_FALSE(fs::exists(folder / "round.PRS"));
    EXPECT_EQ(fs::current_path(), fs::canonical("/proc/self/exe").parent_path());

    fmMain->SetLoading(1);
    fmMain->FUnitControl->LoadDefaults();
    fmMain->SetLoading(0);
    DialogSeam::SetNextFileName((folder / "round.prs").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Open"}));
    EXPECT_EQ(presetPart(imageBytes()), presetPart(saved));

    DialogSeam::SetNextFileName((folder / "again").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Save"}));
    EXPECT_EQ(readFile(folder / "again.prs"), first);
}

TEST_F(PresetFixture, ASaveThatCannotBeWrittenSaysSoAndACancelWritesNothing) {
    const auto shownBefore = DialogSeam::History().size();
    DialogSeam::SetNextFileName((folder / "no-such-folder" / "x.prs").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Save"}));
    const auto& history = DialogSeam::History();
    ASSERT_EQ(history.size(), shownBefore + 2);  // the file dialog, then the message
    EXPECT_EQ(history.back().kind, "message");
    EXPECT_NE(history.back().text.find("could not be saved"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));

    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Save"}));  // no name queued: the dialog is cancelled
    EXPECT_EQ(DialogSeam::History().back().kind, "file");
    EXPECT_TRUE(fs::is_empty(folder));
}

// ---- unit files

TEST_F(PresetFixture, UploadReadsEachPresetInUseAndSavesThemAsAUnitFile) {
    const auto three = patterned(31, 3);
    const auto seven = patterned(23, 5);
    auto& sim = Connect(nullptr, [&](tiro::sim::SimUnit& u) {
        u.StoreImageAsPreset(3, three);
        u.StoreImageAsPreset(7, seven);
    });
    sim.ClearRequests();
    const size_t dialogsBefore = DialogSeam::History().size();
    DialogSeam::SetNextFileName((folder / "rack").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Upload"}));  // returns when the progress window closes
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_EQ(fmProcess->ProgressBar->Max(), 2);
    EXPECT_EQ(fmProcess->ProgressBar->Position(), 1);
    EXPECT_EQ(fmProcess->StatusBar->SimpleText(), "Upload preset now , please wait...");
    // The file is asked for a moment after the read.
    EXPECT_EQ(DialogSeam::History().size(), dialogsBefore);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return fs::exists(folder / "rack.unt"); }, 10000));
    EXPECT_TRUE(TestDriver::WaitFor([] { return fmMain->tmInLevelDet->Enabled(); }, 10000));

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 94u);
    EXPECT_EQ(requests[0].code, 0x19);
    EXPECT_EQ(requests[0].payload, (Bytes{0, 0, 19}));
    for (int p = 0; p < 2; ++p) {
        const size_t first = 1 + static_cast<size_t>(p) * 46;
        EXPECT_EQ(requests[first].code, CM_MCS_SELECT_PRESET);
        EXPECT_EQ(requests[first].payload, Bytes{static_cast<uint8_t>(p == 0 ? 3 : 7)});
        for (int n = 0; n < 45; ++n) {
            EXPECT_EQ(requests[first + 1 + n].code, CM_MCS_READ_PRESET_BLOCK);
            EXPECT_EQ(requests[first + 1 + n].payload, Bytes{static_cast<uint8_t>(n)});
        }
    }
    EXPECT_EQ(requests[93].code, CM_MCS_POLL);

    const Bytes file = readFile(folder / "rack.unt");
    ASSERT_EQ(file.size(), files::kUnitFileSize);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), text("***TIRO47V010***"));
    const auto info = sim.UnitInfo();
    EXPECT_EQ(Bytes(file.begin() + 16, file.begin() + 35), Bytes(info.begin(), info.end()));
    for (int k = 1; k <= 12; ++k) {
        SCOPED_TRACE(k);
        const auto record = file.begin() + 35 + (k - 1) * 2204;
        if (k == 3 || k == 7) {
            EXPECT_EQ(record[0], k);
            const auto stored = sim.StoredPreset(k);
            EXPECT_EQ(Bytes(record + 1, record + 2202), Bytes(stored.begin(), stored.begin() + 2201));
        } else {
            EXPECT_EQ(Bytes(record, record + 2202), Bytes(2202, files::kUnusedRecordByte));
        }
        EXPECT_EQ(record[2202], 0x0D);
        EXPECT_EQ(record[2203], 0x0A);
    }
}

TEST_F(PresetFixture, DownloadWritesTheRecordsInUseThenRestartsTheUnitAndClosesTheLink) {
    // Slots 1 and 12 in use; slot 5 carries bytes but not the in-use byte.
    const Bytes file = unitFile({{1, 0xFF}, {5, 0x00}, {12, 0xFF}});
    const fs::path path = folder / "rack.unt";
    writeFile(path, file);
    // The unit has a preset 5 of its own, which the factory reset clears.
    auto& sim = Connect(nullptr, [](tiro::sim::SimUnit& u) { u.StoreImageAsPreset(5, patterned(31, 3)); });
    const auto infoBefore = sim.UnitInfo();
    sim.ClearRequests();

    DialogSeam::SetNextFileName(path.string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Download"}));  // returns once the chain has started
    EXPECT_FALSE(fmMain->Enabled());
    EXPECT_TRUE(fmProcess->Visible());
    EXPECT_FALSE(fmProcess->Modal());
    EXPECT_EQ(fmProcess->ProgressBar->Max(), 2);
    EXPECT_EQ(fmProcess->StatusBar->SimpleText(), "Download preset now , please wait...");
    TestDriver::RenderToPng(fmProcess, outputPath("download-progress.png"));
    // The editor closes the link itself, 300 ms after the controller reset.
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 30000));
    EXPECT_FALSE(fmNetwork->Visible());
    EXPECT_TRUE(TestDriver::WaitFor([] { return fmNetwork->lblScan->Caption() == "Link Broken"; }, 10000));

    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 91u);
    EXPECT_EQ(requests[0].code, CM_MCS_FACTORY_RESET);
    EXPECT_EQ(requests[1].code, 0x1A);
    Bytes infoWrite{1, 0, 18};
    infoWrite.insert(infoWrite.end(), file.begin() + 17, file.begin() + 35);
    EXPECT_EQ(requests[1].payload, infoWrite);
    for (int r = 0; r < 2; ++r) {
        const int slot = r == 0 ? 1 : 12;
        const auto record = file.begin() + 35 + (slot - 1) * 2204;
        for (int b = 0; b < 44; ++b) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " block " << b);
            const auto& req = requests[2 + static_cast<size_t>(r) * 44 + static_cast<size_t>(b)];
            EXPECT_EQ(req.code, 0x25);
            Bytes expected{static_cast<uint8_t>(b), static_cast<uint8_t>(slot - 1)};
            const int length = b < 43 ? 50 : 41;
            expected.insert(expected.end(), record + 1 + b * 50, record + 1 + b * 50 + length);
            EXPECT_EQ(req.payload, expected);
        }
    }
    EXPECT_EQ(requests[90].code, mcs_code::kMcuReset);

    // The unit holds the two presets and the unit information but its first byte.
    for (int slot : {1, 12}) {
        const auto record = file.begin() + 35 + (slot - 1) * 2204;
        const auto stored = sim.StoredPreset(slot);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 2191), Bytes(record + 1, record + 2192)) << slot;
    }
    EXPECT_FALSE(sim.PresetInUse(5));
    const auto info = sim.UnitInfo();
    EXPECT_EQ(info[0], infoBefore[0]);
    EXPECT_EQ(Bytes(info.begin() + 1, info.end()), Bytes(file.begin() + 17, file.begin() + 35));

    EXPECT_EQ(fmProcess->ProgressBar->Position(), 2);
    EXPECT_TRUE(fmMain->Enabled());
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
}

TEST_F(PresetFixture, TransfersThatCannotRunSayWhyAndSendNothing) {
    apptest::LinkRecorder link;
    link.Attach();
    writeFile(folder / "short.unt", unitFile({{1, 0xFF}}, files::kUnitFileMinSize - 1));
    Bytes wrongSignature = unitFile({{1, 0xFF}});
    wrongSignature[3] = 'X';
    writeFile(folder / "signature.unt", wrongSignature);
    struct Case {
        const char* what;
        bool connected;
        TMenuItem* item;
        std::string file;  // queued for the file dialog, if any
        const char* message;
    };
    const Case cases[] = {
        {"upload off-line", false, fmMain->Upload, "", "You Must Connect First !!"},
        {"download off-line", false, fmMain->Download, "", "You Must Connect First !!"},
        {"upload without a preset in use", true, fmMain->Upload, "", "No Saving Preset Exist !!"},
        {"download of a short file", true, fmMain->Download, (folder / "short.unt").string(), "Download File Error !!"},
        {"download of a file without the signature", true, fmMain->Download, (folder / "signature.unt").string(),
         "Download File Error !!"},
    };
    // No user preset in use, whatever an earlier unit had.
    fmMain->FUnitControl->SetPresetUsedFlags(Bytes(12, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fmMain->FConnected = c.connected ? 1 : 0;
        // A transfer that started anyway would wait for good on its
        // progress window: close it, so that the test fails instead.
        bool progressShown = false;
        WhenModal progress(fmProcess, [&] {
            progressShown = true;
            fmMain->EndOperation();
        });
        const size_t dialogsBefore = DialogSeam::History().size();
        if (!c.file.empty()) DialogSeam::SetNextFileName(c.file);
        std::string shown;
        WhenModal message(fmInformation, [&] {
            shown = fmInformation->lbMessage->Caption();
            TestDriver::Click(fmInformation->btnOK);
        });
        EXPECT_TRUE(apptest::ChooseMainMenu(c.item));
        EXPECT_TRUE(message.Done());
        EXPECT_EQ(shown, c.message);
        // Off-line no file is asked for.
        EXPECT_EQ(DialogSeam::History().size(), dialogsBefore + (c.file.empty() ? 0 : 1));
        EXPECT_TRUE(fmMain->Enabled());
        EXPECT_FALSE(fmProcess->Visible());
        EXPECT_FALSE(progressShown);
    }
    EXPECT_TRUE(link.frames.empty());
}

TEST_F(PresetFixture, DownloadOfAFileAtTheShortestLengthStartsAndOneRecordGoesToOnePreset) {
    apptest::LinkRecorder link;
    link.Attach();
    // The last record names preset 3 in its byte 0 although it lies in slot
    // 12, and the file ends before that record's line end.
    Bytes file = unitFile({{12, 0xFF}}, files::kUnitFileMinSize);
    file[35 + 11 * 2204] = 3;
    writeFile(folder / "min.unt", file);
    fmMain->FConnected = 1;
    DialogSeam::SetNextFileName((folder / "min.unt").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Download"}));
    ASSERT_FALSE(link.frames.empty());
    EXPECT_EQ(LCmd(link.frames[0], true).GetCode(), CM_MCS_FACTORY_RESET);
    fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_ACK, {}));
    fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_ACK, {}));
    for (int b = 0; b < 44; ++b) {
        ASSERT_EQ(link.frames.size(), size_t(3 + b));
        const LCmd sent(link.frames.back(), true);
        EXPECT_EQ(sent.GetCode(), 0x25);
        EXPECT_EQ(sent.GetPayload().at(0), b);
        EXPECT_EQ(sent.GetPayload().at(1), 2) << "block " << b << " went to another preset";
        fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, 0x25, Bytes{static_cast<uint8_t>(b)}));
    }
    EXPECT_EQ(LCmd(link.frames.back(), true).GetCode(), mcs_code::kMcuReset);
    // The download holds until its link has closed after the restart.
    EXPECT_FALSE(fmMain->Enabled());
    EXPECT_TRUE(TestDriver::WaitFor([] { return fmMain->Enabled() && !fmMain->OperationRuns(); }, 10000));
}

// A block answer that belongs to no record being written (before the reset
// is acknowledged, or with the slot outside the file's twelve or on a record
// not in use) writes nothing: the download goes on with its own record.
TEST_F(PresetFixture, ADownloadAnswerForNoRecordBeingWrittenIsDropped) {
    apptest::LinkRecorder link;
    link.Attach();
    writeFile(folder / "two.unt", unitFile({{2, 0xFF}}));
    fmMain->FConnected = 1;
    DialogSeam::SetNextFileName((folder / "two.unt").string());
    EXPECT_TRUE(apptest::ChooseMainMenu({"File", "Download"}));
    const auto answerBlock = [](uint8_t b) { fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, 0x25, Bytes{b})); };
    answerBlock(0);
    ASSERT_EQ(link.frames.size(), 1u) << "a block was written before the reset";
    fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_ACK, {}));
    fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_ACK, {}));
    ASSERT_EQ(link.frames.size(), 3u);
    ASSERT_EQ(LCmd(link.frames.back(), true).GetCode(), 0x25);

    for (int slot : {0, -1, 13, 255, 1}) {
        SCOPED_TRACE(slot);
        fmMain->FDownloadSlot = slot;
        answerBlock(0);
        answerBlock(43);
        EXPECT_EQ(link.frames.size(), 3u);
        EXPECT_FALSE(fmMain->Enabled()) << "the download ended";
        EXPECT_TRUE(fmProcess->Visible());
    }
    fmMain->FDownloadSlot = 2;
    answerBlock(0);
    ASSERT_EQ(link.frames.size(), 4u);
    const LCmd sent(link.frames.back(), true);
    EXPECT_EQ(sent.GetCode(), 0x25);
    EXPECT_EQ(sent.GetPayload().at(0), 1);
    EXPECT_EQ(sent.GetPayload().at(1), 1);
}

} // namespace
