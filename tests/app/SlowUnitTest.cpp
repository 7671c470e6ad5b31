// A unit that answers slower than the level polling asks, against the real
// editor over TCP: an edit still reaches it in one turn of the queue however
// long the editor has stood idle, and quitting waits for the edits the unit
// has not taken yet. Each quit ends the program, so every test of
// SlowUnitQuit runs in a process of its own.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tiro::sim::Failure;
using tiro::sim::FailureRule;

constexpr uint8_t kMuteCode = 0x35;

bool isLevelRequest(uint8_t code) { return code == CM_MCS_READ_IN_LEVEL || code == CM_MCS_READ_OUT_LEVEL; }

// Every answer of the unit `ms` late from now on.
void answerLate(tiro::sim::SimUnit& unit, std::chrono::milliseconds ms) {
    FailureRule rule = FailureRule::On(Failure::Delay);
    rule.delay = ms;
    unit.AddFailure(rule);
}

size_t levelRequestsQueued() {
    size_t n = 0;
    for (const auto& f : fmMain->FNetProc->QueuedFrames()) n += f.size() > 5 && isLevelRequest(f[5]);
    return n;
}

std::vector<tiro::sim::RecordedRequest> requestsSince(const tiro::sim::SimUnit& unit, Clock::time_point since) {
    std::vector<tiro::sim::RecordedRequest> out;
    for (const auto& r : unit.Requests())
        if (r.at >= since) out.push_back(r);
    return out;
}

// The first request with `code` the unit received after `since`, if any.
std::optional<tiro::sim::RecordedRequest> firstSince(const tiro::sim::SimUnit& unit, uint8_t code,
                                                     Clock::time_point since) {
    for (const auto& r : requestsSince(unit, since))
        if (r.code == code) return r;
    return std::nullopt;
}

// ---------------------------------------------------------------- polling

class SlowUnitPolling : public WindowFixture, public ::testing::WithParamInterface<int> {
protected:
    TForm* Shown() const override { return fmInGain; }
};

// The unit answers every request late; the editor stands idle while a number
// of level requests come and go, then In1's mute is clicked. The queue never
// holds more than one level request, the two kinds still alternate, and the
// mute reaches the unit within one answer time of the unit, not after a
// backlog that grew with the idle time.
TEST_P(SlowUnitPolling, AnEditReachesTheUnitInOneTurnWhateverTheIdleTime) {
    const auto delay = std::chrono::milliseconds(GetParam());
    auto& unit = sim.Connect();
    ASSERT_NE(fmMain->FNetProc, nullptr);
    answerLate(unit, delay);
    const auto idleFrom = Clock::now();

    constexpr size_t kIdlePolls = 10;
    size_t mostQueued = 0;
    auto polls = [&] {
        std::vector<uint8_t> codes;
        for (const auto& r : requestsSince(unit, idleFrom))
            if (isLevelRequest(r.code)) codes.push_back(r.code);
        return codes;
    };
    ASSERT_TRUE(TestDriver::WaitFor(
        [&] {
            mostQueued = std::max(mostQueued, levelRequestsQueued());
            return polls().size() >= kIdlePolls;
        },
        60000));
    EXPECT_LE(mostQueued, 1u) << "level requests piled up in the queue";
    const auto codes = polls();
    for (size_t k = 1; k < codes.size(); ++k) EXPECT_NE(codes[k], codes[k - 1]) << "level request " << k;

    GainStrip& strip = fmInGain->Strip(0);
    const auto clicked = Clock::now();
    TestDriver::Click(strip.mute);
    EXPECT_TRUE(strip.mute->Down());
    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(unit, kMuteCode, clicked).has_value(); }, 60000));
    const auto mute = *firstSince(unit, kMuteCode, clicked);
    EXPECT_EQ(mute.payload, (std::vector<uint8_t>{0, 1}));
    // At most the level request on the wire is answered first; a second on
    // top covers a loaded machine, and a backlog of the idle time is far
    // beyond it at every delay but 0.
    EXPECT_LT(mute.at - clicked, 2 * delay + 1s) << "the mute took "
                                                 << std::chrono::duration_cast<std::chrono::milliseconds>(mute.at - clicked).count()
                                                 << " ms";
    unit.ClearFailures();
}

INSTANTIATE_TEST_SUITE_P(DelayMs, SlowUnitPolling, ::testing::Values(0, 300, 600),
                         [](const auto& info) { return std::to_string(info.param); });

// ---------------------------------------------------------------- quit

// Connected to the simulated unit with In1's gain window shown, polling
// running, and the unit's answers changed by `slow`; `timing` changes the
// editor's timing before it connects.
struct QuitScene {
    explicit QuitScene(const std::function<void(tiro::sim::SimUnit&)>& slow,
                       const std::function<void(tiro::link::LinkTiming&)>& timing = {}) {
        useRealLink();
        if (timing) timing(fmMain->FTiming);
        RefreshDefaults();
        TestDriver::ShowForm(fmInGain);
        unit = &sim.Connect();
        slow(*unit);
    }

    // In1's mute clicked while a level request is on the wire, so that it
    // waits in the queue behind it.
    bool ClickMuteBehindALevelRequest() {
        auto& link = *fmMain->FNetProc;
        if (!TestDriver::WaitFor(
                [&] {
                    const auto onWire = link.WireRequestCode();
                    return link.IsBusy() && onWire && isLevelRequest(*onWire) && link.QueuedCount() == 0;
                },
                10000))
            return false;
        clicked = Clock::now();
        TestDriver::Click(fmInGain->Strip(0).mute);
        const auto queued = fmMain->FNetProc->QueuedFrames();
        return fmInGain->Strip(0).mute->Down() && queued.size() == 1 && queued[0][5] == kMuteCode;
    }

    SimConnection sim;
    tiro::sim::SimUnit* unit = nullptr;
    Clock::time_point clicked;
};

// Notes what the screen showed while the program quit, from inside
// whatever loop runs.
class ScreenWatch {
public:
    ScreenWatch() : FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [this](TObject*) {
                           if (fmProcess->Modal() && fmProcess->Visible()) progressShown = true;
                           if (fmNetwork->Visible()) connectWindowShown = true;
                       }});
    }
    bool progressShown = false;
    bool connectWindowShown = false;

private:
    TComponent FOwner;
    TTimer* FTimer;
};

// File > Quit with the mute still queued behind a level request of a slow
// unit: the program stays busy until the unit has taken the mute, then the
// disconnect goes out after it and the program ends.
TEST(SlowUnitQuit, TheQueuedEditReachesTheUnitBeforeTheDisconnect) {
    QuitScene scene([](tiro::sim::SimUnit& u) { answerLate(u, 600ms); });
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
    ScreenWatch watch;
    Clock::time_point ok;
    WhenModal exitDialog(fmExit, [&] {
        ok = Clock::now();
        TestDriver::Click(fmExit->btnOK);
    });
    ASSERT_TRUE(ChooseMainMenu(fmMain->Exit));
    const auto ended = Clock::now();
    ASSERT_TRUE(exitDialog.Done());

    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(fmMain->AnyLinkOpen());
    EXPECT_TRUE(watch.progressShown) << "the program did not show that it was busy";
    EXPECT_TRUE(DialogSeam::History().empty()) << "asked, though the unit took everything";
    EXPECT_LT(ended - ok, std::chrono::milliseconds(fmMain->FTiming.quitWaitMs));

    // The unit reads the disconnect as the connection closes.
    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(*scene.unit, CM_MCS_DISCONNECT, scene.clicked).has_value(); },
                                    10000));
    std::vector<uint8_t> after;
    for (const auto& r : requestsSince(*scene.unit, scene.clicked))
        if (!isLevelRequest(r.code)) after.push_back(r.code);
    EXPECT_EQ(after, (std::vector<uint8_t>{kMuteCode, CM_MCS_DISCONNECT}));
    EXPECT_EQ(scene.unit->Requests().back().code, CM_MCS_DISCONNECT) << "a request went out after the disconnect";
}

// The unit stops answering; the close box, then OK. When the wait runs out
// the user is asked: "wait" waits another while and asks again; "quit
// anyway" ends the program, the unit still told the editor has gone.
TEST(SlowUnitQuit, ASilentUnitAsksThenWaitWaitsAndQuitAnywayEnds) {
    QuitScene scene([](tiro::sim::SimUnit& u) { u.AddFailure(FailureRule::On(Failure::Silence)); },
                    [](tiro::link::LinkTiming& t) { t.quitWaitMs = 1000; });
    const auto wait = std::chrono::milliseconds(fmMain->FTiming.quitWaitMs);
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
    DialogSeam::SetNextAnswer(IDNO);   // wait
    DialogSeam::SetNextAnswer(IDYES);  // quit anyway
    ScreenWatch watch;

    TestDriver::CloseBox(fmMain);
    ASSERT_TRUE(fmExit->Visible());
    const auto ok = Clock::now();
    TestDriver::Click(fmExit->btnOK);
    const auto ended = Clock::now();

    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(watch.progressShown);
    const auto& asked = DialogSeam::History();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& a : asked) EXPECT_NE(a.text.find("may not have reached the unit"), std::string::npos) << a.text;
    // Asked after one wait, and again only after another: "wait" waited;
    // "quit anyway" ended the program at once.
    EXPECT_GE(ended - ok, 2 * wait) << "\"wait\" did not wait";
    EXPECT_LT(ended - ok, 3 * wait) << "\"quit anyway\" did not end at once";

    ASSERT_TRUE(TestDriver::WaitFor([&] { return firstSince(*scene.unit, CM_MCS_DISCONNECT, scene.clicked).has_value(); },
                                    10000));
    EXPECT_FALSE(firstSince(*scene.unit, kMuteCode, scene.clicked).has_value()) << "a silent unit took the mute";
}

// The unit stops answering and the link reports it while the program waits:
// the user is told, and the program ends without offering to connect again.
TEST(SlowUnitQuit, ALinkLostWhileWaitingIsToldAndTheProgramEnds) {
    // A short answer time-out, so that the link gives up on the unit well
    // within the quit's wait.
    QuitScene scene([](tiro::sim::SimUnit& u) { u.AddFailure(FailureRule::On(Failure::Silence)); },
                    [](tiro::link::LinkTiming& t) {
                        t.otherTypeCheckedTimeoutMs = 200;
                        t.quitWaitMs = 20000;
                    });
    ASSERT_TRUE(scene.ClickMuteBehindALevelRequest());
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
    ScreenWatch watch;

    TestDriver::CloseBox(fmMain);
    const auto ok = Clock::now();
    TestDriver::Click(fmExit->btnOK);
    const auto ended = Clock::now();

    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(watch.connectWindowShown);
    EXPECT_FALSE(fmNetwork->Visible());
    ASSERT_EQ(DialogSeam::History().size(), 1u);
    EXPECT_NE(DialogSeam::History()[0].text.find("may not have reached the unit"), std::string::npos);
    EXPECT_LT(ended - ok, std::chrono::milliseconds(fmMain->FTiming.quitWaitMs)) << "waited out the whole quit wait";
    EXPECT_FALSE(firstSince(*scene.unit, kMuteCode, scene.clicked).has_value());
}

} // namespace
