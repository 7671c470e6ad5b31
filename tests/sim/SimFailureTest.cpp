// Each failure switch of the simulated unit, on the answer plan it makes.

#include <gtest/gtest.h>

#include <functional>

#include "tests/sim/SimUnit.h"

using namespace tiro::sim;
using namespace std::chrono_literals;

namespace {

// Joins the chunks in order and leaves the delays out, so that a split answer can be compared with
// a whole one.
Bytes AllBytes(const AnswerPlan& plan)
{
    Bytes all;
    for (const auto& c : plan.chunks)
        all.insert(all.end(), c.bytes.begin(), c.bytes.end());
    return all;
}

// One switch with the request that shows it. The check receives the plan made under the rule and,
// as `normal`, the bytes a unit without the rule answers to the same request.
struct FailureCase {
    const char* name;
    FailureRule rule;
    uint8_t code;
    Bytes payload;
    std::function<void(const AnswerPlan&, const Bytes& normal)> check;
};

} // namespace

// Each case asks two fresh units the same thing, one plain and one with the rule, and its check
// compares the two. A new case needs a request that a plain unit answers in exactly one chunk,
// since that chunk is the reference.
TEST(SimFailures, EachSwitchDoesWhatItSays)
{
    // Without a code the rule is open to every request; with one it acts on that code alone.
    auto rule = [](Failure f, std::optional<uint8_t> code = std::nullopt) { return FailureRule::On(f, code); };
    // The rules below carry numbers of their own, so a check can tell that the number set here was
    // used and not a default.
    FailureRule delay = rule(Failure::Delay);
    delay.delay = 250ms;
    FailureRule wrongId = rule(Failure::WrongUnitId);
    wrongId.unitId = 77;
    FailureRule identity = rule(Failure::WrongIdentity, 0x13);
    identity.text = "TIRO48 V010";
    FailureRule shortLock = rule(Failure::ShortLockAnswer, 0x2C);
    shortLock.length = 3;
    FailureRule garbage = rule(Failure::GarbageBefore);
    garbage.bytes = {0xEE, 0x10, 0x00};
    // An answer can be split in two ways: `tail` counts bytes from the end, `pieces` gives sizes
    // from the front.
    FailureRule tail = rule(Failure::SplitWrites);
    tail.tail = 5;
    tail.gap = 40ms;
    FailureRule pieces = rule(Failure::SplitWrites);
    pieces.pieces = {1, 2};
    FailureRule nameIndex = rule(Failure::NameIndexAbove11, 0x29);
    nameIndex.index = 12;
    FailureRule unknownAnswer = rule(Failure::AnswerAs, 0x21);
    unknownAnswer.answerCode = 0xEE;

    const FailureCase cases[] = {
        {"silence", rule(Failure::Silence), 0x10, {},
         [](const AnswerPlan& p, const Bytes&) { EXPECT_TRUE(p.chunks.empty()); EXPECT_FALSE(p.disconnect); }},
        {"delay", delay, 0x10, {},
         [](const AnswerPlan& p, const Bytes& normal) {
             ASSERT_EQ(p.chunks.size(), 1u);
             EXPECT_EQ(p.chunks[0].delayBefore, 250ms);
             // Only the time changes; the bytes must be the normal ones.
             EXPECT_EQ(p.chunks[0].bytes, normal);
         }},
        {"duplicate", rule(Failure::Duplicate), 0x14, {},
         [](const AnswerPlan& p, const Bytes& normal) {
             ASSERT_EQ(p.chunks.size(), 2u);
             EXPECT_EQ(p.chunks[0].bytes, normal);
             EXPECT_EQ(p.chunks[1].bytes, normal);
             // The second copy has a wait of its own, which sets this apart from two frames in one
             // write, where both copies share a chunk.
             EXPECT_GT(p.chunks[1].delayBefore.count(), 0);
         }},
        {"wrong unit ID", wrongId, 0x10, {},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             EXPECT_EQ(f->byte2, 77);
             // The check byte fits the changed ID, so the frame is sound in itself and only the ID
             // gives it away.
             EXPECT_TRUE(f->checkOk);
         }},
        {"wrong identity", identity, 0x13, {},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             EXPECT_EQ(std::string(f->payload.begin(), f->payload.end()), "TIRO48 V010");
         }},
        {"short lock answer", shortLock, 0x2C, {},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             // The answer is cut to the length of 3 set above, and the frame around it still
             // parses.
             EXPECT_EQ(f->payload, (Bytes{0, '0', '9'}));
         }},
        {"password refused", rule(Failure::PasswordRefused, 0x2D), 0x2D, {0, '0', '9', '5', '8'},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             EXPECT_EQ(f->payload, (Bytes{0, 0}));
         }},
        {"name index above 11", nameIndex, 0x29, {4},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             // Valid indexes run from 0 to 11, so 12 is the first one beyond them. The length
             // stays 15, which leaves the index as the only thing wrong.
             EXPECT_EQ(f->payload.at(0), 12);
             EXPECT_EQ(f->payload.size(), 15u);
         }},
        {"a block answered with a plain acknowledge", rule(Failure::AnswerAs, 0x27), 0x27, {3},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             // The rule names no answer code, and the answer is then 0x01 with an empty payload.
             EXPECT_EQ(f->code, 0x01);
             EXPECT_TRUE(f->payload.empty());
         }},
        {"a store answered with an unknown code", unknownAnswer, 0x21, {3},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             // Here the rule does name a code, and it replaces the usual one; the payload is empty
             // all the same.
             EXPECT_EQ(f->code, 0xEE);
             EXPECT_TRUE(f->payload.empty());
         }},
        {"no Dante", rule(Failure::NoDante, 0x43), 0x43, {},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             // The 17 levels take bytes 0 to 50 and the status starts at 51, so byte 52 is the
             // second status byte.
             EXPECT_EQ(f->payload.at(52) & 0x20, 0x20);
         }},
        {"garbage before the frame", garbage, 0x10, {},
         [](const AnswerPlan& p, const Bytes& normal) {
             // A single chunk means the garbage and the frame go out in one write, so a reader
             // cannot rely on a pause between them.
             ASSERT_EQ(p.chunks.size(), 1u);
             Bytes expect{0xEE, 0x10, 0x00};
             expect.insert(expect.end(), normal.begin(), normal.end());
             EXPECT_EQ(p.chunks[0].bytes, expect);
         }},
        {"split with a short tail", tail, 0x13, {},
         [](const AnswerPlan& p, const Bytes& normal) {
             // The last 5 bytes follow 40 ms after the rest, and the two chunks joined must give
             // the unchanged frame.
             ASSERT_EQ(p.chunks.size(), 2u);
             EXPECT_EQ(p.chunks[1].bytes.size(), 5u);
             EXPECT_EQ(p.chunks[1].delayBefore, 40ms);
             EXPECT_EQ(AllBytes(p), normal);
         }},
        {"split into pieces", pieces, 0x10, {},
         [](const AnswerPlan& p, const Bytes& normal) {
             // Sizes 1 and 2 make two chunks, and the remainder of the frame makes the third.
             ASSERT_EQ(p.chunks.size(), 3u);
             EXPECT_EQ(p.chunks[0].bytes.size(), 1u);
             EXPECT_EQ(p.chunks[1].bytes.size(), 2u);
             EXPECT_EQ(AllBytes(p), normal);
         }},
        {"two frames in one write", rule(Failure::TwoFramesInOneWrite), 0x14, {},
         [](const AnswerPlan& p, const Bytes& normal) {
             ASSERT_EQ(p.chunks.size(), 1u);
             Bytes twice = normal;
             twice.insert(twice.end(), normal.begin(), normal.end());
             EXPECT_EQ(p.chunks[0].bytes, twice);
         }},
        {"wrong check byte", rule(Failure::WrongCheckByte), 0x10, {},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             EXPECT_FALSE(f->checkOk);
             // Just one thing may be wrong in each damaged frame, so a reader's check for it can
             // be tested alone.
             EXPECT_TRUE(f->endOk);
         }},
        {"wrong end bytes", rule(Failure::WrongEndBytes), 0x10, {},
         [](const AnswerPlan& p, const Bytes&) {
             auto f = ParseFrame(AllBytes(p));
             ASSERT_TRUE(f);
             EXPECT_FALSE(f->endOk);
             EXPECT_TRUE(f->checkOk) << "only the end bytes are wrong";
         }},
        {"disconnect", rule(Failure::Disconnect), 0x27, {0},
         [](const AnswerPlan& p, const Bytes&) {
             // The plan holds no bytes at all: the link drops in place of an answer, not after
             // one.
             EXPECT_TRUE(p.chunks.empty());
             EXPECT_TRUE(p.disconnect);
         }},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimUnit plain;
        const auto normal = plain.HandleFrame(BuildRequestFrame(1, c.code, c.payload));
        // Must stop the test here, because the first chunk is used below as the reference.
        ASSERT_EQ(normal.chunks.size(), 1u);
        // A new unit for each case, so neither rules nor recorded requests carry over and the
        // count below is exactly 1.
        SimUnit unit;
        unit.AddFailure(c.rule);
        c.check(unit.HandleFrame(BuildRequestFrame(1, c.code, c.payload)), normal.chunks[0].bytes);
        // Every switch leaves the request recorded.
        EXPECT_EQ(unit.RequestCount(), 1u);
    }
}

TEST(SimFailures, FastDropsTheUnitsLatency)
{
    SimUnitConfig cfg;
    cfg.latency = 20ms;
    SimUnit unit(cfg);
    unit.AddFailure(FailureRule::On(Failure::Fast, 0x27));
    // The rule is tied to 0x27, so another code still waits the 20 ms, which also shows that the
    // configured latency is in force. At that latency 45 blocks would add up to 900 ms.
    EXPECT_EQ(unit.HandleFrame(BuildRequestFrame(1, 0x10)).chunks.at(0).delayBefore, 20ms);
    // A whole read of 45 blocks is then answered without any wait.
    for (uint8_t n = 0; n <= kLastBlock; ++n)
        EXPECT_EQ(unit.HandleFrame(BuildRequestFrame(1, 0x27, Bytes{n})).chunks.at(0).delayBefore, 0ms);
}

TEST(SimFailures, AnswerConnectButNeverTheVersion)
{
    SimUnit unit;
    // The connect request is answered, but the version request that follows it is not, however
    // often it is repeated.
    unit.AddFailure(FailureRule::On(Failure::Silence, 0x13));
    EXPECT_EQ(unit.HandleFrame(BuildRequestFrame(1, 0x10)).chunks.size(), 1u);
    for (int resend = 0; resend < 3; ++resend)
        EXPECT_TRUE(unit.HandleFrame(BuildRequestFrame(1, 0x13)).chunks.empty());
    // One connect and three version requests: the silent ones are counted too.
    EXPECT_EQ(unit.RequestCount(), 4u);
}

TEST(SimFailures, RulesApplyPerCodeAfterNFramesAndForACount)
{
    SimUnit unit;
    // Names no code, so each request counts towards the three let through and towards the two
    // silenced.
    unit.AddFailure(FailureRule::On(Failure::Silence).After(3).Times(2));
    const auto ask = [&](uint8_t code) { return !unit.HandleFrame(BuildRequestFrame(1, code)).chunks.empty(); };
    // Frames 1..3 answered, 4 and 5 silent, then answered again.
    EXPECT_TRUE(ask(0x12));
    EXPECT_TRUE(ask(0x12));
    EXPECT_TRUE(ask(0x12));
    EXPECT_FALSE(ask(0x12));
    // Another code on purpose: it uses up the second of the two silences, and the request after it
    // is answered again.
    EXPECT_FALSE(ask(0x14));
    EXPECT_TRUE(ask(0x12));

    unit.ClearFailures();
    // This rule has a code but no start and no count, so it acts from the first 0x14 on and does
    // not wear out.
    unit.AddFailure(FailureRule::On(Failure::Silence, 0x14));
    EXPECT_TRUE(ask(0x12));
    EXPECT_FALSE(ask(0x14));
    EXPECT_FALSE(ask(0x14));
}

TEST(SimFailures, SilencedRequestsStillTakeEffect)
{
    // The unit received the request; only its answer is lost.
    SimUnit unit;
    unit.AddFailure(FailureRule::On(Failure::Silence, 0xBB));
    EXPECT_TRUE(unit.HandleFrame(BuildRequestFrame(1, 0xBB, Bytes{5})).chunks.empty());
    // 0xBB carries the new unit ID, so the change from 1 to 5 proves that the request was carried
    // out.
    EXPECT_EQ(unit.UnitId(), 5);
}

TEST(SimFailures, ALinkLostAfterTheRequestArrivedOrOnItsWay)
{
    // Either way the link goes and nothing is answered; only a request that
    // arrived is carried out and recorded.
    struct Case {
        // A new unit has the ID 1. It becomes 5 when the request arrived before the link went, and
        // stays 1 when the request was lost on its way.
        Failure kind;
        uint8_t unitIdAfter;
        size_t recorded;
    };
    for (const Case c : {Case{Failure::Disconnect, 5, 1}, Case{Failure::LostOnTheWay, 1, 0}}) {
        SCOPED_TRACE(FailureName(c.kind));
        SimUnit unit;
        unit.AddFailure(FailureRule::On(c.kind, 0xBB));
        const AnswerPlan plan = unit.HandleFrame(BuildRequestFrame(1, 0xBB, Bytes{5}));
        EXPECT_TRUE(plan.disconnect);
        EXPECT_TRUE(plan.chunks.empty());
        // The plans look alike from outside, so only the unit's own state and its record tell the
        // two kinds apart.
        EXPECT_EQ(unit.UnitId(), c.unitIdAfter);
        EXPECT_EQ(unit.RequestCount(), c.recorded);
    }
}

// A rule counted among a few codes of its own starts at the Nth of them,
// whatever went to the unit between them, and (opened by a code) not before
// that code has come; from there it acts on every request its code admits.
TEST(SimFailures, RulesCountedAmongCodesOfTheirOwn)
{
    // What a request should meet. Silent and Dropped both give no bytes, but only Dropped ends the
    // link. AsAck is an empty answer with code 0x01, AsOwnCode an empty answer with the code of
    // the request.
    enum class Seen { Answered, Silent, Dropped, AsAck, AsOwnCode };
    struct Asked {
        uint8_t code;
        Seen seen;
    };
    struct Case {
        const char* name;
        FailureRule rule;
        std::vector<Asked> asked;
    };
    // Lets two requests with the codes 0x1A or 0x25 pass and acts on the third, once. The table
    // then chooses the answer by the request's code: 0x1A is answered as 0x1A, 0x25 as 0x01.
    FailureRule otherAnswer = FailureRule::On(Failure::AnswerAs).AfterAmong(2, {0x1A, 0x25}).Times(1);
    otherAnswer.answerCodes = {{0x1A, 0x1A}, {0x25, 0x01}};
    FailureRule ownCode = otherAnswer;
    // With nothing to let pass, the rule acts on the first request among its codes; the 0x42
    // before it is not one of them and is answered as usual.
    ownCode.afterFrames = 0;
    // In the second case the three 0x27 before the opening 0x20 do not count. The 0x20 itself is
    // the first, the next two 0x27 are the second and third, and the one after them falls silent.
    // The rule names no code to act on, so 0x42 and 0x10 are silent from then on as well.
    const Case cases[] = {
        {"dropped at the third of two codes, the polls between not counted",
         FailureRule::On(Failure::Disconnect).AfterAmong(2, {0x1A, 0x25}).Times(1),
         {{0x42, Seen::Answered}, {0x1A, Seen::Answered}, {0x43, Seen::Answered}, {0x25, Seen::Answered},
          {0x12, Seen::Answered}, {0x25, Seen::Dropped}, {0x25, Seen::Answered}}},
        {"silent from the fourth after the opening code, to every request",
         FailureRule::On(Failure::Silence).AfterAmong(3, {0x20, 0x27}, {0x20}),
         {{0x27, Seen::Answered}, {0x27, Seen::Answered}, {0x27, Seen::Answered}, {0x20, Seen::Answered},
          {0x27, Seen::Answered}, {0x42, Seen::Answered}, {0x27, Seen::Answered}, {0x27, Seen::Silent},
          {0x42, Seen::Silent}, {0x10, Seen::Silent}}},
        {"answered otherwise by the request's own code, once",
         otherAnswer,
         {{0x1A, Seen::Answered}, {0x25, Seen::Answered}, {0x42, Seen::Answered}, {0x25, Seen::AsAck},
          {0x25, Seen::Answered}}},
        {"a request acknowledged answered with its own code", ownCode,
         {{0x42, Seen::Answered}, {0x1A, Seen::AsOwnCode}, {0x25, Seen::Answered}}},
        {"an opening code that never comes starts nothing",
         FailureRule::On(Failure::Silence).AfterAmong(0, {0x27}, {0x20}),
         {{0x27, Seen::Answered}, {0x27, Seen::Answered}, {0x42, Seen::Answered}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A unit without the rule, asked the same, answers as it should.
        SimUnit unit, plain;
        unit.AddFailure(c.rule);
        for (size_t i = 0; i < c.asked.size(); ++i) {
            SCOPED_TRACE("request " + std::to_string(i));
            const Asked& a = c.asked[i];
            // Both units get the same payload; of the codes used here, just 0x25 and 0x27 are sent
            // with one.
            const Bytes payload = a.code == 0x25 || a.code == 0x27 ? Bytes{0, 0} : Bytes{};
            const AnswerPlan plan = unit.HandleFrame(BuildRequestFrame(1, a.code, payload));
            // The plain unit is asked every time, even where no answer is expected from the other,
            // so that both have seen the same requests.
            const Bytes should = AllBytes(plain.HandleFrame(BuildRequestFrame(1, a.code, payload)));
            // Checked for each request, so a link that drops too early or a second time fails as
            // well.
            EXPECT_EQ(plan.disconnect, a.seen == Seen::Dropped);
            switch (a.seen) {
            case Seen::Answered: EXPECT_EQ(AllBytes(plan), should); break;
            case Seen::Silent:
            case Seen::Dropped: EXPECT_TRUE(plan.chunks.empty()); break;
            case Seen::AsAck:
            case Seen::AsOwnCode: {
                const auto answer = ParseFrame(AllBytes(plan));
                ASSERT_TRUE(answer);
                EXPECT_EQ(answer->code, a.seen == Seen::AsAck ? 0x01 : a.code);
                EXPECT_TRUE(answer->payload.empty());
                // Makes sure the rule changed something: without this, a request whose normal
                // answer is already the expected one would pass unnoticed.
                EXPECT_NE(AllBytes(plan), should);
                break;
            }
            }
        }
    }
}

// Rules kept while the others go on from where they were: a count half
// done is not begun again.
TEST(SimFailures, KeptRulesGoOnFromWhereTheyWere)
{
    SimUnit unit;
    FailureRule late = FailureRule::On(Failure::Delay);
    late.delay = 500ms;
    unit.AddFailure(late);
    // Two 0x25 pass and the third drops the link. The delay rule is in force at the same time and
    // acts on the same requests.
    unit.AddFailure(FailureRule::On(Failure::Disconnect).AfterAmong(2, {0x25}).Times(1));
    const auto ask = [&](uint8_t code) { return unit.HandleFrame(BuildRequestFrame(1, code, Bytes{0, 0})); };
    EXPECT_EQ(ask(0x25).chunks.at(0).delayBefore, 500ms);
    EXPECT_FALSE(ask(0x25).disconnect);
    // The predicate says which rules stay, so this removes the delay and keeps the disconnect,
    // which has counted two requests by now.
    unit.KeepFailures([](const FailureRule& r) { return r.kind != Failure::Delay; });
    const AnswerPlan third = ask(0x25);
    EXPECT_TRUE(third.disconnect) << "the third block, counted on from before";
    // The disconnect was good for one time, so the fourth request is answered again, and now
    // without the 500 ms.
    EXPECT_EQ(ask(0x25).chunks.at(0).delayBefore, 0ms) << "the late rule went";
}
