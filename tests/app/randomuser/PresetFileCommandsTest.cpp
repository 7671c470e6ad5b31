// What opening a preset file must send, worked out apart from the editor,
// against the command table's own examples and against what the editor's
// model really sends for a few files made by hand.

#include "tests/app/randomuser/PresetFileCommands.h"

#include "device/DeviceHost.h"
#include "device/Lunitcontrol.h"
#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace randomuser;

// A preset file around 2190 preset bytes (the image from its byte 2).
std::vector<std::uint8_t> fileOf(const std::vector<std::uint8_t>& preset, const std::string& signature = "***TIRO47V010***") {
    std::vector<std::uint8_t> file(signature.begin(), signature.end());
    file.insert(file.end(), preset.begin(), preset.end());
    file.push_back('\r');
    file.push_back('\n');
    return file;
}

// Preset bytes where no two neighbours are alike: each word's two bytes
// differ, so a byte taken for its neighbour, or a word cut to a byte, shows.
std::vector<std::uint8_t> patterned() {
    std::vector<std::uint8_t> preset(2190);
    for (std::size_t i = 0; i < preset.size(); ++i) preset[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return preset;
}

// Image offset `at` (2 and up) within the preset bytes.
std::uint8_t& imageByte(std::vector<std::uint8_t>& preset, std::size_t at) { return preset[at - 2]; }

std::vector<Request> editorSends(const std::vector<std::uint8_t>& file) {
    struct Recorder : LDeviceHost {
        std::vector<Request> sent;
        std::uint8_t GetUnitId() const override { return 1; }
        bool IsLoading() const override { return false; }
        void SendCommand(const LCmd& cmd, SendMode) override { sent.push_back({cmd.GetCode(), cmd.GetPayload()}); }
        void SetPresetRow(PresetList, int, const std::string&) override {}
    } recorder;
    LUnitControl model(&recorder);
    model.ApplyPresetFile(std::span(file).subspan(16));
    return recorder.sent;
}

// The example the command table gives: the count, the first commands, and
// the mute words of the AUX and EFF buses going out as they are.
TEST(PresetFileCommands, FollowTheCommandTablesOwnExamples) {
    std::vector<std::uint8_t> preset(2190, 0);
    const std::string name = "Default Preset", in1 = "In1";
    std::copy(name.begin(), name.end(), &imageByte(preset, 2));
    std::copy(in1.begin(), in1.end(), &imageByte(preset, 16));
    imageByte(preset, 2144) = 1;  // the AUX mute word
    const auto commands = PresetFileCommands(fileOf(preset));
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 670u);
    EXPECT_EQ((*commands)[0], (Request{CM_MCS_PRESET_LOAD, {1}}));
    EXPECT_EQ((*commands)[1], (Request{mcs_code::kPresetName, std::vector<std::uint8_t>(name.begin(), name.end())}));
    EXPECT_EQ((*commands)[2], (Request{mcs_code::kChannelName, {0, 'I', 'n', '1', 0, 0, 0, 0, 0}}));
    EXPECT_EQ(commands->back(), (Request{mcs_code::kDspSubCtrl, {1, 0, 0, 0, 0}}));
    std::vector<Request> busMutes;
    for (const Request& r : *commands)
        if (r.code == mcs_code::kMute && (r.payload[0] == 16 || r.payload[0] == 17)) busMutes.push_back(r);
    EXPECT_EQ(busMutes, (std::vector<Request>{{mcs_code::kMute, {16, 1}}, {mcs_code::kMute, {17, 0}}}));
}

// Field by field where a slip is easy: a word's two bytes, a route mask's
// third byte, a crossover's index before its type, a polarity word read as
// a flag, a band sent with its bypass bit after the mute words.
TEST(PresetFileCommands, EachFieldGoesOutAsTheTableSays) {
    std::vector<std::uint8_t> preset(2190, 0);
    // Input 1: gain 0x0123, polarity word 0x0200, high-pass type 4 at index
    // 300, low-pass type 0x0105 at index 7.
    const std::size_t in1 = 16 + 64;
    for (const auto& [offset, value] : std::vector<std::pair<std::size_t, std::uint8_t>>{
             {58, 0x23}, {59, 0x01}, {60, 0x00}, {61, 0x02}, {50, 4}, {52, 0x2C}, {53, 0x01}, {54, 0x05}, {55, 0x01}, {56, 7}})
        imageByte(preset, in1 + offset) = value;
    // Output 25: sources 7, 15 and 17 routed (bits in both words); band 2
    // of input 0 bypassed, its gain code 0x0078.
    const std::size_t out25 = 760 + 102 * 7;
    imageByte(preset, out25 + 8) = 0x80;
    imageByte(preset, out25 + 9) = 0x80;
    imageByte(preset, out25 + 10) = 0x02;
    imageByte(preset, 16 + 20 + 12) = 0x78;
    imageByte(preset, 2148) = 0x04;
    const auto commands = PresetFileCommands(fileOf(preset));
    ASSERT_TRUE(commands);
    const auto has = [&](const Request& r) { return std::find(commands->begin(), commands->end(), r) != commands->end(); };
    EXPECT_TRUE(has({mcs_code::kGain, {1, 0x23, 0x01}}));
    EXPECT_TRUE(has({mcs_code::kPolarity, {1, 1}}));
    EXPECT_TRUE(has({mcs_code::kHighPass, {1, 0x2C, 0x01, 4}}));
    EXPECT_TRUE(has({mcs_code::kLowPass, {1, 7, 0, 5}}));
    EXPECT_TRUE(has({mcs_code::kMatrix, {25, 0x80, 0x80, 0x02}}));
    EXPECT_TRUE(has({mcs_code::kPeq, {0, 2, 0x78, 0, 0, 0, 0, 0, 1}}));
    EXPECT_TRUE(has({mcs_code::kPeq, {0, 1, 0, 0, 0, 0, 0, 0, 0}}));
}

TEST(PresetFileCommands, AFileTheEditorMustRefuseSendsNothing) {
    const std::vector<std::uint8_t> preset(2190, 0);
    auto longer = fileOf(preset);
    longer.push_back(0);
    auto shorter = fileOf(preset);
    shorter.pop_back();
    for (const auto& file : {longer, shorter, fileOf(preset, "***tiro47v010***"), fileOf(preset, "***TIRO47V011***")})
        EXPECT_FALSE(PresetFileCommands(file));
    // Its line end is neither tested nor used.
    auto otherEnd = fileOf(preset);
    otherEnd.back() = 'x';
    EXPECT_TRUE(PresetFileCommands(otherEnd));
}

// The editor's own way of sending a preset file, held to the expectation.
TEST(PresetFileCommands, AreWhatTheEditorSends) {
    std::vector<std::uint8_t> onlyAuxMuted(2190, 0);
    imageByte(onlyAuxMuted, 2144) = 1;
    const struct {
        const char* what;
        std::vector<std::uint8_t> preset;
    } cases[] = {
        {"every byte unlike its neighbours", patterned()},
        {"every byte set", std::vector<std::uint8_t>(2190, 0xFF)},
        {"only the AUX muted", onlyAuxMuted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = fileOf(c.preset);
        const auto expected = PresetFileCommands(file);
        ASSERT_TRUE(expected);
        const auto sent = editorSends(file);
        ASSERT_EQ(sent.size(), expected->size());
        for (std::size_t i = 0; i < sent.size(); ++i)
            ASSERT_EQ(sent[i], (*expected)[i]) << "command " << i << ": 0x" << std::hex << int((*expected)[i].code);
    }
}

} // namespace
