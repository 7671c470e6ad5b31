// The simulated unit behind its three front ends: TCP (loopback only, an
// ephemeral port), a pseudo-terminal and the in-process HID device.

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "tests/sim/ScriptedClient.h"
#include "tests/sim/SimHidDevice.h"
#include "tests/sim/SimPty.h"
#include "tests/sim/SimTcpServer.h"

using namespace tiro::sim;
using namespace std::chrono_literals;

namespace {

// Byte i is i * 13 + seed modulo 256: seed 1 gives 1, 14, 27 and so on. Neighbouring 50-byte
// blocks differ, so a block put in the wrong place shows up in a comparison, as does an image made
// with another seed.
Image PatternImage(uint8_t seed)
{
    Image im;
    for (size_t i = 0; i < im.size(); ++i)
        im[i] = static_cast<uint8_t>(i * 13 + seed);
    return im;
}

class TcpUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure in SetUp keeps the test body from running against a server that is not
        // there.
        ASSERT_TRUE(server.Start("127.0.0.1", 0, &error)) << error;
        ASSERT_NE(server.Port(), 0);
    }
    ScriptedClient Connect()
    {
        // ASSERT macros need a function returning void, so a failed connection is recorded with
        // EXPECT and an empty client is returned in its place.
        auto c = ScriptedClient::ConnectTcp("127.0.0.1", server.Port());
        EXPECT_TRUE(c.has_value());
        return c ? std::move(*c) : ScriptedClient{};
    }
    // A client whose first request the unit holds for `delay` before answering.
    ScriptedClient AwaitingALateAnswer(std::chrono::milliseconds delay, std::uint8_t code)
    {
        // No code is given, so the rule is not tied to the request that the caller picks. It is
        // added before the connection is made, so that it is in force when the first frame
        // arrives.
        FailureRule d = FailureRule::On(Failure::Delay);
        d.delay = delay;
        unit.AddFailure(d);
        auto client = Connect();
        EXPECT_TRUE(client.Send(code));
        // Returning once the unit has recorded the request ensures that what the caller does next
        // comes after its arrival.
        EXPECT_TRUE(unit.WaitForRequests(1, 2s));
        return client;
    }

    SimUnit unit;
    // Declared after the unit it refers to and so destroyed first: its destructor joins the
    // serving thread while the unit still exists.
    SimTcpServer server{unit};
};

} // namespace

TEST_F(TcpUnit, ConnectChainAndFullReadReturnTheGivenImage)
{
    const Image given = PatternImage(1);
    unit.SetCurrentImage(given);
    // The stored preset gets another image than the current one, so a read that took its blocks
    // from the preset would fail the comparison. SetCurrentPreset changes the number alone and
    // recalls nothing.
    unit.StoreImageAsPreset(2, PatternImage(2));
    unit.SetCurrentPreset(2);
    auto client = Connect();
    const auto r = client.ConnectAndReadAll();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.identity.substr(0, 11), "TIRO47 V010");
    // The lock answer is a zero, four code bytes and the locked flag, which puts the flag at index
    // 5. The preset flags count from 0, so index 1 is preset 2.
    EXPECT_EQ(r.lockStatus.at(5), 0);
    EXPECT_EQ(r.presetFlags.at(1), 0xFF);
    EXPECT_EQ(r.currentPreset, 2);
    EXPECT_EQ(r.image, given);
    // 0x10, 0x13, 0x2C, 0x22, 0x14, 12 names, 45 blocks, 0x12.
    EXPECT_EQ(unit.RequestCount(), 5u + 12u + 45u + 1u);
    EXPECT_EQ(unit.Requests().front().via, Transport::Tcp);
}

TEST_F(TcpUnit, ShortTailArrivesInItsOwnRead)
{
    FailureRule r = FailureRule::On(Failure::SplitWrites, 0x13);
    // The last 5 bytes become a chunk of their own, written 150 ms after the rest, so that the
    // first read finds the head without them.
    r.tail = 5;
    r.gap = 150ms;
    unit.AddFailure(r);
    auto client = Connect();
    ASSERT_TRUE(client.Send(0x13));
    const Bytes head = client.ReadOnce();
    const Bytes tail = client.ReadOnce();
    EXPECT_EQ(tail.size(), 5u);
    Bytes whole = head;
    whole.insert(whole.end(), tail.begin(), tail.end());
    const auto f = ParseFrame(whole);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->code, 0x13);
}

TEST_F(TcpUnit, TwoFramesInOneWriteArriveTogether)
{
    unit.AddFailure(FailureRule::On(Failure::TwoFramesInOneWrite));
    auto client = Connect();
    ASSERT_TRUE(client.Send(0x14));
    const Bytes got = client.ReadOnce();
    // The expected answer carries unit ID 1 and current preset 0, as the unit starts out here. The
    // rule appends a second copy to the same chunk, hence one read with the frame twice.
    const auto one = BuildAnswerFrame(1, 0x14, Bytes{0});
    Bytes two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(got, two);
}

TEST_F(TcpUnit, GarbageAndDuplicatesStillLeaveWholeFrames)
{
    // Both rules apply to the one request. The noise goes in front of the first frame, while the
    // duplicate is a chunk of its own built without it.
    unit.AddFailure(FailureRule::On(Failure::GarbageBefore, 0x10));
    unit.AddFailure(FailureRule::On(Failure::Duplicate, 0x10));
    auto client = Connect();
    ASSERT_TRUE(client.Send(0x10));
    EXPECT_EQ(client.Receive()->code, 0x10);
    EXPECT_EQ(client.Receive()->code, 0x10) << "the duplicate";
    EXPECT_FALSE(client.Receive(100ms).has_value()) << "and nothing more";
}

TEST_F(TcpUnit, SilenceAndDelay)
{
    unit.AddFailure(FailureRule::On(Failure::Silence, 0x13));
    FailureRule d = FailureRule::On(Failure::Delay, 0x14);
    d.delay = 300ms;
    unit.AddFailure(d);
    auto client = Connect();
    ASSERT_TRUE(client.Send(0x13));
    // This wait must run out before the next request is sent, or an answer to 0x14 could be taken
    // for one to 0x13.
    EXPECT_FALSE(client.Receive(300ms).has_value());
    ASSERT_TRUE(client.Send(0x14));
    EXPECT_FALSE(client.Receive(50ms).has_value()) << "not before its delay";
    EXPECT_TRUE(client.Receive(3000ms).has_value());

    // The unit notes when it answered, once the answer has gone out: the
    // client may read it a moment before the server's thread notes it.
    ASSERT_TRUE(unit.WaitForAnswered(1, 5000ms));
    // A silenced request is recorded like others, so it is entry 0 and the delayed one entry 1.
    const auto requests = unit.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].answeredAt) << "a silenced request is never answered";
    ASSERT_TRUE(requests[1].answeredAt);
    // `at` is taken as the frame is handled, before the delay begins, so the difference spans the
    // whole 300 ms.
    EXPECT_GE(*requests[1].answeredAt - requests[1].at, 300ms);
}

TEST_F(TcpUnit, DisconnectDropsTheConnectionAndTheNextOneIsServed)
{
    // Good for one match: the first 0x27 uses the rule up, and the second connection can complete
    // its full read.
    unit.AddFailure(FailureRule::On(Failure::Disconnect, 0x27).Times(1));
    auto client = Connect();
    ASSERT_TRUE(client.Send(0x27, Bytes{0}));
    EXPECT_TRUE(client.WaitForClose());
    // No wait is needed for these two: the server records the drop and the closure before it
    // closes the socket that the client has just seen close.
    EXPECT_EQ(server.DroppedConnections(), 1u);
    EXPECT_EQ(server.Closures().size(), 1u);
    EXPECT_FALSE(unit.Requests().back().answeredAt) << "dropped instead of answered";

    auto again = Connect();
    const auto r = again.ConnectAndReadAll();
    EXPECT_TRUE(r.ok) << r.error;
}

TEST_F(TcpUnit, ServesTwoClientsAtOnce)
{
    auto a = Connect();
    auto b = Connect();
    // The requests of both clients interleave on the server's single thread. Each client uses its
    // own code, so an answer sent to the wrong connection would show.
    std::thread other([&] {
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(b.Request(0x14)->code, 0x14);
    });
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(a.Request(0x10)->code, 0x10);
    // Joined before counting, so that the 50 requests of each client are in.
    other.join();
    EXPECT_EQ(unit.RequestCount(), 100u);
}

TEST_F(TcpUnit, StopsPromptlyWhileAnAnswerIsDelayed)
{
    // The 60 s delay is far longer than a stop may take, so Stop has to break into the wait of the
    // answer being played.
    auto client = AwaitingALateAnswer(60s, 0x10);
    server.Stop();  // the test's time-out catches a hang here
    EXPECT_TRUE(client.WaitForClose());
}

// The editor closes its link while a late unit still waits to answer its
// last request: the close is noted as the editor made it, not once the unit
// was done waiting, so that what the editor did after its close is not
// taken for something it did before.
TEST_F(TcpUnit, APeerThatClosesWhileAnAnswerIsDelayedIsNotedClosedThen)
{
    auto client = AwaitingALateAnswer(3000ms, 0x04);
    const auto closed = std::chrono::steady_clock::now();
    client.Close();
    // The limit is longer than the 3 s delay, so a close noted too late still arrives here and
    // then fails the 2 s bound below with its own message.
    server.WaitForClosures(1, 10s);
    const auto seen = std::chrono::steady_clock::now();
    ASSERT_EQ(server.Closures().size(), 1u);
    EXPECT_LT(seen - closed, 2000ms) << "noted only once the delayed answer was done";
    EXPECT_EQ(server.OpenConnections(), 0u);
    const auto at = server.Closures().front();
    // `seen` measured when the closure was announced; this checks the time stamped on it, which
    // could be wrong on its own.
    EXPECT_LT(at - closed, 2000ms);
    EXPECT_GE(at, unit.Requests().front().at);
}

// The same with the request written again before the close: the unit notes
// the close once it has taken the copy, after its wait, but the hang-up as
// it came.
TEST_F(TcpUnit, AHangUpWithFramesStillUnreadIsNotedAsItCame)
{
    auto client = AwaitingALateAnswer(3000ms, 0x04);
    // The server's thread is held by the first answer, so this copy stays unread in the socket.
    // That makes hungUp keep the time and put off the closure.
    ASSERT_TRUE(client.Send(0x04));
    const auto closed = std::chrono::steady_clock::now();
    client.Close();
    ASSERT_TRUE(server.WaitForHangUps(1, 10s));
    ASSERT_EQ(server.HangUps().size(), 1u);
    EXPECT_LT(server.HangUps().front() - closed, 2000ms);
    // The copy may be delayed by 3 s as well; two such waits make 6 s, still within the limit.
    ASSERT_TRUE(server.WaitForClosures(1, 10s));
    ASSERT_EQ(server.Closures().size(), 1u);
    EXPECT_GE(server.Closures().front(), server.HangUps().front());
}

TEST(SimTcpServer, RefusesAnAddressItCannotParse)
{
    SimUnit unit;
    SimTcpServer server(unit);
    std::string error;
    // The address is rejected before a socket is opened. The server is then destroyed without a
    // thread, so this also runs Stop on one that never started.
    EXPECT_FALSE(server.Start("not-an-address", 0, &error));
    EXPECT_FALSE(error.empty());
}

TEST(SimPty, ConnectChainAndFullReadReturnTheGivenImage)
{
    SimUnit unit;
    const Image given = PatternImage(7);
    unit.SetCurrentImage(given);
    SimPty pty(unit);
    std::string error;
    ASSERT_TRUE(pty.Start(&error)) << error;
    ASSERT_FALSE(pty.SlavePath().empty());
    auto client = ScriptedClient::OpenPty(pty.SlavePath());
    ASSERT_TRUE(client);
    const auto r = client->ConnectAndReadAll();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.image, given);
    // Bytes 0x10, 0x11, 0x13 and 0x0D pass untouched through the terminal.
    EXPECT_EQ(unit.Requests().front().frame, BuildRequestFrame(1, 0x10));
}

TEST(SimPty, ServesAgainAfterThePeerClosedAndReopened)
{
    SimUnit unit;
    SimPty pty(unit);
    ASSERT_TRUE(pty.Start());
    // The client lives for one round, so each round opens the path anew after the last client is
    // gone, while the unit and its request log carry on.
    for (int round = 0; round < 3; ++round) {
        auto client = ScriptedClient::OpenPty(pty.SlavePath());
        ASSERT_TRUE(client);
        EXPECT_EQ(client->Request(0x10)->code, 0x10) << "round " << round;
    }
    EXPECT_EQ(unit.RequestCount(), 3u);
}

TEST(SimPty, DisconnectClosesThePseudoTerminal)
{
    SimUnit unit;
    unit.AddFailure(FailureRule::On(Failure::Disconnect, 0x13));
    SimPty pty(unit);
    ASSERT_TRUE(pty.Start());
    auto client = ScriptedClient::OpenPty(pty.SlavePath());
    ASSERT_TRUE(client);
    // An answered request first shows that the link works, so the close that follows can be put
    // down to the rule for 0x13.
    EXPECT_EQ(client->Request(0x10)->code, 0x10);
    ASSERT_TRUE(client->Send(0x13));
    EXPECT_TRUE(client->WaitForClose());
    EXPECT_TRUE(pty.Closed());
}

namespace {

// Collects input reports from the fake HID device on its reading thread.
struct HidReceiver {
    // Guards `reports` and `unplugged`, which the callbacks write on the device's thread while a
    // test reads them on its own.
    std::mutex m;
    std::condition_variable cv;
    std::deque<Bytes> reports;
    bool unplugged = false;

    // The callbacks hold a pointer to this object, so it must stay where it is for as long as the
    // device can call them.
    tiro::io::HidCallbacks Callbacks()
    {
        tiro::io::HidCallbacks cb;
        cb.onInputReport = [this](uint8_t, std::span<const uint8_t> data) {
            std::lock_guard l(m);
            // The bytes are copied, since the span owns none of them.
            reports.emplace_back(data.begin(), data.end());
            cv.notify_all();
        };
        cb.onUnplug = [this] {
            std::lock_guard l(m);
            unplugged = true;
            cv.notify_all();
        };
        return cb;
    }
    std::optional<Bytes> Next(std::chrono::milliseconds timeout = 2s)
    {
        std::unique_lock l(m);
        // The queue is checked before sleeping, so a report that came earlier is returned at once;
        // a time-out gives nullopt, not an empty report.
        if (!cv.wait_for(l, timeout, [&] { return !reports.empty(); }))
            return std::nullopt;
        Bytes r = std::move(reports.front());
        reports.pop_front();
        return r;
    }
    bool WaitUnplugged()
    {
        std::unique_lock l(m);
        return cv.wait_for(l, 2s, [&] { return unplugged; });
    }
};

Bytes Report(uint8_t code, Bytes payload = {}, size_t length = 65)
{
    return tiro::io::BuildOutputReport(BuildRequestFrame(1, code, payload), length);
}

std::optional<ParsedFrame> FrameOfReport(const Bytes& data)
{
    if (data.size() < 5)
        return std::nullopt;
    // Cuts off the padding: byte 4 plus 8 is the frame's length, so 51 there gives 59 bytes of a
    // 64-byte report. The min keeps a larger value from reaching past the data, and the test above
    // makes sure byte 4 exists.
    return ParseFrame(std::span(data).first(std::min(data.size(), size_t{data[4]} + 8)));
}

} // namespace

TEST(SimHidDevice, FullReadOverInputReports)
{
    SimUnit unit;
    const Image given = PatternImage(9);
    unit.SetCurrentImage(given);
    SimHidDevice device(unit);
    HidReceiver rx;
    ASSERT_TRUE(device.Start(rx.Callbacks()));
    EXPECT_FALSE(device.Start(rx.Callbacks())) << "already started";

    ASSERT_TRUE(device.WriteOutputReport(Report(0x10)));
    auto first = rx.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 64u) << "input reports are padded";
    EXPECT_EQ(FrameOfReport(*first)->code, 0x10);

    Image got{};
    for (uint8_t n = 0; n <= kLastBlock; ++n) {
        // Block n is asked for with 0x27 and answered with 0x24: its number, then its data. Block
        // 3 therefore lands at byte 150 of the image.
        ASSERT_TRUE(device.WriteOutputReport(Report(0x27, {n})));
        auto data = rx.Next();
        ASSERT_TRUE(data);
        const auto f = FrameOfReport(*data);
        ASSERT_TRUE(f && f->code == 0x24 && f->payload.at(0) == n);
        std::copy(f->payload.begin() + 1, f->payload.end(), got.begin() + n * 50);
    }
    EXPECT_EQ(got, given);
    EXPECT_FALSE(device.WriteOutputReport(Bytes(10, 0))) << "a report of the wrong length";
    EXPECT_EQ(device.MalformedReports(), 1u);
    device.Stop();
}

// As over TCP, the unit notes when each answer went out: here when its
// report was delivered, after any delay; never for one it did not answer.
TEST(SimHidDevice, NotesWhenEachAnswerWasDelivered)
{
    SimUnit unit;
    unit.AddFailure(FailureRule::On(Failure::Silence, 0x13));
    FailureRule d = FailureRule::On(Failure::Delay, 0x14);
    d.delay = 300ms;
    unit.AddFailure(d);
    SimHidDevice device(unit);
    HidReceiver rx;
    ASSERT_TRUE(device.Start(rx.Callbacks()));
    // The three are written without waiting for answers. One is silenced, so two reports are
    // expected, the second after its delay.
    for (uint8_t code : {0x10, 0x13, 0x14})
        ASSERT_TRUE(device.WriteOutputReport(Report(code)));
    ASSERT_TRUE(rx.Next());
    ASSERT_TRUE(rx.Next(5s));
    // The argument is a position in the log and not a count: 2 is the third request, the delayed
    // one.
    ASSERT_TRUE(unit.WaitForAnswered(2, 5000ms));
    const auto requests = unit.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].answeredAt);
    EXPECT_FALSE(requests[1].answeredAt) << "a silenced request is never answered";
    ASSERT_TRUE(requests[2].answeredAt);
    EXPECT_GE(*requests[2].answeredAt - requests[2].at, 300ms);
    device.Stop();
}

TEST(SimHidDevice, DisconnectIsAnUnplug)
{
    SimUnit unit;
    unit.AddFailure(FailureRule::On(Failure::Disconnect, 0x2C));
    SimHidDevice device(unit);
    HidReceiver rx;
    ASSERT_TRUE(device.Start(rx.Callbacks()));
    ASSERT_TRUE(device.WriteOutputReport(Report(0x2C)));
    EXPECT_TRUE(rx.WaitUnplugged());
    EXPECT_FALSE(device.WriteOutputReport(Report(0x10))) << "a removed device takes no report";
    EXPECT_TRUE(device.Unplugged());
}

TEST(SimHidDevice, StopEndsDeliveryEvenWithADelayedAnswerPending)
{
    SimUnit unit;
    FailureRule d = FailureRule::On(Failure::Delay);
    d.delay = 60s;
    unit.AddFailure(d);
    SimHidDevice device(unit);
    HidReceiver rx;
    ASSERT_TRUE(device.Start(rx.Callbacks()));
    // Accepted but not answered for 60 s, so a report that turned up after Stop could only be this
    // answer delivered too early.
    ASSERT_TRUE(device.WriteOutputReport(Report(0x10)));
    device.Stop();
    EXPECT_FALSE(rx.Next(50ms).has_value());
}
