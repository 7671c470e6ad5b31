// The editor against the simulated unit over TCP at the unit's default
// address (loopback in the test's own network namespace): the scan, the
// connect chain, the full read, the identity checks and the failures.

#include "app/Globals.h"
#include "device/DefaultImage.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace apptest;
using tiro::sim::Failure;
using tiro::sim::FailureRule;

// The unit's default address; loopback inside the test's namespace.
constexpr const char* kUnitAddress = "192.168.1.101";

class ConnectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fmMain->FLinkWrite = nullptr;
        fmMain->FLinkTimeout = nullptr;
        fmMain->ClientSocket->SetActive(false);
        fmMain->FTiming = tiro::link::LinkTiming{};
        fmMain->SetUnitId(1);
    }
    void TearDown() override {
        // Back off-line, whatever the test left.
        fmMain->tmInLevelDet->SetEnabled(false);
        if (fmMain->FLinkUp) {
            fmMain->rzbMenuLink->Click();
            TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 3000);
        }
        fmMain->CloseLink();
        fmMain->ClientSocket->SetActive(false);
        for (TTimer* t : {fmNetwork->tmConnect, fmNetwork->tmWatchDog, fmNetwork->tmRunNetConnect, fmNetwork->tmRunComConnect,
                          fmNetwork->tmLinkBroken})
            t->SetEnabled(false);
        TestDriver::Wait(50);
        if (server) server->Stop();
    }

    tiro::sim::SimUnit& StartUnit(tiro::sim::SimUnitConfig config = {}) {
        unit = std::make_unique<tiro::sim::SimUnit>(config);
        server = std::make_unique<tiro::sim::SimTcpServer>(*unit);
        std::string error;
        EXPECT_TRUE(server->Start(kUnitAddress, 9761, &error)) << error;
        return *unit;
    }

    // Presses the link button as the user does. The connect window is modal
    // until a unit is found; when the scan ends without one, "Demo" is pressed.
    void PressLinkButton() {
        TComponent owner(nullptr);
        TTimer* demo = owner.Own<TTimer>(&owner);
        demo->Apply({.Enabled = true, .Interval = 20, .OnTimer = [&](TObject*) {
                         if (fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) {
                             scanEndedWithout = fmNetwork->lblScan->Caption();
                             fmNetwork->btnExit->Click();
                         }
                     }});
        fmMain->rzbMenuLink->Click();
        demo->SetEnabled(false);
    }

    bool WaitReadComplete(int ms = 10000) {
        return TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->FReadRunning && !fmProcess->Visible() &&
                                               fmMain->tmInLevelDet->Enabled(); },
                                   ms);
    }

    std::vector<uint8_t> Codes() const {
        std::vector<uint8_t> codes;
        for (const auto& r : unit->Requests()) codes.push_back(r.code);
        return codes;
    }

    std::unique_ptr<tiro::sim::SimUnit> unit;
    std::unique_ptr<tiro::sim::SimTcpServer> server;
    std::string scanEndedWithout;
};

// How often each processing window has been filled from the model.
std::vector<int> modelWindowLoads() {
    std::vector<int> loads;
    for (auto& c : Application->Components())
        if (auto* w = dynamic_cast<TModelWindow*>(c.get())) loads.push_back(w->LoadCount());
    return loads;
}

tiro::sim::Image patternedImage() {
    tiro::sim::Image image{};
    auto defaults = DefaultPresetImageBytes();
    std::copy(defaults.begin(), defaults.end(), image.begin());
    // Change bytes across every block, keeping the header.
    for (size_t i = 40; i < image.size(); i += 37) image[i] = static_cast<uint8_t>(i * 7);
    return image;
}

TEST_F(ConnectFixture, FindsTheUnitAtStartAddressAndReadsItWhole) {
    auto& sim = StartUnit();
    auto image = patternedImage();
    const std::string name = "Stage Left    ";
    std::copy(name.begin(), name.end(), image.begin() + 2);
    sim.SetCurrentImage(image);
    const std::vector<int> loadsBefore = modelWindowLoads();
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete()) << "scan ended: " << scanEndedWithout;

    // The request order of the connect chain and the full read.
    std::vector<uint8_t> expected = {0x10, 0x13, 0x2C, 0x22, 0x14};
    expected.insert(expected.end(), 12, 0x29);
    expected.insert(expected.end(), 45, 0x27);
    expected.push_back(0x12);
    std::vector<uint8_t> codes = Codes();
    ASSERT_GE(codes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(codes.begin(), codes.begin() + static_cast<long>(expected.size())), expected);
    auto requests = sim.Requests();
    for (int n = 0; n < 45; ++n) EXPECT_EQ(requests[17 + n].payload, std::vector<uint8_t>{static_cast<uint8_t>(n)});

    // The model holds the unit's image byte for byte; the windows were refreshed.
    auto model = fmMain->FUnitControl->GetImageBytes();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2));
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "IP : 192.168.1.101");
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OnLine");
    EXPECT_TRUE(fmMain->rzbMenuLink->Down());
    const std::vector<int> loadsAfter = modelWindowLoads();
    ASSERT_EQ(loadsAfter.size(), loadsBefore.size());
    for (size_t i = 0; i < loadsAfter.size(); ++i) EXPECT_EQ(loadsAfter[i], loadsBefore[i] + 1) << "window " << i;
    EXPECT_EQ(fmMain->lbPstNum->Caption(), "F00   :");
    EXPECT_EQ(fmMain->lbPstName->Caption(), name);
    EXPECT_FALSE(fmMain->IsLoading());

    // Nothing but level requests followed the read: the refresh sent nothing.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return Codes().size() >= expected.size() + 4; }, 3000));
    codes = Codes();
    for (size_t i = expected.size(); i < codes.size(); ++i)
        EXPECT_TRUE(codes[i] == 0x43 || codes[i] == 0x42 || codes[i] == 0x12) << "request " << i << ": " << int(codes[i]);
    // Level polling runs: both kinds of level request follow.
    const std::vector<uint8_t> after(codes.begin() + static_cast<long>(expected.size()), codes.end());
    EXPECT_NE(std::find(after.begin(), after.end(), 0x43), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), 0x42), after.end());
    TestDriver::RenderToPng(fmMain, outputPath("main-window-connected.png"));
}

TEST_F(ConnectFixture, InstantReadLeavesNoProgressWindow) {
    auto& sim = StartUnit();
    sim.AddFailure(FailureRule::On(Failure::Fast));
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete());
    TestDriver::Wait(300);  // past the progress window's own timer
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(TestDriver::ModalFormShowing());
}

struct IdentityCase {
    const char* identity;
    const char* message;  // nullptr: accepted
};

// One table in one test: value-parameterised tests would run after the
// shut-down test, which ends the application's event loop.
TEST_F(ConnectFixture, IdentityCheckAcceptsOnlyTheRightTypeAndVersion) {
    const IdentityCase cases[] = {{"TIRO47 V010 x", nullptr},
                                  {"TIRO47 V011", "Unit's Version Error !!"},
                                  {"TIRO4", "Unit's Type Error !!"},
                                  {"tiro47 V010", "Unit's Type Error !!"}};
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.identity);
        SetUp();
        auto& sim = StartUnit();
        sim.SetIdentity(c.identity);
        std::string shown;
        bool openWhileShown = false;
        WhenModal message(fmInformation, [&] {
            shown = fmInformation->lbMessage->Caption();
            openWhileShown = fmMain->AnyLinkOpen();
            TestDriver::Click(fmInformation->btnOK);
        });
        PressLinkButton();
        if (!c.message) {
            EXPECT_TRUE(WaitReadComplete());
            EXPECT_FALSE(message.Done());
        } else {
            EXPECT_TRUE(TestDriver::WaitFor([&] { return message.Done() && !fmMain->AnyLinkOpen(); }, 5000))
                << "message shown: " << message.Done() << ", link open: " << fmMain->AnyLinkOpen()
                << ", requests: " << ::testing::PrintToString(Codes());
            EXPECT_EQ(shown, c.message);
            EXPECT_TRUE(openWhileShown) << "the link closes only after the message";
            EXPECT_FALSE(fmMain->IsConnected());
            EXPECT_FALSE(fmMain->FLinkUp);
            // The disconnect request went out before the link closed.
            EXPECT_EQ(Codes(), (std::vector<uint8_t>{0x10, 0x13, 0x11}));
        }
        TearDown();
    }
}

TEST_F(ConnectFixture, AnswerFromAnotherUnitEndsTheNetworkAttempt) {
    StartUnit({.unitId = 5});
    PressLinkButton();
    EXPECT_EQ(scanEndedWithout, "No Device found.");
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_EQ(fmMain->GetUnitId(), 1);
    EXPECT_EQ(Codes(), std::vector<uint8_t>{0x10});
}

TEST_F(ConnectFixture, ScanWithoutUnitEndsInNoDeviceAndDemoStaysOffline) {
    PressLinkButton();  // nothing listens at the unit's address
    EXPECT_EQ(scanEndedWithout, "No Device found.");
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_TRUE(fmMain->rzbMenuLink->Enabled());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
    // Off-line the editor still works on its model.
    fmMain->Memorize->Click();
    EXPECT_EQ(fmMain->FUnitControl->GetWorkingStatus(), 0);
    fmMain->Forget->Click();
}

TEST_F(ConnectFixture, UnitAnsweringIdentifyButNeverTheTypeLeavesEditorOffline) {
    fmMain->FTiming = tiro::link::LinkTiming::Scaled(0.05);
    auto& sim = StartUnit();
    sim.AddFailure(FailureRule::On(Failure::Silence, 0x13));
    PressLinkButton();
    // The link is dropped by the scan's watchdog or by its own missing-answer
    // report; either way the editor ends off-line and not connected.
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmNetwork->Modal(); }, 10000));
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_FALSE(fmMain->FAwaitingConnect);
    EXPECT_FALSE(fmMain->FLinkUp);
    EXPECT_EQ(Codes().front(), 0x10);
}

TEST_F(ConnectFixture, LockedUnitAsksForTheCodeAboutOneSecondLater) {
    StartUnit({.locked = true});
    auto start = std::chrono::steady_clock::now();
    std::chrono::milliseconds shownAfter{0};
    WhenModal unlock(fmLockPassWord, [&] {
        shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        fmLockPassWord->SetModalResult(mrCancel);
    });
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done(); }, 5000))
        << "requests: " << ::testing::PrintToString(Codes());
    EXPECT_EQ(Codes().back(), 0x2C);  // the read waits for the code
    EXPECT_GE(shownAfter.count(), 900);
    EXPECT_LE(shownAfter.count(), 3000);
}

TEST_F(ConnectFixture, SplitFrameArrivesWhole) {
    auto& sim = StartUnit();
    // Every parameter block answer comes in two writes, the last one 3 bytes.
    auto split = FailureRule::On(Failure::SplitWrites, 0x27);
    split.tail = 3;
    split.gap = std::chrono::milliseconds(5);
    sim.AddFailure(split);
    const auto image = patternedImage();
    sim.SetCurrentImage(image);
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete(20000));
    auto model = fmMain->FUnitControl->GetImageBytes();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2));
}

// A unit that answers with a 2-byte reply makes the editor send its last
// frame again, outside the link.
TEST_F(ConnectFixture, ShortReplyResendsTheLastFrame) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(9761);
    inet_pton(AF_INET, kUnitAddress, &addr.sin_addr);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::vector<std::vector<uint8_t>> received;
    std::thread peer([&] {
        int c = accept(listener, nullptr, nullptr);
        if (c < 0) return;
        timeval tv{2, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        for (int i = 0; i < 2; ++i) {
            uint8_t buf[64];
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            received.emplace_back(buf, buf + n);
            if (i == 0) (void)!write(c, "\x01\x02", 2);
        }
        close(c);
    });
    fmMemo->Show();
    fmMemo->moTrace->Clear();
    PressLinkButton();
    peer.join();
    close(listener);
    fmMemo->Hide();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], received[1]);
    EXPECT_EQ(received[0][5], 0x10);
    bool traced = false;
    for (const auto& line : fmMemo->moTrace->Lines()) traced = traced || line.rfind("NET RW 10 02 00 01 01 10 ", 0) == 0;
    EXPECT_TRUE(traced);
}

// Answers shorter than their handler reads are dropped whole; the complete
// answer beside each shows the handler does act on the code.
TEST(ConnectAnswers, ShortAnswersAreIgnored) {
    ASSERT_FALSE(fmMain->AnyLinkOpen());
    fmMain->SetUnitId(1);
    LinkRecorder link;
    link.Attach();
    struct Case {
        const char* what;
        uint8_t code;
        std::vector<uint8_t> payload;
        int sent;  // the code of the one request it sends, or -1 for none
    };
    const Case cases[] = {
        {"lock status of 5 bytes", 0x2C, {0, 0, 0, 0, 0}, -1},
        {"lock status", 0x2C, {0, 0, 0, 0, 0, 0}, 0x22},
        {"address of 3 bytes", 0xB0, {10, 0, 0}, -1},
        {"address", 0xB0, {192, 168, 1, 101}, 0x29},
        {"preset number without its byte", 0x14, {}, -1},
        {"preset name without its index", 0x29, {}, -1},
        {"preset name without the name", 0x29, {11}, 0x27},
        {"parameter block without its number", 0x24, {}, -1},
        {"code answer without its result", 0x2D, {0}, -1},
        {"input levels, short", 0x42, {1, 2, 3}, -1},
        {"output levels, short", 0x43, {1}, -1},
        {"unit information, empty", 0x19, {}, -1},
    };
    const std::uint32_t ip = fmMain->FUnitIp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.frames.clear();
        fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, c.code, c.payload));
        if (c.sent < 0) {
            EXPECT_TRUE(link.frames.empty());
        } else {
            ASSERT_EQ(link.frames.size(), 1u);
            EXPECT_EQ(link.frames[0][5], c.sent);
        }
        EXPECT_EQ(fmMain->FOperationState, TfmMain::ssIdle);
        EXPECT_EQ(fmMain->FUnitIp, ip);
    }
    EXPECT_FALSE(fmMain->tmProcessShow->Enabled());
    EXPECT_FALSE(fmMain->tmUnlock->Enabled());
}

} // namespace
