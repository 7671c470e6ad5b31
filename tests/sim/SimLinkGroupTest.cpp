// The simulated unit keeps a link group alike: an edit of one analog input or
// output reaches every member of its group, as the link masks the unit holds
// make the group. The places of each channel's bytes below are the image's
// layout as written down for the unit, not the simulated unit's own tables.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"
#include "tests/sim/SimUnit.h"

using namespace tiro::sim;

namespace {

struct Record {
    size_t at;
    size_t size;
};

Record RecordOf(int ch)
{
    if (ch < 8) return {16 + 64 * size_t(ch), 64};
    if (ch < 16) return {528 + 12 * size_t(ch - 8), 12};
    if (ch == 16) return {624, 74};
    if (ch == 17) return {698, 62};
    if (ch < 26) return {760 + 102 * size_t(ch - 18), 102};
    return {1576 + 70 * size_t(ch - 26), 70};
}

// A word of one bit per channel of a kind, or a word of the bus's own.
struct Bit {
    size_t word;
    int bit;  // -1: the whole word
};

Bit MuteOf(int ch)
{
    if (ch < 8) return {2136, ch};
    if (ch < 16) return {2138, ch - 8};
    if (ch == 16) return {2144, -1};
    if (ch == 17) return {2146, -1};
    if (ch < 26) return {2140, ch - 18};
    return {2142, ch - 26};
}

// Channels 0-7, 16, 17 and 18-25 have an equaliser, a band-bypass word and a
// whole-EQ bypass bit; the others none (word 0).
size_t BandBypassOf(int ch)
{
    if (ch < 8) return 2148 + 2 * size_t(ch);
    if (ch == 16) return 2180;
    if (ch == 17) return 2182;
    if (ch >= 18 && ch < 26) return 2164 + 2 * size_t(ch - 18);
    return 0;
}

Bit EqBypassOf(int ch)
{
    if (ch < 8) return {2200, ch};
    if (ch == 16) return {2204, -1};
    if (ch == 17) return {2206, -1};
    if (ch >= 18 && ch < 26) return {2202, ch - 18};
    return {0, -1};
}

int Read(const Image& im, Bit b)
{
    const int word = ReadWord(im, b.word);
    return b.bit < 0 ? word : (word >> b.bit) & 1;
}

// What changed of one channel: each byte of its record by its place in the
// record, then its mute, its band-bypass word and its whole-EQ bypass.
using Change = std::vector<std::pair<int, int>>;

Change ChangeOf(const Image& before, const Image& after, int ch)
{
    Change c;
    const Record r = RecordOf(ch);
    for (size_t i = 0; i < r.size; ++i)
        if (before[r.at + i] != after[r.at + i])
            c.emplace_back(int(i), after[r.at + i]);
    if (Read(before, MuteOf(ch)) != Read(after, MuteOf(ch)))
        c.emplace_back(-1, Read(after, MuteOf(ch)));
    if (const size_t w = BandBypassOf(ch); w != 0 && ReadWord(before, w) != ReadWord(after, w))
        c.emplace_back(-2, ReadWord(after, w));
    if (const Bit e = EqBypassOf(ch); e.word != 0 && Read(before, e) != Read(after, e))
        c.emplace_back(-3, Read(after, e));
    return c;
}

// A channel's link mask: bit k = input k, or output 18 + k.
void SetLinkMask(Image& im, int ch, uint16_t mask)
{
    WriteWord(im, RecordOf(ch).at + (ch < 8 ? 62 : 100), mask);
}

} // namespace

TEST(SimLinkGroups, AnEditReachesTheMembersOfTheEditedChannelsGroup)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint16_t>> masks;  // over each channel alone
        uint8_t code;
        Bytes payload;
        std::set<int> changed;
    };
    const Bytes gate{1, 0, 2, 0, 3, 0, 4, 0};
    const Bytes comp{5, 0, 6, 0, 7, 0, 8, 0};
    auto with = [](int ch, Bytes rest) {
        rest.insert(rest.begin(), uint8_t(ch));
        return rest;
    };
    const Case cases[] = {
        {"a channel alone", {}, 0x34, {3, 0x2C, 0x01}, {3}},
        {"In4 follows In3", {{2, 0x000C}, {3, 0}}, 0x34, {3, 0x2C, 0x01}, {2, 3}},
        {"In3 leads In4", {{2, 0x000C}, {3, 0}}, 0x34, {2, 0x2C, 0x01}, {2, 3}},
        {"the own mask wins over a lower one", {{0, 0x000F}, {2, 0x0004}}, 0x34, {2, 0x2C, 0x01}, {2}},
        {"the leader reaches all its mask holds", {{0, 0x000F}, {2, 0x0004}}, 0x34, {0, 0x2C, 0x01}, {0, 1, 2, 3}},
        {"a follower takes the lowest mask that holds it", {{0, 0x000F}, {2, 0x0004}, {3, 0}}, 0x34, {3, 0x2C, 0x01},
         {0, 1, 2, 3}},
        {"the first holder below, not a later one", {{0, 0x0005}, {1, 0x0006}, {2, 0}}, 0x34, {2, 0x2C, 0x01}, {0, 2}},
        {"a mask above the channel is not looked at", {{1, 0}, {4, 0x0012}}, 0x34, {1, 0x2C, 0x01}, {1}},
        {"the channel above leads it", {{1, 0}, {4, 0x0012}}, 0x34, {4, 0x2C, 0x01}, {1, 4}},
        {"held by no mask: alone", {{3, 0}}, 0x34, {3, 0x2C, 0x01}, {3}},
        {"an input mask's upper byte names no channel", {{0, 0x0101}}, 0x34, {0, 0x2C, 0x01}, {0}},
        {"an output mask's upper byte names no channel", {{18, 0xFF03}}, 0x34, {18, 0x2C, 0x01}, {18, 19}},
        {"mute of outputs", {{18, 0x0085}, {20, 0}, {25, 0}}, 0x35, {25, 1}, {18, 20, 25}},
        {"polarity of outputs", {{18, 0x0085}, {20, 0}, {25, 0}}, 0x36, {20, 1}, {18, 20, 25}},
        {"a band of inputs", {{0, 0x0003}, {1, 0}}, 0x33, {1, 2, 0x64, 0, 0x10, 0, 0x30, 1, 1}, {0, 1}},
        {"a band of outputs", {{22, 0x0030}, {23, 0}}, 0x33, {22, 4, 0x64, 0, 0x10, 0, 0x30, 1, 0}, {22, 23}},
        {"whole-EQ bypass of outputs", {{19, 0x0006}, {20, 0}}, 0x3C, {20, 1}, {19, 20}},
        {"whole-EQ bypass of inputs", {{5, 0x00E0}, {6, 0}, {7, 0}}, 0x3C, {5, 1}, {5, 6, 7}},
        {"high-pass of inputs", {{4, 0x0030}, {5, 0}}, 0x32, {5, 0x20, 0, 5}, {4, 5}},
        {"low-pass of outputs", {{24, 0x00C0}, {25, 0}}, 0x31, {25, 0x20, 0, 6}, {24, 25}},
        {"gate of inputs", {{6, 0x00C0}, {7, 0}}, 0x3E, with(7, gate), {6, 7}},
        {"FBQ of inputs", {{6, 0x00C0}, {7, 0}}, 0x61, {6, 3}, {6, 7}},
        {"compressor of outputs", {{21, 0x0038}, {22, 0}, {23, 0}}, 0x30, with(22, comp), {21, 22, 23}},
        {"delay of outputs", {{21, 0x0038}, {22, 0}, {23, 0}}, 0x38, {23, 0x34, 0x12}, {21, 22, 23}},
        // Told to each member by the editor itself, or never linked.
        {"line/mic", {{0, 0x0003}, {1, 0}}, 0x55, {1, 12}, {1}},
        {"phantom power", {{0, 0x0003}, {1, 0}}, 0x56, {0, 1}, {0}},
        {"a link mask", {{0, 0x0003}, {1, 0}}, 0x3B, {0, 0x07, 0, 0, 0}, {0}},
        {"a channel name", {{0, 0x0003}, {1, 0}}, 0x3D, {1, 'L', 'e', 'f', 't', 0, 0, 0, 0}, {1}},
        {"a crosspoint", {{18, 0x0003}, {19, 0}}, 0x65, {19, 3, 0x10, 0}, {19}},
        {"a route", {{18, 0x0003}, {19, 0}}, 0x3A, {18, 0x01, 0, 0}, {18}},
        // No link groups beyond the analog inputs and outputs.
        {"a Dante input's gain", {{0, 0x0101}}, 0x34, {8, 0x2C, 0x01}, {8}},
        {"a Dante output's delay", {{18, 0x0301}}, 0x38, {26, 0x34, 0x12}, {26}},
        {"a Dante output's high-pass", {{18, 0x00FF}}, 0x32, {27, 0x20, 0, 5}, {27}},
        {"the AUX bus's compressor", {{18, 0x00FF}}, 0x30, with(16, comp), {16}},
        {"the EFF bus's mute", {{0, 0x00FF}}, 0x35, {17, 1}, {17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = FactoryDefaultImage();
        for (const auto& [ch, mask] : c.masks)
            SetLinkMask(image, ch, mask);
        SimUnit unit;
        unit.SetCurrentImage(image);
        unit.HandleFrame(BuildRequestFrame(1, c.code, c.payload));
        const Image after = unit.CurrentImage();

        std::set<int> changed;
        for (int ch = 0; ch < 34; ++ch)
            if (!ChangeOf(image, after, ch).empty())
                changed.insert(ch);
        EXPECT_EQ(changed, c.changed);
        // Each member holds what the edited channel holds: the same bytes
        // of its record, the same bits.
        const Change edited = ChangeOf(image, after, c.payload[0]);
        for (int ch : changed)
            EXPECT_EQ(ChangeOf(image, after, ch), edited) << "channel " << ch;
        // Nor anything that belongs to no channel: the preset name, the
        // sub-controls, the test signal and the working status.
        for (const auto& [from, to] : {std::pair<size_t, size_t>{0, 16}, {2184, 2200}})
            for (size_t i = from; i < to; ++i)
                EXPECT_EQ(after[i], image[i]) << "byte " << i;
    }
}

// The group is the one the unit holds now: link requests change it for the
// edits that follow.
TEST(SimLinkGroups, TheGroupFollowsTheLinkMasksTheUnitWasSent)
{
    SimUnit unit;
    const size_t gainOfIn1 = 16 + 58, gainOfIn2 = 16 + 64 + 58;
    auto send = [&](uint8_t code, Bytes payload) { unit.HandleFrame(BuildRequestFrame(1, code, payload)); };

    send(0x3B, {0, 0x03, 0, 0, 0});
    send(0x3B, {1, 0, 0, 0, 0});
    send(0x34, {1, 0x2C, 0x01});
    EXPECT_EQ(ReadWord(unit.CurrentImage(), gainOfIn1), 300);
    EXPECT_EQ(ReadWord(unit.CurrentImage(), gainOfIn2), 300);

    send(0x3B, {0, 0x01, 0, 0, 0});
    send(0x3B, {1, 0x02, 0, 0, 0});
    send(0x34, {1, 0x90, 0x01});
    EXPECT_EQ(ReadWord(unit.CurrentImage(), gainOfIn1), 300);
    EXPECT_EQ(ReadWord(unit.CurrentImage(), gainOfIn2), 400);
}

namespace {

// Every command a model sends, as frames.
class RecordingHost : public LDeviceHost {
public:
    std::uint8_t GetUnitId() const override { return 1; }
    bool IsLoading() const override { return false; }
    void SendCommand(const LCmd& cmd, SendMode) override { frames.push_back(cmd.GetPacket()); }
    void SetPresetRow(PresetList, int, const std::string&) override {}
    std::vector<std::vector<uint8_t>> frames;
};

} // namespace

// A preset file whose linked members differ (inputs 3 and 4 under input 3,
// outputs 3 and 4 under output 3, each member with a level, a delay and a
// mute of its own), loaded into a unit whose channels were linked
// otherwise before (inputs 1-4 under input 1, outputs 1-2 under output 1).
// The file's commands carry each member's own settings and its link masks
// among them, in channel order: the unit ends holding the file, as the
// editor's model does, and neither the groups it held before nor the
// file's groups as far as they had come spread one member's settings over
// another's.
TEST(SimLinkGroups, APresetFileLoadsAsTheFileHoldsIt)
{
    LUnitControl file;
    file.SetGain(2, 100);
    file.SetGain(3, 250);
    file.SetMute(3, 1);
    file.SetGain(20, 150);
    file.SetGain(21, 300);
    file.SetDelay(20, 480);
    file.SetDelay(21, 960);
    file.SetLinkMask(2, 0x0C);
    file.SetLinkMask(3, 0);
    file.SetLinkMask(20, 0x0C);
    file.SetLinkMask(21, 0);
    const std::vector<uint8_t> bytes = file.BuildPresetFile();

    SimUnit unit;
    Image before = unit.CurrentImage();
    SetLinkMask(before, 0, 0x0F);
    SetLinkMask(before, 18, 0x03);
    unit.SetCurrentImage(before);

    RecordingHost host;
    LUnitControl editor(&host);
    ASSERT_TRUE(editor.ApplyPresetFile(std::span<const uint8_t>(bytes).subspan(files::kSignatureSize)));
    ASSERT_FALSE(host.frames.empty());
    for (const auto& frame : host.frames) unit.HandleFrame(frame);
    // The editor's closing poll ends the file.
    unit.HandleFrame(BuildRequestFrame(1, 0x12, Bytes{}));

    const Image after = unit.CurrentImage();
    const auto model = editor.GetImageBytes();
    for (size_t i = 2; i < 2 + files::kPresetBodySize; ++i)
        EXPECT_EQ(after[i], model[i]) << "byte " << i;
    // And the groups the file made hold from then on.
    unit.HandleFrame(BuildRequestFrame(1, 0x34, Bytes{3, 0x2C, 0x01}));
    EXPECT_EQ(ReadWord(unit.CurrentImage(), RecordOf(2).at + 58), 300);
    EXPECT_EQ(ReadWord(unit.CurrentImage(), RecordOf(3).at + 58), 300);
    EXPECT_NE(ReadWord(unit.CurrentImage(), RecordOf(1).at + 58), 300);
}
