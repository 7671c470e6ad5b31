// The editor against the simulated unit over TCP at the unit's default
// address (loopback in the test's own network namespace): the scan, the
// connect chain, the full read, the identity checks and the failures.

#include "app/Globals.h"
#include "device/DefaultImage.h"
#include "device/McsCommands.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimHidDevice.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace apptest;
using tiro::sim::Failure;
using tiro::sim::FailureRule;

// The unit's default address; loopback inside the test's namespace.
constexpr const char* kUnitAddress = "192.168.1.101";

class ConnectFixture : public EditorTest {
protected:
    void TearDown() override {
        EditorTest::TearDown();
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
    void PressLinkButton(const std::string& screenshot = {}) {
        TComponent owner(nullptr);
        TTimer* demo = owner.Own<TTimer>(&owner);
        demo->Apply({.Enabled = true, .Interval = 20, .OnTimer = [&](TObject*) {
                         if (fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) {
                             scanEndedWithout = fmNetwork->lblScan->Caption();
                             if (!screenshot.empty()) TestDriver::RenderToPng(fmNetwork, outputPath(screenshot));
                             TestDriver::Click(fmNetwork->btnExit);
                         }
                     }});
        TestDriver::Click(fmMain->rzbMenuLink);
        demo->SetEnabled(false);
    }

    bool WaitReadComplete(int ms = 30000) {
        return TestDriver::WaitFor([] { return fmMain->FLinkUp && !fmMain->Reading() && !fmProcess->Visible() &&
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
    // The poll that ends the read reaches the unit after the editor has
    // ended the read: its request is counted once it has arrived.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return Codes().size() >= expected.size(); }, 20000)) << Codes().size();
    std::vector<uint8_t> codes = Codes();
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
    ASSERT_TRUE(TestDriver::WaitFor([&] { return Codes().size() >= expected.size() + 4; }, 20000));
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
    // Once the progress window's own timer is no longer due, it cannot open.
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->tmProcessShow->Enabled(); }, 10000));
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
        std::optional<TfmMain::LinkLife> lifeWhileShown;
        WhenModal message(fmInformation, [&] {
            shown = fmInformation->lbMessage->Caption();
            openWhileShown = fmMain->AnyLinkOpen();
            lifeWhileShown = fmMain->Life();
            TestDriver::Click(fmInformation->btnOK);
        });
        PressLinkButton();
        if (!c.message) {
            EXPECT_TRUE(WaitReadComplete());
            EXPECT_FALSE(message.Done());
        } else {
            EXPECT_TRUE(TestDriver::WaitFor([&] { return message.Done() && !fmMain->AnyLinkOpen(); }, 10000))
                << "message shown: " << message.Done() << ", link open: " << fmMain->AnyLinkOpen()
                << ", requests: " << ::testing::PrintToString(Codes());
            EXPECT_EQ(shown, c.message);
            EXPECT_TRUE(openWhileShown) << "the link closes only after the message";
            // Its disconnect was handed over before the message came: the
            // link takes nothing more, and says so.
            EXPECT_EQ(lifeWhileShown, TfmMain::LinkLife::Disconnecting);
            EXPECT_FALSE(fmMain->IsConnected());
            EXPECT_FALSE(fmMain->FLinkUp);
            // The disconnect request went out before the link closed.
            EXPECT_EQ(Codes(), (std::vector<uint8_t>{0x10, 0x13, 0x11}));
        }
        TearDown();
    }
}

// The attempt ends with its connection: left open, the unit that answered
// the connect would be held by an editor that is off-line and never says
// goodbye, and the next scan would go on over it.
TEST_F(ConnectFixture, AnswerFromAnotherUnitEndsTheNetworkAttempt) {
    StartUnit({.unitId = 5});
    PressLinkButton();
    EXPECT_EQ(scanEndedWithout, "No Device found.");
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_EQ(fmMain->GetUnitId(), 1);
    EXPECT_EQ(Codes(), std::vector<uint8_t>{0x10});
    EXPECT_TRUE(server->WaitForClosures(1, std::chrono::seconds(10))) << "the connection to the unit stayed open";
    EXPECT_EQ(server->OpenConnections(), 0u);
}

TEST_F(ConnectFixture, ScanWithoutUnitEndsInNoDeviceAndDemoStaysOffline) {
    PressLinkButton("connect-window-no-device.png");  // nothing listens at the unit's address
    EXPECT_EQ(scanEndedWithout, "No Device found.");
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_TRUE(fmMain->rzbMenuLink->Enabled());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
    // Off-line the editor still works on its model.
    EXPECT_TRUE(apptest::ChooseMainMenu({"Working Status", "Memorize"}));
    EXPECT_EQ(fmMain->FUnitControl->GetWorkingStatus(), 0);
    EXPECT_TRUE(apptest::ChooseMainMenu({"Working Status", "Forget"}));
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
    ASSERT_FALSE(Codes().empty()) << "the unit was never asked";
    EXPECT_EQ(Codes().front(), 0x10);
}

// The scan before found a unit (a connection that has ended since, as after
// the unlock code was cancelled): this scan starts with nothing found, and
// a unit that never answers the type is not taken for found.
TEST_F(ConnectFixture, AScanTakesNothingFoundFromTheScanBefore) {
    fmNetwork->SetLinkResult(true);
    fmNetwork->tmConnect->SetEnabled(false);
    fmMain->FTiming = tiro::link::LinkTiming::Scaled(0.05);
    auto& sim = StartUnit();
    sim.AddFailure(FailureRule::On(Failure::Silence, 0x13));
    PressLinkButton();
    ASSERT_FALSE(scanEndedWithout.empty()) << "the connect window closed as if the unit had been found";
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen() && !fmNetwork->Modal(); }, 10000));
    EXPECT_FALSE(fmMain->IsConnected());
}

// The scan before found a unit a moment ago and the close of its window is
// still due when the user scans again: the new scan finds the unit and
// reads it, its link untouched by the old scan's timer.
TEST_F(ConnectFixture, AScanStartsWithNoTimerOfTheScanBeforeDue) {
    fmNetwork->SetLinkResult(true);
    ASSERT_TRUE(fmNetwork->tmConnect->Enabled());
    StartUnit();
    PressLinkButton();
    EXPECT_EQ(scanEndedWithout, "");
    EXPECT_TRUE(WaitReadComplete()) << ::testing::PrintToString(Codes());
}

TEST_F(ConnectFixture, LockedUnitAsksForTheCodeAboutOneSecondLater) {
    // Timed from the unit's report of its lock (its arrival at the unit
    // comes before the answer): the link's opening and the read before it
    // take whatever a loaded machine makes of them.
    auto& sim = StartUnit({.locked = true});
    std::chrono::steady_clock::time_point shownAt{};
    WhenModal unlock(fmLockPassWord, [&] {
        shownAt = std::chrono::steady_clock::now();
        TestDriver::Click(fmLockPassWord->bnCancel);
    });
    PressLinkButton();
    ASSERT_TRUE(TestDriver::WaitFor([&] { return unlock.Done(); }, 10000))
        << "requests: " << ::testing::PrintToString(Codes());
    EXPECT_EQ(Codes().back(), 0x2C);  // the read waits for the code
    std::optional<std::chrono::steady_clock::time_point> lockAskedAt;
    for (const auto& r : sim.Requests())
        if (r.code == CM_MCS_READ_LOCK && !lockAskedAt) lockAskedAt = r.at;
    ASSERT_TRUE(lockAskedAt);
    const auto shownAfter = std::chrono::duration_cast<std::chrono::milliseconds>(shownAt - *lockAskedAt);
    EXPECT_GE(shownAfter.count(), 900);
    EXPECT_LE(shownAfter.count(), 3000);
}

// TCP keeps no frame boundaries: a frame whose last bytes come in a read of
// their own is still one frame. The unit's type text is made 52 characters
// long, so its answer is a 61-byte frame arriving as 58 + 3; the parameter
// blocks (60-byte frames) arrive as 57 + 3.
TEST_F(ConnectFixture, SplitFrameArrivesWhole) {
    auto& sim = StartUnit();
    const std::string identity = "TIRO47 V010 " + std::string(40, '-');
    sim.SetIdentity(identity);
    for (uint8_t code : {0x13, 0x27}) {
        auto split = FailureRule::On(Failure::SplitWrites, code);
        split.tail = 3;
        split.gap = std::chrono::milliseconds(20);
        sim.AddFailure(split);
    }
    const auto image = patternedImage();
    sim.SetCurrentImage(image);
    // A lost tail would leave its block unanswered and asked for again when
    // the answer time-out runs out; so would a loaded machine that takes a
    // second over a block (66 block requests were seen under a sanitizer).
    // The read's time-out is made longer than any such delay: a lost tail
    // then stalls the read past its deadline instead.
    fmMain->FTiming.otherTypeCheckedTimeoutMs = 15000;
    fmHidData->Show();
    fmHidData->hbHidData->Clear();
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete(20000));
    fmHidData->Hide();
    auto model = fmMain->FUnitControl->GetImageBytes();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2));

    // The 3-byte tails continued their frames: nothing was asked for again.
    const auto codes = Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x13), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x27), 45);
    // Each read is traced with exactly the bytes it brought.
    std::map<int, int> readsOfLength;
    int resends = 0;
    for (const auto& line : fmHidData->hbHidData->Items()) {
        if (line.rfind("NET RW ", 0) == 0) ++resends;
        if (line.rfind("NET R ", 0) != 0) continue;
        std::istringstream bytes(line.substr(6));
        int count = 0;
        for (std::string b; bytes >> b;) ++count;
        ++readsOfLength[count];
    }
    // A busy machine may still take both writes of a frame in one read; the
    // tails that did come alone are what this test is about.
    EXPECT_GE(readsOfLength[3], 1);
    EXPECT_LE(readsOfLength[3], 46);
    EXPECT_EQ(readsOfLength[58] + readsOfLength[61], 1);
    // The last block holds the image's last 8 bytes only.
    EXPECT_EQ(readsOfLength[57] + readsOfLength[60], 44);
    EXPECT_EQ(resends, 0);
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
    fmHidData->Show();
    fmHidData->hbHidData->Clear();
    PressLinkButton();
    peer.join();
    close(listener);
    fmHidData->Hide();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], received[1]);
    EXPECT_EQ(received[0][5], 0x10);
    bool traced = false;
    for (const auto& line : fmHidData->hbHidData->Items()) traced = traced || line.rfind("NET RW 10 02 00 01 01 10 ", 0) == 0;
    EXPECT_TRUE(traced);
}

// Sets environment variables while it lives (nullptr: unset) and puts back
// what they held before.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<std::string, const char*>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name.c_str());
            FSaved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) setenv(name.c_str(), value, 1);
            else unsetenv(name.c_str());
        }
    }
    ~ScopedEnvironment() {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it) {
            if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
            else unsetenv(it->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// A loopback port that refuses connections: bound, then let go.
int refusingLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    socklen_t len = sizeof addr;
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    close(s);
    return bound ? ntohs(addr.sin_port) : 0;
}

// Desktops often name a web proxy in the environment, and Qt follows it for
// every socket it is not told otherwise about (it reads the variables at
// each connection, so setting them here is what a user's session does).
// The proxy named is a port nobody listens on: a connection made through it
// fails, and the unit would not be found. Both ways the editor dials the
// unit go direct: the scan, and the network setup's "Set", which dials the
// address again.
TEST_F(ConnectFixture, AWebProxyInTheEnvironmentIsNotUsedToReachTheUnit) {
    const int port = refusingLoopbackPort();
    ASSERT_NE(port, 0);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port);
    const char* p = proxy.c_str();
    const ScopedEnvironment env({{"http_proxy", p},
                                 {"https_proxy", p},
                                 {"all_proxy", p},
                                 {"HTTP_PROXY", p},
                                 {"HTTPS_PROXY", p},
                                 {"ALL_PROXY", p},
                                 {"no_proxy", nullptr},
                                 {"NO_PROXY", nullptr}});
    auto& sim = StartUnit();
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete()) << "scan ended: " << scanEndedWithout;
    EXPECT_EQ(sim.Requests().front().code, CM_MCS_CONNECT);
    EXPECT_EQ(server->AcceptedConnections(), 1u);

    backOffline();
    WhenModal setup(fmNetworkSetup, [] { TestDriver::Click(fmNetworkSetup->bnSet); });
    ASSERT_TRUE(apptest::ChooseMainMenu({"Setting ID/IP"}));
    EXPECT_TRUE(setup.Done());
    EXPECT_TRUE(TestDriver::WaitFor([&] { return server->AcceptedConnections() == 2 && fmMain->ClientSocket->Connected(); },
                                    10000));
}

// The network link writes from its own thread, the disconnect on quit from
// the user-interface thread, and then the connection closes before the
// event loop runs again: every byte still reaches the unit, in order.
TEST(ClientSocket, WhatWasHandedOverIsWrittenBeforeTheConnectionCloses) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    TComponent owner(nullptr);
    auto* client = owner.Own<TClientSocket>(&owner);
    client->Apply({.Address = "127.0.0.1", .Port = ntohs(addr.sin_port)});
    client->SetActive(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return client->Connected(); }, 10000));
    const int peer = accept(listener, nullptr, nullptr);
    close(listener);
    ASSERT_GE(peer, 0);

    const std::vector<uint8_t> level = {1, 2, 3, 4}, other = {5, 6}, last = {7, 8, 9};
    std::thread io([&] {
        client->SendBuf(level.data(), static_cast<int>(level.size()));
        client->SendBuf(other.data(), static_cast<int>(other.size()));
    });
    io.join();
    client->SendBuf(last.data(), static_cast<int>(last.size()));
    client->SetActive(false);

    std::vector<uint8_t> received;
    timeval tv{5, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    uint8_t buf[64];
    for (ssize_t n; (n = read(peer, buf, sizeof buf)) > 0;) received.insert(received.end(), buf, buf + n);
    close(peer);
    EXPECT_EQ(received, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The answer to the connect request of a link the scan gave up (its time
// limit ran out first on a slow machine) reaches the main window after the
// link was closed: it connects nothing and sends nothing.
using ConnectAnswers = EditorTest;

TEST_F(ConnectAnswers, AConnectAnswerNobodyAwaitsConnectsNothing) {
    ASSERT_FALSE(fmMain->AnyLinkOpen());
    ASSERT_FALSE(fmMain->FAwaitingConnect);
    fmMain->SetUnitId(1);
    LinkRecorder link;
    link.Attach();
    fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, CM_MCS_CONNECT, {}));
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_TRUE(link.frames.empty());
}

// The answers that move a read on, coming when no read runs (a resend's
// late answer after the read has ended, a unit that answers twice): they
// ask the unit for nothing, start no timer and change neither the state
// nor the model's preset lists.
TEST_F(ConnectAnswers, AReadsAnswersActOnNothingWhenNoReadRuns) {
    ASSERT_FALSE(fmMain->AnyLinkOpen());
    ASSERT_FALSE(fmMain->OperationRuns());
    fmMain->SetUnitId(1);
    LinkRecorder link;
    link.Attach();
    const std::string fourth = fmRecallPreset->PresetName(4);
    std::vector<uint8_t> name{3};
    for (char c : std::string("Late answer   ")) name.push_back(static_cast<uint8_t>(c));
    const struct {
        const char* what;
        uint8_t code;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"lock status, locked", 0x2C, {0, 0, 0, 0, 0, 1}},
        {"lock status, unlocked", 0x2C, {0, 0, 0, 0, 0, 0}},
        {"preset flags", 0x22, std::vector<uint8_t>(12, 0xFF)},
        {"current preset", 0x14, {4}},
        {"address", 0xB0, {10, 0, 0, 7}},
        {"preset name", 0x29, name},
        {"parameter block", 0x24, std::vector<uint8_t>(51, 5)},
    };
    const std::uint32_t ip = fmMain->FUnitIp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fmMain->OnDeviceAnswer(tiro::sim::BuildAnswerFrame(1, c.code, c.payload));
        EXPECT_TRUE(link.frames.empty());
        EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
        EXPECT_FALSE(fmMain->OperationRuns());
        EXPECT_FALSE(fmMain->tmProcessShow->Enabled());
        EXPECT_FALSE(fmMain->tmUnlock->Enabled());
    }
    EXPECT_EQ(fmMain->FUnitIp, ip);
    EXPECT_EQ(fmRecallPreset->PresetName(4), fourth);
}

// Answers shorter than their handler reads are dropped whole; the complete
// answer beside each shows the handler does act on the code. They come
// while a read runs, which is when the unit sends them.
TEST_F(ConnectAnswers, ShortAnswersAreIgnored) {
    ASSERT_FALSE(fmMain->AnyLinkOpen());
    fmMain->SetUnitId(1);
    LinkRecorder link;
    link.Attach();
    // As the unit's answer to the connect request starts it.
    ASSERT_TRUE(fmMain->StartOperation(TfmMain::Operation::Read));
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
        EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
        EXPECT_EQ(fmMain->FUnitIp, ip);
    }
    EXPECT_FALSE(fmMain->tmProcessShow->Enabled());
    EXPECT_FALSE(fmMain->tmUnlock->Enabled());
}

// Levels over the real link: the requests alternate, the gain windows'
// meters follow the unit, and closing the link stops polling and clears them.
TEST_F(ConnectFixture, MetersFollowTheUnitAndClearWhenTheLinkCloses) {
    auto& sim = StartUnit();
    sim.ConfigureLevels([](tiro::sim::LevelGenerator& g) {
        g.SetInputLevel(0, 0.5f);    // -6.02 dB
        g.SetInputLevel(2, 0.05f);   // -26.02 dB
        g.SetOutputLevel(0, 0.1f);   // -20 dB
        g.SetOutputLevel(1, 0.02f);  // -33.98 dB, whole dB -33
    });
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete());
    auto meter = [](TForm* form, const std::string& name) { return form->Find<TVrLevelBar>(name)->Position(); };
    ASSERT_TRUE(TestDriver::WaitFor([&] { return meter(fmInGain, "pbLevelInA") == 99 && meter(fmOutGain, "pbLevelOutA") == 61; },
                                    10000));
    EXPECT_EQ(meter(fmInGain, "pbLevelInC"), 44);
    EXPECT_EQ(meter(fmOutGain, "pbLevelOutB"), 25);
    EXPECT_EQ(fmGateIn[0]->pbLevel->Position(), 99);
    EXPECT_EQ(fmCompOut[0]->pbLevel->Position(), 61);

    // The two requests take turns, one per tick of the poll timer.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return sim.Requests().size() >= 63 + 8; }, 10000));
    std::vector<tiro::sim::RecordedRequest> polls;
    for (const auto& r : sim.Requests())
        if (r.code == 0x42 || r.code == 0x43) polls.push_back(r);
    ASSERT_GE(polls.size(), 6u);
    for (size_t i = 1; i < polls.size(); ++i) EXPECT_NE(polls[i].code, polls[i - 1].code) << "poll " << i;
    // Polling starts as the last block's answer comes in, after its request
    // reached the unit; from there the n-th poll takes n ticks at least,
    // less a tenth (a coarse timer may come up to 5% early on every tick,
    // and that adds up). A loaded machine makes ticks only late,
    // and a late one is followed by one on time: the count since the start
    // holds where the gaps between polls would not.
    std::optional<std::chrono::steady_clock::time_point> lastBlockAsked;
    for (const auto& r : sim.Requests())
        if (r.code == CM_MCS_READ_BLOCK && r.at < polls.front().at) lastBlockAsked = r.at;
    ASSERT_TRUE(lastBlockAsked);
    for (size_t i = 0; i < polls.size(); ++i)
        EXPECT_GE(polls[i].at - *lastBlockAsked, std::chrono::milliseconds(180) * static_cast<int>(i + 1)) << "poll " << i;

    // Screens of the running editor: the main window and a window with meters.
    sim.ConfigureLevels([](tiro::sim::LevelGenerator& g) {
        for (size_t k = 0; k < 8; ++k) g.SetInputLevel(k, 0.08f + 0.1f * static_cast<float>(k));
        g.SetAnimated(true);
    });
    fmInGain->Show();
    // The meters show the new levels once two more level answers came.
    const auto levelRequests = [&] {
        const auto codes = Codes();
        return std::count(codes.begin(), codes.end(), 0x42);
    };
    const auto levelsBefore = levelRequests();
    EXPECT_TRUE(TestDriver::WaitFor([&] { return levelRequests() >= levelsBefore + 2; }, 10000));
    TestDriver::RenderToPng(fmMain, outputPath("main-window-connected-polling.png"));
    TestDriver::RenderToPng(fmInGain, outputPath("input-gain-connected-polling.png"));
    fmInGain->Hide();

    // Disconnecting stops the polling and empties the meters.
    TestDriver::Click(fmMain->rzbMenuLink);
    ASSERT_TRUE(TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000));
    EXPECT_FALSE(fmMain->tmInLevelDet->Enabled());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "");
    EXPECT_EQ(fmMain->Caption(), "Tiro47 DSP Processor Editor V1.03");
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(meter(fmInGain, "pbLevelIn" + Letter(k)), 0);
        EXPECT_EQ(meter(fmOutGain, "pbLevelOut" + Letter(k)), 0);
        EXPECT_EQ(fmGateIn[k]->pbLevel->Position(), 0);
    }
    const auto asked = Codes();
    EXPECT_NE(std::find(asked.begin() + 63, asked.end(), 0x11), asked.end()) << "no disconnect request";
    const size_t after = sim.Requests().size();
    TestDriver::Wait(500);
    EXPECT_EQ(sim.Requests().size(), after);  // nothing is polled any more
}

TEST_F(ConnectFixture, UnitWithoutDanteHidesTheDanteRows) {
    StartUnit({.dantePresent = false});
    PressLinkButton();
    ASSERT_TRUE(WaitReadComplete());
    ASSERT_TRUE(TestDriver::WaitFor([] { return fmMain->FDanteCheckPending == 0; }, 10000));
    EXPECT_EQ(fmMain->FDantePresent, 0);
    for (int k = 8; k < 16; ++k) {
        EXPECT_FALSE(fmMain->Find<TPanel>("plMatrixIn" + Letter(k))->Visible());
        EXPECT_FALSE(fmMain->Find<TPanel>("plMatrixOut" + Letter(k))->Visible());
    }
    // The routing lines follow on a one-shot timer.
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->tmMatrixDraw->Enabled(); }, 10000));
    TestDriver::RenderToPng(fmMain, outputPath("main-window-connected-no-dante.png"));
}

// The candidates of one scan: a claimed USB unit leads, then every serial
// port in order. Here the USB unit never answers (nothing delivers its
// reports), the first port's unit is silent, and the second port's unit is
// found and read.
TEST_F(ConnectFixture, ScanTriesUsbThenEachSerialPortInTurn) {
    tiro::sim::SimUnit usbUnit, silentUnit, serialUnit;
    silentUnit.AddFailure(FailureRule::On(Failure::Silence));
    tiro::sim::SimPty silentPort(silentUnit), unitPort(serialUnit);
    ASSERT_TRUE(silentPort.Start());
    ASSERT_TRUE(unitPort.Start());
    const std::string first = silentPort.SlavePath(), second = unitPort.SlavePath();
    setenv("TIRO_EXTRA_SERIAL_PORTS", (first + ":" + second).c_str(), 1);
    // The USB unit is handed over as a claimed one; the editor lets go of it
    // before the unit goes, however the test ends.
    struct LetGo {
        ~LetGo() {
            fmMain->CloseLink();
            fmMain->SetHidDevice(nullptr);
            unsetenv("TIRO_EXTRA_SERIAL_PORTS");
        }
    } letGo;
    fmMain->SetHidDevice(std::make_shared<tiro::sim::SimHidDevice>(usbUnit));

    std::vector<std::string> steps;
    TComponent owner(nullptr);
    TTimer* watch = owner.Own<TTimer>(&owner);
    watch->Apply({.Enabled = true, .Interval = 5, .OnTimer = [&](TObject*) {
                      const std::string step = fmNetwork->lblDeviceID->Caption() + " " + fmNetwork->lblScan->Caption();
                      if (fmNetwork->Visible() && (steps.empty() || steps.back() != step)) {
                          if (steps.empty()) TestDriver::RenderToPng(fmNetwork, outputPath("connect-window-scanning.png"));
                          steps.push_back(step);
                      }
                  }});
    PressLinkButton();
    const bool read = WaitReadComplete(15000);
    watch->SetEnabled(false);
    unsetenv("TIRO_EXTRA_SERIAL_PORTS");
    EXPECT_TRUE(read) << ::testing::PrintToString(steps);

    auto seen = [&](const std::string& step) { return std::find(steps.begin(), steps.end(), step) - steps.begin(); };
    const auto usb = seen("1/3 Scan USB"), port1 = seen("2/3 Scaning" + first + " ......"),
               port2 = seen("3/3 Scaning" + second + " ......");
    EXPECT_LT(usb, port1) << ::testing::PrintToString(steps);
    EXPECT_LT(port1, port2) << ::testing::PrintToString(steps);
    EXPECT_LT(port2, static_cast<long>(steps.size())) << ::testing::PrintToString(steps);
    // Every candidate was asked who it is.
    ASSERT_FALSE(usbUnit.Requests().empty());
    EXPECT_EQ(usbUnit.Requests().front().code, 0x10);
    ASSERT_FALSE(silentUnit.Requests().empty());
    EXPECT_EQ(silentUnit.Requests().front().code, 0x10);
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "Connected Port => " + second);

    TearDown();
    silentPort.Stop();
    unitPort.Stop();
}

// A serial unit that goes away is reported at once (the port fails), here
// just as the full read has begun and its progress window is still due to
// open. It must not open any more, on top of the connect window.
TEST_F(ConnectFixture, SerialUnitLostAsTheReadBeginsLeavesNoProgressWindow) {
    tiro::sim::SimUnit serialUnit;
    // The flags answer comes after the scan has closed its window; the
    // request that follows it makes the unit close its port.
    auto late = FailureRule::On(Failure::Delay, CM_MCS_READ_PRESET_FLAGS);
    late.delay = std::chrono::milliseconds(400);
    serialUnit.AddFailure(late);
    serialUnit.AddFailure(FailureRule::On(Failure::Disconnect, CM_MCS_READ_PRESET_NO));
    apptest::SerialUnitOnly serial(serialUnit);
    ASSERT_TRUE(serial.started);

    LinkLossWatch watch;
    PressLinkButton();
    const bool back = TestDriver::WaitFor([&] { return watch.connectWindowBack && !fmNetwork->Visible(); }, 20000);
    // Once the progress window's own timer is no longer due, it cannot open.
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->tmProcessShow->Enabled(); }, 10000));

    EXPECT_TRUE(back);
    EXPECT_TRUE(serial.port.Closed());
    EXPECT_FALSE(watch.rescued) << "the progress window stayed open";
    EXPECT_FALSE(watch.progressShownWithIt);
    EXPECT_FALSE(fmProcess->Visible());
    EXPECT_FALSE(TestDriver::ModalFormShowing());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmMain->tmProcessShow->Enabled());
    EXPECT_EQ(fmMain->rzbMenuLink->Caption(), "OffLine");
    const auto asked = serialUnit.Requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().code, CM_MCS_READ_PRESET_NO);
}

// A unit lost soon after it was found, while the time limit of the scan's
// step would still be running: the connect window says the link broke, and
// no step of the ended scan follows to overwrite that or to scan on.
TEST_F(ConnectFixture, LinkLostSoonAfterTheScanStaysBrokenAndScansNoFurther) {
    tiro::sim::SimUnit serialUnit;
    // The first level request after the read makes the unit close its port.
    serialUnit.AddFailure(FailureRule::On(Failure::Disconnect, CM_MCS_READ_OUT_LEVEL));
    apptest::SerialUnitOnly serial(serialUnit);
    ASSERT_TRUE(serial.started);

    std::string shown;
    bool stepStillDue = true;
    TComponent owner(nullptr);
    TTimer* watch = owner.Own<TTimer>(&owner);
    watch->Apply({.Enabled = true, .Interval = 20, .OnTimer = [&](TObject*) {
                      if (!fmNetwork->Modal() || !fmNetwork->btnExit->Enabled()) return;
                      watch->SetEnabled(false);
                      // Whatever the ended scan still had due comes first.
                      stepStillDue = !TestDriver::WaitFor(
                          [] { return !fmNetwork->tmWatchDog->Enabled() && !fmNetwork->tmConnect->Enabled(); }, 30000);
                      shown = fmNetwork->lblScan->Caption();
                      TestDriver::Click(fmNetwork->btnExit);
                  }});
    PressLinkButton();
    const bool back = TestDriver::WaitFor([&] { return !shown.empty() && !fmNetwork->Visible(); }, 30000);
    watch->SetEnabled(false);

    EXPECT_TRUE(back) << "scan ended: " << scanEndedWithout;
    EXPECT_TRUE(serial.port.Closed());
    EXPECT_FALSE(stepStillDue);
    EXPECT_EQ(shown, "Link Broken");
    EXPECT_FALSE(fmMain->AnyLinkOpen());
}

TEST(ConnectWindow, SerialPortsSortByTheirNumberKeepingTheListedOrderOfEqualOnes) {
    EXPECT_EQ(TfmNetwork::SortPorts({{"/dev/ttyUSB11", 112}, {"/dev/ttyS2", 3}, {"/dev/ttyUSB6", 107}}),
              (std::vector<std::string>{"/dev/ttyS2", "/dev/ttyUSB6", "/dev/ttyUSB11"}));
    EXPECT_EQ(TfmNetwork::SortPorts({{"b", 5}, {"a", 1}, {"c", 5}, {"d", 2}}),
              (std::vector<std::string>{"a", "d", "b", "c"}));
    EXPECT_TRUE(TfmNetwork::SortPorts({}).empty());
}

using LinkOwnership = EditorTest;

TEST_F(LinkOwnership, UnitIdOutsideOneTo250IsIgnored) {
    const struct {
        int id;
        int kept;
    } cases[] = {{7, 7}, {251, 7}, {0, 7}, {-3, 7}, {250, 250}, {1, 1}};
    for (const auto& c : cases) {
        fmMain->SetUnitId(c.id);
        EXPECT_EQ(fmMain->GetUnitId(), c.kept) << c.id;
        EXPECT_EQ(fmMain->lbShowIdNumber->Caption(), "ID : " + std::to_string(c.kept)) << c.id;
    }
}

// Closing after an attempt that did not connect leaves the window as it was,
// but the link state goes with the link: nothing may wait on a closed link.
TEST_F(LinkOwnership, ClosingAfterAFailedAttemptClearsOnlyTheLinkState) {
    ASSERT_FALSE(fmNetwork->GetLinkResult());
    fmMain->FConnected = 1;
    fmMain->FAwaitingConnect = 1;
    fmMain->lbLinkPort->SetCaption("as it was");
    fmMain->CloseLink();
    EXPECT_FALSE(fmMain->IsConnected());
    EXPECT_FALSE(fmMain->FAwaitingConnect);
    EXPECT_EQ(fmMain->lbLinkPort->Caption(), "as it was");
    fmMain->lbLinkPort->SetCaption("");
}

// A read whose progress window has not opened yet ends with the link, also
// after a failed attempt: its step, a follow-up and the window's show go
// with it.
TEST_F(LinkOwnership, ClosingEndsTheRunningOperation) {
    ASSERT_FALSE(fmNetwork->GetLinkResult());
    ASSERT_TRUE(fmMain->StartOperation(TfmMain::Operation::Read));
    fmMain->FFollowUp = 12;
    fmMain->tmProcessShow->SetInterval(60000);
    fmMain->tmProcessShow->SetEnabled(true);
    fmMain->CloseLink();
    EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
    EXPECT_EQ(fmMain->FFollowUp, 0);
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_FALSE(fmMain->tmProcessShow->Enabled());
    EXPECT_FALSE(fmProcess->Visible());
    fmMain->tmProcessShow->SetInterval(100);
}

} // namespace
