// The USB unit: claimed by its two identifiers from the HID devices of a
// fake bus, its reports feeding the USB link, the link's frames written as
// whole output reports, the trace lines of both, and the unplug. No test
// here touches the system's HID devices.

#include "app/Globals.h"
#include "device/DefaultImage.h"
#include "device/McsCommands.h"
#include "link/UsbUnit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/SlowUnit.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFrame.h"
#include "tests/sim/SimHidBackend.h"
#include "tests/sim/SimHidDevice.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using namespace apptest;
using tiro::link::kUnitProductId;
using tiro::link::kUnitVendorId;

// A HID device that keeps what is written to it and reports what the test
// gives it from a reading thread of its own.
class RecordingDevice final : public tiro::io::HidDevice {
public:
    RecordingDevice(uint16_t vid, uint16_t pid) : vid_(vid), pid_(pid) {}
    uint16_t VendorId() const override { return vid_; }
    uint16_t ProductId() const override { return pid_; }
    size_t OutputReportLength() const override { return 65; }
    bool WriteOutputReport(std::span<const uint8_t> report) override {
        std::lock_guard l(mutex_);
        written_.emplace_back(report.begin(), report.end());
        return true;
    }
    bool Start(tiro::io::HidCallbacks callbacks) override {
        std::lock_guard l(mutex_);
        callbacks_ = std::move(callbacks);
        return true;
    }
    void Stop() override {}
    void Report(std::vector<uint8_t> data) {
        std::thread([&] { callbacks_.onInputReport(0, data); }).join();
    }
    void FailRead(int code) {
        std::thread([&] { callbacks_.onReadError(code, "hidapi's own words"); }).join();
    }
    std::vector<std::vector<uint8_t>> Written() const {
        std::lock_guard l(mutex_);
        return written_;
    }

private:
    uint16_t vid_, pid_;
    mutable std::mutex mutex_;
    tiro::io::HidCallbacks callbacks_;
    std::vector<std::vector<uint8_t>> written_;
};

class UsbFixture : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        fmMain->HidCtl->SetBackend(bus.Backend());
        fmHidData->hbHidData->Clear();
    }
    void TearDown() override {
        EditorTest::TearDown();
        NoUsbUnit();
    }

    // The device check the system's device watch would run.
    void DevicesChanged() {
        fmMain->HidCtl->DeviceChange();
    }

    // Opens the USB link on the claimed device, slow enough that no time-out
    // interferes, and waits for the identify request to be written.
    void OpenUsbLinkOn(RecordingDevice& device) {
        fmMain->FTiming = tiro::link::LinkTiming::Scaled(50);
        fmMain->OpenUsbLink();
        ASSERT_TRUE(fmMain->FUsbProc);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return device.Written().size() >= 1; }, 10000));
    }

    void PressLinkButton() {
        TComponent owner(nullptr);
        TTimer* demo = owner.Own<TTimer>(&owner);
        demo->Apply({.Enabled = true, .Interval = 20, .OnTimer = [&](TObject*) {
                         if (fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) {
                             scanEndedWithout = fmNetwork->lblScan->Caption();
                             TestDriver::Click(fmNetwork->btnExit);
                         }
                     }});
        TestDriver::Click(fmMain->rzbMenuLink);
        demo->SetEnabled(false);
    }

    // Plugs the unit's device in at `path` and connects to it through the
    // link button; false when the read did not end.
    bool PlugAndConnect(const std::shared_ptr<tiro::sim::SimHidDevice>& device, const std::string& path = "/dev/hidraw6") {
        bus.Plug(path, device);
        DevicesChanged();
        PressLinkButton();
        return ReadDone();
    }

    // The read after connecting has ended and the level polling runs.
    static bool ReadDone() {
        return TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
                                               fmMain->tmInLevelDet->Enabled(); },
                                   15000);
    }

    tiro::sim::SimHidBus bus;
    std::string scanEndedWithout;
};

std::vector<std::string> traceLines() { return fmHidData->hbHidData->Items(); }

// Puts the main window's timing table back, however the test ends.
struct TimingBack {
    ~TimingBack() { fmMain->FTiming = tiro::link::LinkTiming{}; }
};

TEST_F(UsbFixture, OnlyADeviceWithBothIdentifiersIsClaimedOrHandledAtUnplug) {
    auto otherProduct = std::make_shared<RecordingDevice>(kUnitVendorId, kUnitProductId + 1);
    auto otherVendor = std::make_shared<RecordingDevice>(kUnitVendorId + 1, kUnitProductId);
    bus.Plug("/dev/hidraw0", otherProduct);
    bus.Plug("/dev/hidraw1", otherVendor);
    DevicesChanged();
    EXPECT_FALSE(fmMain->HasHidDevice());
    EXPECT_EQ(fmMain->lbStatus->Caption(), "");
    EXPECT_EQ(bus.Opens(), 0);

    auto unit = std::make_shared<RecordingDevice>(kUnitVendorId, kUnitProductId);
    bus.Plug("/dev/hidraw2", unit);
    DevicesChanged();
    EXPECT_EQ(fmMain->FHidDevice, unit);
    EXPECT_EQ(fmMain->lbStatus->Caption(), "Detect HID");

    // With the USB link open, the other device going away changes nothing.
    OpenUsbLinkOn(*unit);
    fmMain->HidCtlDeviceUnplug(otherProduct);
    EXPECT_EQ(fmMain->FHidDevice, unit);
    EXPECT_FALSE(fmMain->tmLinkBroken->Enabled());
    // The unit going away ends the link 300 ms later.
    fmMain->HidCtlDeviceUnplug(unit);
    EXPECT_FALSE(fmMain->HasHidDevice());
    EXPECT_TRUE(fmMain->tmLinkBroken->Enabled());
    fmMain->tmLinkBroken->SetEnabled(false);
}

// The unit answers the identify with a 9-byte frame in a 64-byte report,
// followed by the start of another frame: only the answer reaches the link,
// and the trace lists its 9 bytes. The identify itself went out as a whole
// 65-byte report.
TEST_F(UsbFixture, ReportsCarryOneFrameEachWayAndBothAreTraced) {
    auto unit = std::make_shared<RecordingDevice>(kUnitVendorId, kUnitProductId);
    bus.Plug("/dev/hidraw4", unit);
    DevicesChanged();
    ASSERT_EQ(fmMain->FHidDevice, unit);
    fmHidData->Show();
    OpenUsbLinkOn(*unit);

    const auto identify = tiro::sim::BuildRequestFrame(1, 0x10);
    ASSERT_EQ(identify.size(), 9u);
    const auto written = unit->Written();
    ASSERT_EQ(written[0].size(), 65u);
    EXPECT_EQ(written[0][0], 0x00);
    EXPECT_TRUE(std::equal(identify.begin(), identify.end(), written[0].begin() + 1));
    EXPECT_TRUE(std::all_of(written[0].begin() + 10, written[0].end(), [](uint8_t b) { return b == 0; }));

    auto report = tiro::sim::BuildAnswerFrame(1, 0x10);
    ASSERT_EQ(report.size(), 9u);
    const std::vector<uint8_t> answer = report;
    // A 60-byte frame begins here; the 55 bytes left in the report cannot
    // complete it, so had they reached the link it would wait for the rest.
    for (uint8_t b : {0x10, 0x02, 0x01, 0x00, 0x34}) report.push_back(b);
    report.resize(64, 0);
    unit->Report(report);
    // The answer was taken: the unit is asked for its type next.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unit->Written().size() >= 2; }, 10000));
    EXPECT_EQ(unit->Written()[1][6], 0x13);
    // The report's bytes reach the link in one hand-over, and the answer was
    // assembled from them before it was acted on: bytes after the frame
    // would be waiting in the link by now.
    EXPECT_FALSE(fmMain->FUsbProc->AssemblingFrame()) << "bytes after the frame reached the link";

    auto hex = [](const std::vector<uint8_t>& bytes) {
        std::string s;
        char b[4];
        for (uint8_t x : bytes) {
            std::snprintf(b, sizeof b, "%02X ", x);
            s += b;
        }
        return s;
    };
    ASSERT_TRUE(TestDriver::WaitFor([] { return traceLines().size() >= 3; }, 10000));
    const auto lines = traceLines();
    EXPECT_EQ(lines[0], "USB W 00  " + hex(identify));
    EXPECT_EQ(lines[1], "USB R 00  " + hex(answer));
    EXPECT_EQ(fmHidData->hbHidData->ItemIndex(), static_cast<int>(lines.size()) - 1);

    TestDriver::RenderToPng(fmHidData, outputPath("trace-window.png"));

    // Clear empties the list; the next frame starts a new one.
    TestDriver::Click(fmHidData->bnClear);
    EXPECT_TRUE(traceLines().empty());
    auto other = tiro::sim::BuildAnswerFrame(1, 0x12);
    const std::vector<uint8_t> otherAnswer = other;
    other.resize(64, 0);
    unit->Report(other);
    ASSERT_TRUE(TestDriver::WaitFor([] { return !traceLines().empty(); }, 10000));
    EXPECT_EQ(traceLines().front(), "USB R 00  " + hex(otherAnswer));
}

TEST_F(UsbFixture, ReadErrorShowsTheSystemsTextForItsCode) {
    auto unit = std::make_shared<RecordingDevice>(kUnitVendorId, kUnitProductId);
    bus.Plug("/dev/hidraw4", unit);
    DevicesChanged();
    ASSERT_EQ(fmMain->FHidDevice, unit);
    const size_t before = DialogSeam::History().size();
    unit->FailRead(EIO);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return DialogSeam::History().size() > before; }, 10000));
    EXPECT_EQ(DialogSeam::History().back().text, "READ ERROR: " + std::system_category().message(EIO));
    // The unit stays claimed; its link's time-outs deal with the lost answer.
    EXPECT_EQ(fmMain->FHidDevice, unit);
}

TEST_F(UsbFixture, HiddenTraceWindowGetsNoLine) {
    auto unit = std::make_shared<RecordingDevice>(kUnitVendorId, kUnitProductId);
    bus.Plug("/dev/hidraw4", unit);
    DevicesChanged();
    OpenUsbLinkOn(*unit);
    auto report = tiro::sim::BuildAnswerFrame(1, 0x10);
    report.resize(64, 0);
    unit->Report(report);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unit->Written().size() >= 2; }, 10000));
    TestDriver::Wait(100);  // posted lines would have arrived
    EXPECT_TRUE(traceLines().empty());
}

// The write port serves the open USB link only. A closed link leaves no
// device in it, whichever way it closed: a device handed over for one
// attempt (the scan's, a test's) is never written to once the attempt has
// ended, and a unit that has gone is not kept alive by it.
TEST_F(UsbFixture, AClosedUsbLinkLeavesNoDeviceInItsWritePort) {
    auto unit = std::make_shared<RecordingDevice>(kUnitVendorId, kUnitProductId);
    bus.Plug("/dev/hidraw4", unit);
    DevicesChanged();
    ASSERT_EQ(fmMain->FHidDevice, unit);
    EXPECT_EQ(fmMain->FHidPort->Device(), nullptr) << "a port with no link to serve";
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"closed", [] { fmMain->CloseLink(); }},
        {"opened again", [] { fmMain->OpenUsbLink(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        OpenUsbLinkOn(*unit);
        EXPECT_EQ(fmMain->FHidPort->Device(), unit);
        way.close();
        if (fmMain->FUsbProc) {
            EXPECT_EQ(fmMain->FHidPort->Device(), unit) << "the new link writes to the claimed unit";
            fmMain->CloseLink();
        }
        EXPECT_FALSE(fmMain->FUsbProc);
        EXPECT_EQ(fmMain->FHidPort->Device(), nullptr);
        EXPECT_EQ(fmMain->FHidDevice, unit) << "the unit stays claimed";
    }
}

// The whole road over USB: the claimed unit is tried first, found and read;
// pulling its cable closes the link and brings the connect window back.
TEST_F(UsbFixture, ClaimedUnitIsReadOverUsbAndItsUnplugEndsTheLink) {
    tiro::sim::SimUnit unit;
    tiro::sim::Image image{};
    const auto defaults = DefaultPresetImageBytes();
    std::copy(defaults.begin(), defaults.end(), image.begin());
    for (size_t i = 40; i < image.size(); i += 41) image[i] = static_cast<uint8_t>(i * 5);
    // The AUX window's gain slider keeps the bus's code within 0..400 when it
    // loads, so the pattern leaves that word a code the slider can show.
    const size_t auxGain = offsetof(PresetImage, Aux) + offsetof(AuxRecord, Gain);
    image[auxGain] = 144;
    image[auxGain + 1] = 1;
    unit.SetCurrentImage(image);
    auto device = std::make_shared<tiro::sim::SimHidDevice>(unit);
    bus.Plug("/dev/hidraw6", device);
    DevicesChanged();
    ASSERT_EQ(fmMain->FHidDevice, device);

    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
                                                fmMain->tmInLevelDet->Enabled(); },
                                    15000))
        << "scan ended: " << scanEndedWithout;
    EXPECT_TRUE(fmMain->FUsbProc);
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "Connected Port => USB");
    const auto model = fmMain->FUnitControl->GetImageBytes();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2));
    std::vector<uint8_t> codes;
    for (const auto& r : unit.Requests()) codes.push_back(r.code);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 0xB0), codes.end()) << "the address is read over USB";
    EXPECT_EQ(device->MalformedReports(), 0u);

    LinkLossWatch watch;
    bus.Pull("/dev/hidraw6");
    device->Unplug();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 20000));
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->HasHidDevice());
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
    EXPECT_EQ(fmMain->HidCtl->ClaimedCount(), 0u);
}

// The unit is unplugged while the Copy dialog is up, and Copy is pressed
// before the link has closed: the link is lost, and nothing more goes to it.
// The user is told so, the unit receives no copy, and the connect window
// comes once the dialog has gone.
TEST_F(UsbFixture, ACopyAfterTheUnplugIsRefusedWithItsReason) {
    tiro::sim::SimUnit unit;
    auto device = std::make_shared<tiro::sim::SimHidDevice>(unit);
    // On the second connection, the first ended by the link button.
    ASSERT_TRUE(PlugAndConnect(device)) << "scan ended: " << scanEndedWithout;
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000));
    PressLinkButton();
    ASSERT_TRUE(ReadDone()) << "scan ended: " << scanEndedWithout;
    // Long enough for a hand to reach Copy between the unplug and the close.
    fmMain->FTiming.linkBrokenMs = 5000;

    InformationReader told;
    LinkLossWatch watch;
    bool lostWhenPressed = false;
    WhenModal copy(fmCopy, [&] {
        TestDriver::ChooseItem(fmCopy->cbInSource, 0);
        TestDriver::ChooseItem(fmCopy->cbInDestination, 1);
        bus.Pull("/dev/hidraw6");
        device->Unplug();
        lostWhenPressed = TestDriver::WaitFor([] { return fmMain->Life() == TfmMain::LinkLife::Lost; }, 5000);
        TestDriver::Click(fmCopy->bnInChCopy);
        TestDriver::WaitFor([&] { return !told.read.empty(); }, 10000);
        TestDriver::Click(fmCopy->bnExit);
    });
    ASSERT_TRUE(ChooseMainMenu({"Copy"}));
    ASSERT_TRUE(copy.Done());
    EXPECT_TRUE(lostWhenPressed);
    EXPECT_TRUE(told.Read(fmMain->GetLangText("SID_LINK_LOST")));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 20000));
    for (const auto& r : unit.Requests()) EXPECT_NE(r.code, CM_MCS_COPY_CHANNEL) << "the unit received a copy";
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    fmMain->FTiming.linkBrokenMs = tiro::link::LinkTiming{}.linkBrokenMs;
}

// The link button while the link is lost (the unit unplugged, the close
// not yet made): the link goes by itself, so the button is refused with
// the reason, and no disconnect is asked of a unit that is gone. The
// connect window comes once the message has been read.
TEST_F(UsbFixture, TheLinkButtonWhileTheUnitIsUnpluggedIsRefusedWithItsReason) {
    tiro::sim::SimUnit unit;
    auto device = std::make_shared<tiro::sim::SimHidDevice>(unit);
    bus.Plug("/dev/hidraw6", device);
    DevicesChanged();
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
                                                fmMain->tmInLevelDet->Enabled(); },
                                    15000))
        << "scan ended: " << scanEndedWithout;
    // Long enough for a hand to reach the button between the unplug and the close.
    const TimingBack back;
    fmMain->FTiming.linkBrokenMs = 5000;
    InformationReader told;
    LinkLossWatch watch;
    bus.Pull("/dev/hidraw6");
    device->Unplug();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->Life() == TfmMain::LinkLife::Lost; }, 5000));
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return told.Read(fmMain->GetLangText("SID_LINK_LOST")); }, 10000));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 20000));
    for (const auto& r : unit.Requests()) EXPECT_NE(r.code, CM_MCS_DISCONNECT) << "a disconnect was asked of the unit";
    EXPECT_FALSE(told.Read(fmMain->GetLangText("SID_DISCONNECT_NOT_REACHED")));
    EXPECT_FALSE(fmMain->AnyLinkOpen());
}

// An unplug noted while the USB link closed for another reason (here the
// user's own disconnect) belongs to that link: the next link, over the
// network, is not lost from its start, and its edits go out.
TEST_F(UsbFixture, AnUnplugDuringTheDisconnectLeavesTheNextLinkAlone) {
    tiro::sim::SimUnit usbUnit;
    auto device = std::make_shared<tiro::sim::SimHidDevice>(usbUnit);
    bus.Plug("/dev/hidraw6", device);
    DevicesChanged();
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
                                                fmMain->tmInLevelDet->Enabled(); },
                                    15000))
        << "scan ended: " << scanEndedWithout;
    // The unplug's delay outlasts the disconnect's, and the next connection.
    const TimingBack back;
    fmMain->FTiming.linkBrokenMs = 60000;
    ASSERT_EQ(TestDriver::Click(fmMain->rzbMenuLink), TestDriver::Reach::Target);
    bus.Pull("/dev/hidraw6");
    device->Unplug();
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 20000));

    SimConnection network;
    auto& unit = network.Start();
    PressLinkButton();
    ASSERT_TRUE(SimConnection::WaitReadComplete()) << "scan ended: " << scanEndedWithout;
    ASSERT_TRUE(fmMain->FNetProc);
    EXPECT_EQ(fmMain->Life(), TfmMain::LinkLife::Open);
    TestDriver::ShowForm(fmInGain);
    const auto before = std::chrono::steady_clock::now();
    TestDriver::Click(fmInGain->Strip(0).mute);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, mcs_code::kMute, before).has_value(); }, 20000))
        << "an edit on the network link did not reach the unit";
    EXPECT_EQ(fmMain->Life(), TfmMain::LinkLife::Open);
    backOffline();
}

// The unit is unplugged while the store's name dialog is up, and OK is
// pressed before the link has closed: the store is refused with its reason,
// nothing of it reaches the unit, and both preset lists keep the name U03
// had. Nothing is shown as stored that was not.
TEST_F(UsbFixture, AStoreRefusedAfterTheUnplugRenamesNoPreset) {
    tiro::sim::SimUnit unit;
    auto device = std::make_shared<tiro::sim::SimHidDevice>(unit);
    ASSERT_TRUE(PlugAndConnect(device)) << "scan ended: " << scanEndedWithout;
    // Long enough for a hand to reach OK between the unplug and the close.
    ScopedHook longBreak(fmMain->FTiming.linkBrokenMs, 5000);
    const std::string storeRow = fmStorePreset->PresetName(2), recallRow = fmRecallPreset->PresetName(3);

    InformationReader told;
    LinkLossWatch watch;
    bool lostWhenPressed = false;
    PresetDialogAnswers answers(fmStorePreset, 3, [&] {
        TestDriver::TypeText(fmStoreName->edName, "Gone");
        bus.Pull("/dev/hidraw6");
        device->Unplug();
        lostWhenPressed = TestDriver::WaitFor([] { return fmMain->Life() == TfmMain::LinkLife::Lost; }, 5000);
        TestDriver::Click(fmStoreName->btnOK);
    });
    TestDriver::Click(fmMain->bStore);  // returns once the list has closed
    ASSERT_TRUE(answers.Done());
    EXPECT_TRUE(lostWhenPressed);
    EXPECT_TRUE(TestDriver::WaitFor([&] { return told.Read(fmMain->GetLangText("SID_LINK_LOST")); }, 10000));
    ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 20000));
    for (const auto& r : unit.Requests())
        EXPECT_TRUE(r.code != mcs_code::kPresetName && r.code != CM_MCS_STORE_PRESET) << "the unit received a store";
    EXPECT_EQ(fmStorePreset->PresetName(2), storeRow) << "the store list shows U03 renamed";
    EXPECT_EQ(fmRecallPreset->PresetName(3), recallRow) << "the recall list shows U03 renamed";
    EXPECT_FALSE(fmMain->OperationRuns());
}

// Pink Noise chosen on-line reaches the unit. Then the cable is pulled and
// a choice made again before the link has closed: refused, as nothing more
// reaches the unit. Pink Noise again changes nothing the unit was not sent,
// and nothing is told as kept in the editor only; White Noise is a change
// the unit never had, and is told once the link has closed.
TEST_F(UsbFixture, ATestSignalChoiceAfterTheUnplugIsToldAsKeptOnlyWhereItChangedSomething) {
    struct Case {
        const char* name;
        const char* path;
        TRadioButton* TfmTest::*again;
        bool told;
    };
    const Case cases[] = {{"the same choice", "/dev/hidraw6", &TfmTest::rbPinkNoise, false},
                          {"another choice", "/dev/hidraw7", &TfmTest::rbWhiteNoise, true}};
    const std::string keptText = fmMain->GetLangText("SID_LOST_NOT_SENT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tiro::sim::SimUnit unit;
        auto device = std::make_shared<tiro::sim::SimHidDevice>(unit);
        ASSERT_TRUE(PlugAndConnect(device, c.path)) << "scan ended: " << scanEndedWithout;
        ScopedHook longBreak(fmMain->FTiming.linkBrokenMs, 5000);

        InformationReader told;
        LinkLossWatch watch;
        bool pinkTaken = false, lostWhenChosen = false;
        WhenModal dialog(fmTest, [&] {
            // The level polling hands the link a request every 200 ms, and
            // with it the model as the unit was sent it: held off here, so
            // that the choice is the last thing handed over before the
            // cable goes, as it is for a cable pulled within those 200 ms.
            fmMain->tmInLevelDet->SetEnabled(false);
            TestDriver::Click(fmTest->rbPinkNoise);
            pinkTaken = TestDriver::WaitFor(
                [&] {
                    const auto requests = unit.Requests();
                    return std::any_of(requests.begin(), requests.end(),
                                       [](const auto& r) {
                                           return r.code == mcs_code::kWorkMode && !r.payload.empty() && r.payload[0] == 1;
                                       }) &&
                           !fmMain->FUsbProc->IsBusy();
                },
                10000);
            bus.Pull(c.path);
            device->Unplug();
            lostWhenChosen = TestDriver::WaitFor([] { return fmMain->Life() == TfmMain::LinkLife::Lost; }, 5000);
            TestDriver::Click(fmTest->*c.again);
            TestDriver::Click(fmTest->bnExit);
        });
        ASSERT_TRUE(ChooseMainMenu({"Test Tone"}));
        ASSERT_TRUE(dialog.Done());
        ASSERT_TRUE(pinkTaken) << "the unit did not take the pink noise";
        ASSERT_TRUE(lostWhenChosen);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 20000));
        // Told, it comes in its turn right after the close, ahead of the
        // connect window.
        EXPECT_EQ(told.Read(keptText), c.told) << "read: " << told.read.size() << " messages";
    }
}

// Over USB as over the network: a level request the unit answers late,
// once, after the link resent it; the unit then answers neither those
// copies nor the disconnect the link button wrote at that answer. The
// answers owed are waited for one answer time-out past their moment, not
// the link's whole cycle of resends and further time-outs (here well over
// ten seconds more), and the user is told that the unit answered
// everything before the disconnect and nothing after it. No connect
// window: the user asked to disconnect.
TEST_F(UsbFixture, ADisconnectTheUnitNeverAnswersIsToldAsSuchWithinTheAnswerTime) {
    TimingBack timingBack;
    fmMain->FTiming.usbTypeCheckedTimeoutMs = 600;
    tiro::sim::SimUnit unit;
    auto device = std::make_shared<tiro::sim::SimHidDevice>(unit);
    ASSERT_TRUE(PlugAndConnect(device)) << "scan ended: " << scanEndedWithout;
    answerLevelsLate(unit, std::chrono::milliseconds(1500));
    // A level request the late unit has just read: its answer comes, then
    // nothing more.
    const auto from = std::chrono::steady_clock::now();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, CM_MCS_READ_IN_LEVEL, from) || firstSince(unit, CM_MCS_READ_OUT_LEVEL, from); },
                                    10000));
    unit.AddFailure(tiro::sim::FailureRule::On(tiro::sim::Failure::Silence));
    const auto pressed = std::chrono::steady_clock::now();
    const std::optional<DisconnectEnd> end = disconnectUntilTold();
    ASSERT_TRUE(end) << "nothing was told";
    EXPECT_EQ(end->told, std::vector<std::string>{fmMain->GetLangText("SID_DISCONNECT_UNANSWERED")});
    EXPECT_TRUE(end->offline);
    EXPECT_FALSE(end->connectWindowOffered) << "the disconnect was taken for a lost link";
    EXPECT_TRUE(firstSince(unit, CM_MCS_DISCONNECT, pressed).has_value()) << "the disconnect never reached the unit";
    std::printf("told %lld ms after the link button\n", static_cast<long long>(end->after.count()));
}

} // namespace
