/*
 * Turns the bytes of a preset file into the list of requests that carries the same preset to the
 * unit. PresetFileCommands checks the length and the signature, then hands the preset's bytes to
 * Commands, which reads them strictly in order through Reader and appends a request as each field
 * is read. The order of the reads is the file's layout, so a read moved, added or dropped shifts
 * the meaning of everything after it. Equaliser bands are the exception in the sending: they are
 * read with their channel and held until the bypass words, near the end, complete them.
 */
#include "tests/app/randomuser/PresetFileCommands.h"

#include "device/McsCommands.h"

#include <algorithm>
#include <string_view>

namespace randomuser {

namespace {

constexpr std::string_view kSignature = "***TIRO47V010***";
// The signature, the preset name through the output sub-control, CR LF.
constexpr std::size_t kFileSize = 16 + 2190 + 2;

constexpr int kInputs = 8, kBands = 5, kCrosspoints = 18, kNameSize = 8;

// The file's preset bytes read in order, one field at a time, each field
// turned into the payload bytes the command table gives it.
class Reader {
public:
    // Keeps a view only: the bytes must outlive the reader. No read checks the end, so the total
    // read must fit what was given.
    explicit Reader(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}

    std::vector<std::uint8_t> Take(std::size_t n) {
        std::vector<std::uint8_t> out(FBytes.begin() + static_cast<std::ptrdiff_t>(FAt),
                                      FBytes.begin() + static_cast<std::ptrdiff_t>(FAt + n));
        FAt += n;
        return out;
    }
    std::uint8_t Byte() { return FBytes[FAt++]; }
    std::uint16_t Word() {
        // The low byte is taken in a statement of its own, because the two sides of | may be
        // evaluated in either order.
        const std::uint16_t low = Byte();
        return static_cast<std::uint16_t>(low | Byte() << 8);
    }

private:
    std::span<const std::uint8_t> FBytes;
    std::size_t FAt = 0;
};

std::uint8_t low(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
std::uint8_t high(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

class Commands {
public:
    explicit Commands(std::span<const std::uint8_t> preset) : FIn(preset) {}

    // To be called once for each object, as it uses up the reader and gives its list away. The
    // reads add up to the 2190 bytes exactly: 14 for the name, 512 inputs, 96 Dante inputs, 74
    // AUX, 62 EFF, 816 outputs, 560 Dante outputs, 12 mutes, 36 bypasses and 8 sub-controls.
    std::vector<Request> Run() {
        Send(CM_MCS_PRESET_LOAD, {1});
        Send(mcs_code::kPresetName, FIn.Take(14));
        for (std::uint8_t ch = 0; ch < kInputs; ++ch) Input(ch);
        for (std::uint8_t ch = 8; ch < 16; ++ch) {
            Name(ch);
            Gain(ch);
            Polarity(ch);
        }
        Aux();
        Eff();
        for (std::uint8_t ch = 18; ch < 34; ++ch) Output(ch);
        Mutes();
        // The bypass words come inputs, outputs, AUX, EFF, not by channel number; Dante channels
        // have none.
        for (std::uint8_t ch = 0; ch < kInputs; ++ch) Bypass(ch);
        for (std::uint8_t ch = 18; ch < 26; ++ch) Bypass(ch);
        Bypass(16);
        Bypass(17);
        for (std::uint8_t group = 0; group < 2; ++group) {
            std::vector<std::uint8_t> payload{group};
            const auto record = FIn.Take(4);
            payload.insert(payload.end(), record.begin(), record.end());
            Send(mcs_code::kDspSubCtrl, payload);
        }
        // The list is a member, so without the move it would be copied.
        return std::move(FOut);
    }

private:
    void Send(std::uint8_t code, std::vector<std::uint8_t> payload) { FOut.push_back({code, std::move(payload)}); }
    // A channel's command with the record that follows in the file.
    void Record(std::uint8_t code, std::uint8_t ch, std::size_t size) {
        std::vector<std::uint8_t> payload{ch};
        const auto record = FIn.Take(size);
        payload.insert(payload.end(), record.begin(), record.end());
        Send(code, payload);
    }
    void Name(std::uint8_t ch) { Record(mcs_code::kChannelName, ch, kNameSize); }
    void Gain(std::uint8_t ch) {
        const std::uint16_t gain = FIn.Word();
        Send(mcs_code::kGain, {ch, low(gain), high(gain)});
    }
    // The file's word becomes a single 0 or 1: any value but zero counts as 1.
    void Polarity(std::uint8_t ch) { Send(mcs_code::kPolarity, {ch, static_cast<std::uint8_t>(FIn.Word() != 0)}); }
    void Link(std::uint8_t ch) {
        const std::uint16_t mask = FIn.Word();
        Send(mcs_code::kLink, {ch, low(mask), high(mask), 0, 0});
    }
    // The route mask goes out as its three low bytes.
    void Matrix(std::uint8_t ch, bool twoWords) {
        // With words 0x0102 and 0x0003 the mask bytes are 02, 01, 03. With one word, as for AUX
        // and EFF, the third byte is 0 and nothing more is read.
        const std::uint16_t lowWord = FIn.Word();
        const std::uint16_t highWord = twoWords ? FIn.Word() : 0;
        Send(mcs_code::kMatrix, {ch, low(lowWord), high(lowWord), low(highWord)});
    }
    // High-pass type and index, low-pass type and index: each pass's
    // command carries the index, then the type's low byte.
    void Crossover(std::uint8_t ch) {
        // Declarators are evaluated from left to right, so the four words are read in the file's
        // order.
        const std::uint16_t highType = FIn.Word(), highIndex = FIn.Word(), lowType = FIn.Word(), lowIndex = FIn.Word();
        Send(mcs_code::kHighPass, {ch, low(highIndex), high(highIndex), low(highType)});
        Send(mcs_code::kLowPass, {ch, low(lowIndex), high(lowIndex), low(lowType)});
    }
    // The bands are only kept here: they go out with their bypass bits.
    void Bands(std::uint8_t ch) { FBands[ch] = FIn.Take(6 * kBands); }

    void Input(std::uint8_t ch) {
        Name(ch);
        Send(CM_MCS_PHANTOM, {ch, FIn.Byte()});
        Send(CM_MCS_LINE_MIC, {ch, FIn.Byte()});
        // The whole word is read, to keep the place in the file, but only its low byte is sent.
        Send(CM_MCS_FBQ_LEVEL, {ch, low(FIn.Word())});
        Record(mcs_code::kGate, ch, 8);
        Bands(ch);
        Crossover(ch);
        Gain(ch);
        Polarity(ch);
        Link(ch);
    }

    void Aux() {
        const std::uint8_t ch = 16;
        Name(ch);
        Matrix(ch, false);
        Send(CM_MCS_AUX_OPTION, {low(FIn.Word())});
        Send(CM_MCS_MIX_SLOPE, {low(FIn.Word())});
        Record(mcs_code::kMixGate, mcs_code::kWhichAutoMix, 10);
        Record(mcs_code::kMixGate, mcs_code::kWhichCamera, 10);
        Bands(ch);
        Record(mcs_code::kComp, ch, 8);
        Gain(ch);
    }

    void Eff() {
        const std::uint8_t ch = 17;
        Name(ch);
        Matrix(ch, false);
        const std::uint16_t on = FIn.Word(), option = FIn.Word();
        Send(CM_MCS_EFF_ON, {low(on), low(option)});
        Bands(ch);
        Send(mcs_code::kEcho, FIn.Take(8));
        Send(mcs_code::kReverb, FIn.Take(8));
        Gain(ch);
    }

    // An analog output (18..25) or a Dante output (26..33): the Dante
    // outputs have no bands and no link mask.
    void Output(std::uint8_t ch) {
        const bool analog = ch < 26;
        Name(ch);
        Matrix(ch, true);
        // One request for each source, so an output gives 18 of them, zero gains included.
        for (std::uint8_t source = 0; source < kCrosspoints; ++source) {
            const std::uint16_t gain = FIn.Word();
            Send(mcs_code::kMix, {ch, source, low(gain), high(gain)});
        }
        Crossover(ch);
        if (analog) Bands(ch);
        Record(mcs_code::kComp, ch, 8);
        Gain(ch);
        Polarity(ch);
        const std::uint16_t delay = FIn.Word();
        Send(mcs_code::kDelay, {ch, low(delay), high(delay)});
        if (analog) Link(ch);
    }

    // A mute command per channel, from the bit its kind's word holds; the
    // AUX and EFF words go out as their low bytes.
    void Mutes() {
        // Bit k belongs to channel first + k: outputs word 0x0004 mutes channel 20 and sends 0 for
        // the seven others.
        const auto bits = [&](std::uint8_t first, std::uint16_t word) {
            for (int k = 0; k < 8; ++k)
                Send(mcs_code::kMute, {static_cast<std::uint8_t>(first + k), static_cast<std::uint8_t>(word >> k & 1u)});
        };
        const std::uint16_t inputs = FIn.Word(), danteInputs = FIn.Word();
        bits(0, inputs);
        bits(8, danteInputs);
        const std::uint16_t outputs = FIn.Word(), danteOutputs = FIn.Word();
        bits(18, outputs);
        bits(26, danteOutputs);
        Send(mcs_code::kMute, {16, low(FIn.Word())});
        Send(mcs_code::kMute, {17, low(FIn.Word())});
    }

    // Needs Bands to have run for this channel, since FBands is empty until then. Each of the five
    // requests carries channel, band, the band's six bytes and its bypass bit, nine bytes in all.
    void Bypass(std::uint8_t ch) {
        const std::uint16_t word = FIn.Word();
        const std::vector<std::uint8_t>& bands = FBands[ch];
        for (std::uint8_t band = 0; band < kBands; ++band) {
            std::vector<std::uint8_t> payload{ch, band};
            payload.insert(payload.end(), bands.begin() + 6 * band, bands.begin() + 6 * (band + 1));
            payload.push_back(static_cast<std::uint8_t>(word >> band & 1u));
            Send(mcs_code::kPeq, payload);
        }
    }

    Reader FIn;
    std::vector<Request> FOut;
    // Indexed by channel number, 0 to 33; the entries of the Dante channels stay empty.
    std::vector<std::uint8_t> FBands[34];
};

} // namespace

std::optional<std::vector<Request>> PresetFileCommands(std::span<const std::uint8_t> file) {
    // The length is tested first, so that the signature is compared only when its 16 bytes are
    // there.
    if (file.size() != kFileSize || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) return std::nullopt;
    // The requests own their payloads, so the caller's bytes are needed only until this returns.
    return Commands(file.subspan(kSignature.size(), 2190)).Run();
}

} // namespace randomuser
