// The value edits that reached the unit, counted by kind of window from the
// frames it received, and the explorer's sums of them.

#include "tests/app/randomuser/EditKinds.h"
#include "tests/app/randomuser/Report.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace randomuser;
using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;

// The unit's channels: In1..In8 are 0..7, Dante inputs 8..15, AUX 16, EFF
// 17, Out1..Out8 18..25, Dante outputs 26..33.
TEST(EditKinds, EachSetterIsTheKindOfWindowItsChannelSays) {
    struct Case {
        const char* what;
        std::uint8_t code;
        Bytes payload;
        std::optional<std::string> kind;
    };
    const Case cases[] = {
        {"gain of In1", 0x34, {0, 0x2C, 0x01}, "gain-in"},
        {"gain of Dante input 8", 0x34, {15, 0, 0}, "gain-in"},
        {"gain of Out1", 0x34, {18, 0x2C, 0x01}, "gain-out"},
        {"gain of Dante output 8", 0x34, {33, 0, 0}, "gain-out"},
        {"gain of AUX", 0x34, {16, 0, 0}, "aux"},
        {"gain of EFF", 0x34, {17, 0, 0}, "eff"},
        {"mute of Out3", 0x35, {20, 1}, "gain-out"},
        {"polarity of In4", 0x36, {3, 1}, "gain-in"},
        {"phantom power of In2", 0x56, {1, 1}, "gain-in"},
        {"delay of Out8", 0x38, {25, 10, 0}, "delay-out"},
        {"delay of an input: the unit keeps none", 0x38, {2, 10, 0}, std::nullopt},
        {"a band of In1", 0x33, {0, 2, 1, 2, 3, 4, 5, 6, 0}, "eq-in"},
        {"a band of Out2", 0x33, {19, 0, 1, 2, 3, 4, 5, 6, 0}, "eq-out"},
        {"the whole EQ of AUX bypassed", 0x3C, {16, 1}, "aux"},
        {"a high-pass of In1", 0x32, {0, 4, 0, 1}, "crossover"},
        {"a low-pass of a Dante output", 0x31, {30, 4, 0, 1}, "crossover"},
        {"the gate of In5", 0x3E, {4, 1, 2, 3, 4, 5, 6, 7, 8}, "gate"},
        {"the feedback level of In5", 0x61, {4, 2}, "gate"},
        {"the compressor of Out1", 0x30, {18, 1, 2, 3, 4, 5, 6, 7, 8}, "compressor"},
        {"AUX's compressor", 0x30, {16, 1, 2, 3, 4, 5, 6, 7, 8}, "aux"},
        {"a crosspoint", 0x65, {18, 3, 0x10, 0}, "matrix"},
        {"a route mask", 0x3A, {18, 1, 0, 0}, "matrix"},
        {"AUX's option", 0x57, {1}, "aux"},
        {"the reverb", 0x60, {1, 2, 3, 4, 5, 6, 7, 8}, "eff"},
        {"a link selection is no value edit", 0x3B, {0, 3, 0}, std::nullopt},
        {"a channel's name is no value edit", 0x3D, {0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, std::nullopt},
        {"a gain too short for the unit", 0x34, {0, 1}, std::nullopt},
        {"a gain of no channel", 0x34, {40, 0, 0}, std::nullopt},
        {"a level request", 0x42, {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EditKindOf(c.code, c.payload), c.kind) << c.what;
}

// In1 and In2 linked (In1's mask holds both; In2's is its own alone, as the
// unit leaves it): an edit of either sets both; Out1 alone sets one.
TEST(EditKinds, AnEditTheUnitSetsInEveryMemberOfItsGroupIsALinkGroupEdit) {
    const std::map<unsigned, std::uint16_t> masks{{0, 0x0003}, {1, 0x0000}, {18, 0x0001}, {19, 0x0006}};
    auto mask = [&](unsigned ch) {
        const auto m = masks.find(ch);
        return m == masks.end() ? std::uint16_t{0} : m->second;
    };
    struct Case {
        const char* what;
        std::uint8_t code;
        Bytes payload;
        int channels;
    };
    const Case cases[] = {
        {"gain of In1", 0x34, {0, 0, 0}, 2},
        {"gain of In2, held by In1's mask", 0x34, {1, 0, 0}, 2},
        {"gain of In3, in no group", 0x34, {2, 0, 0}, 1},
        {"gain of Out1", 0x34, {18, 0, 0}, 1},
        {"delay of Out2 with Out3", 0x38, {19, 5, 0}, 2},
        {"the gate of In1 with In2", 0x3E, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 2},
        {"phantom power: each member told on its own", 0x56, {0, 1}, 1},
        {"a crosspoint of Out2", 0x65, {19, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChannelsSet(c.code, c.payload, mask), c.channels) << c.what;
}

Frame frameOf(std::uint8_t code, Bytes payload, Clock::time_point at) {
    return Frame{.at = at, .code = code, .payload = std::move(payload), .answered = at + 2ms};
}

// A preset file sets values too, but as one operation: its setters are not
// the user's edits; an edit after its closing poll is.
TEST(EditKinds, TheEditsOfASequenceAreTheSettersOutsideItsOperations) {
    const Clock::time_point t0 = Clock::time_point{} + 1s;
    const Frame load = frameOf(0x68, {1}, t0), name = frameOf(0x26, Bytes(14, 'A'), t0 + 10ms),
                fileGain = frameOf(0x34, {0, 0, 0}, t0 + 20ms);
    Reading reading;
    for (const Frame& f : {load, name, fileGain}) reading.presetFile.push_back({f.code, f.payload});
    const std::vector<Frame> received{
        frameOf(0x34, {18, 1, 0}, t0 - 50ms),  // gain of Out1, before the file
        load, name, fileGain,
        frameOf(0x12, {}, t0 + 30ms),               // the file's closing poll
        frameOf(0x42, {}, t0 + 40ms),               // a level request
        frameOf(0x34, {1, 4, 0}, t0 + 50ms),        // gain of In2, linked to In1 by then
        frameOf(0x38, {20, 4, 0}, t0 + 60ms),       // delay of Out3
        frameOf(0x3B, {0, 3, 0}, t0 + 70ms),        // a link selection
        frameOf(0x33, {0, 1, 1, 2, 3, 4, 5, 6, 0}, t0 + 80ms),  // a band of In1
    };
    auto masks = [](std::size_t frame, unsigned ch) -> std::uint16_t { return frame >= 6 && ch == 0 ? 0x0003 : 0; };
    const EditsReached edits = CountEdits(received, reading, masks);
    EXPECT_EQ(edits.byKind, (std::map<std::string, int>{{"gain-out", 1}, {"gain-in", 1}, {"delay-out", 1}, {"eq-in", 1}}));
    EXPECT_EQ(edits.total, 4);
    EXPECT_EQ(edits.linkGroup, 2) << "In2's gain and In1's band, both set in In1 and In2";
}

// Of the edits, those that changed what the unit held, by kind; a
// crosspoint, and on a linked input the Line/Mic switch, the mic gain and
// +48V, told apart; an edit of an input not linked is no linked switch.
TEST(EditKinds, TheValuesAnEditMovedAreCountedByKind) {
    const Clock::time_point t0 = Clock::time_point{} + 1s;
    struct Case {
        const char* what;
        Frame edit;
        bool moved;
        std::map<std::string, int> counted;
    };
    const Case cases[] = {
        {"a gain that moved", frameOf(0x34, {18, 1, 0}, t0), true, {{"gain-out", 1}}},
        {"a gain set as it was", frameOf(0x34, {18, 24, 1}, t0), false, {}},
        {"a crosspoint turned down", frameOf(0x65, {20, 3, 10, 1}, t0), true, {{"matrix", 1}, {"crosspoint", 1}}},
        {"a route lamp", frameOf(0x3A, {20, 1, 0, 0}, t0), true, {{"matrix", 1}}},
        {"Mic on a linked input", frameOf(0x55, {1, 1}, t0), true, {{"gain-in", 1}, {"line-mic", 1}}},
        {"Line on a linked input", frameOf(0x55, {0, 0}, t0), true, {{"gain-in", 1}, {"line-mic", 1}}},
        {"mic gain of a linked input", frameOf(0x55, {1, 12}, t0), true, {{"gain-in", 1}, {"mic-gain", 1}}},
        {"+48V of a linked input", frameOf(0x56, {0, 1}, t0), true, {{"gain-in", 1}, {"phantom", 1}}},
        {"+48V of an input not linked", frameOf(0x56, {5, 1}, t0), true, {{"gain-in", 1}}},
        {"+48V of a linked input that changed nothing", frameOf(0x56, {0, 1}, t0), false, {}},
    };
    const auto masks = [](std::size_t, unsigned ch) -> std::uint16_t { return ch <= 1 ? 0x0003 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditsReached edits = CountEdits({c.edit}, {}, masks, [&](std::size_t) { return c.moved; });
        EXPECT_EQ(edits.moved, c.counted);
        EXPECT_EQ(edits.total, 1);
    }
    // Without a way to tell, nothing is counted as moved.
    EXPECT_TRUE(CountEdits({frameOf(0x34, {18, 1, 0}, t0)}, {}, masks).moved.empty());
    // In the report's line, and added up over sequences.
    EditsReached one;
    one.moved = {{"crosspoint", 2}, {"matrix", 2}, {"phantom", 1}};
    const EditsReached back = EditsOfText(EditsText(one));
    EXPECT_EQ(back.moved, one.moved);
    EditsSeen seen;
    AddEdits(seen, back);
    AddEdits(seen, {});
    const std::string text = MovedSeenText(seen);
    for (const char* word : {"matrix=1/2", "crosspoint=1/2", "phantom=1/2", "line-mic=0/2", "gain-in=0/2"})
        EXPECT_NE(text.find(word), std::string::npos) << text;
}

TEST(EditKinds, ASequencesCountsReadBackAndAddUpOverSequences) {
    ReportContents r;
    r.edits.byKind = {{"eq-out", 3}, {"gain-in", 1}};
    r.edits.total = 4;
    r.edits.linkGroup = 1;
    const std::string text = ReportText(r);
    EXPECT_NE(text.find("edits reached: gain-in=1 gain-out=0 delay-out=0 eq-in=0 eq-out=3 crossover=0 gate=0 compressor=0 "
                        "matrix=0 aux=0 eff=0 edits=4 link-group=1"),
              std::string::npos)
        << text;
    const auto back = ParseReport(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->edits.byKind, r.edits.byKind);
    EXPECT_EQ(back->edits.total, 4);
    EXPECT_EQ(back->edits.linkGroup, 1);

    EditsSeen seen;
    AddEdits(seen, back->edits);
    AddEdits(seen, EditsOfText("gain-in=2 eq-out=0 edits=2 link-group=0"));
    AddEdits(seen, {});
    EXPECT_EQ(EditsSeenText(seen), "gain-in=2/3 gain-out=0/3 delay-out=0/3 eq-in=0/3 eq-out=1/3 crossover=0/3 gate=0/3 "
                                   "compressor=0/3 matrix=0/3 aux=0/3 eff=0/3 edits=6");
    EXPECT_EQ(LinkGroupText(seen), "1 in 1 sequences");
}

} // namespace
