#include "tests/app/randomuser/EditKinds.h"

#include <algorithm>
#include <bit>
#include <set>
#include <sstream>

namespace randomuser {

namespace {

// The unit's channels: analog inputs, Dante inputs, AUX, EFF, analog
// outputs, Dante outputs.
bool input(unsigned ch) { return ch <= 7; }
bool anyInput(unsigned ch) { return ch <= 15; }
constexpr unsigned kAux = 16, kEff = 17;
bool output(unsigned ch) { return ch >= 18 && ch <= 25; }
bool anyOutput(unsigned ch) { return ch >= 18 && ch <= 33; }

// The shortest payload the unit takes for each setter; a shorter one it
// drops and sets nothing.
struct Setter {
    std::uint8_t code;
    std::size_t least;
};
constexpr Setter kSetters[] = {
    {0x30, 9}, {0x31, 4}, {0x32, 4}, {0x33, 9}, {0x34, 3}, {0x35, 2}, {0x36, 2}, {0x38, 3}, {0x3A, 4}, {0x3C, 2},
    {0x3E, 9}, {0x55, 2}, {0x56, 2}, {0x57, 1}, {0x5A, 1}, {0x60, 8}, {0x61, 2}, {0x62, 8}, {0x63, 2}, {0x64, 11},
    {0x65, 4},
};

// Gain, mute and polarity are on the gain strips of each side, and on
// AUX's and EFF's own windows.
std::optional<std::string> bySide(unsigned ch, const char* in, const char* out) {
    if (anyInput(ch)) return in;
    if (ch == kAux) return "aux";
    if (ch == kEff) return "eff";
    if (anyOutput(ch)) return out;
    return std::nullopt;
}

// What the unit keeps alike across a link group.
bool reachesGroup(std::uint8_t code, unsigned ch) {
    switch (code) {
    case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x36: case 0x3C: return input(ch) || output(ch);
    case 0x3E: case 0x61: return input(ch);
    case 0x30: case 0x38: return output(ch);
    default: return false;
    }
}

} // namespace

std::optional<std::string> EditKindOf(std::uint8_t code, std::span<const std::uint8_t> p) {
    const auto* setter = std::find_if(std::begin(kSetters), std::end(kSetters), [code](const Setter& s) { return s.code == code; });
    if (setter == std::end(kSetters) || p.size() < setter->least) return std::nullopt;
    switch (code) {
    // Not about one channel.
    case 0x57: case 0x5A: return "aux";
    case 0x60: case 0x62: case 0x63: return "eff";
    default: break;
    }
    const unsigned ch = p[0];
    if (ch > 33) return std::nullopt;
    switch (code) {
    case 0x34: case 0x35: case 0x36: return bySide(ch, "gain-in", "gain-out");
    case 0x55: case 0x56: return input(ch) ? std::optional<std::string>("gain-in") : std::nullopt;
    case 0x38: return anyOutput(ch) ? std::optional<std::string>("delay-out") : std::nullopt;
    case 0x33: case 0x3C: return bySide(ch, "eq-in", "eq-out");
    case 0x31: case 0x32: return "crossover";
    case 0x3E: case 0x61: return input(ch) ? std::optional<std::string>("gate") : std::nullopt;
    case 0x30: return ch == kAux ? "aux" : "compressor";
    case 0x3A: case 0x65: return "matrix";
    case 0x64: return ch == kAux || ch == kEff ? std::optional<std::string>("aux") : std::nullopt;
    default: return std::nullopt;
    }
}

namespace {

// The members of `ch`'s link group, as a mask over its kind (bit 0: input
// 0 or output 18): the channel's own mask when it holds the channel, else
// the mask of the first channel below it of its kind that holds it, else
// it alone; a mask's upper byte names no channel.
std::uint8_t groupOf(unsigned ch, const std::function<std::uint16_t(unsigned)>& linkMask) {
    const unsigned first = input(ch) ? 0 : 18;
    const unsigned own = 1u << (ch - first);
    if (linkMask(ch) & own) return static_cast<std::uint8_t>(linkMask(ch));
    for (unsigned i = first; i < ch; ++i)
        if (linkMask(i) & own) return static_cast<std::uint8_t>(linkMask(i));
    return static_cast<std::uint8_t>(own);
}

// The input switches of the gain strip, told apart on a linked input: the
// Line/Mic switch (0x55 with 0, line, or 1, the least mic level it sets),
// the mic gain (0x55 with more), the phantom power (0x56).
std::optional<std::string> linkedInputSwitch(std::uint8_t code, std::span<const std::uint8_t> p,
                                             const std::function<std::uint16_t(unsigned)>& linkMask) {
    if ((code != 0x55 && code != 0x56) || p.size() < 2 || !input(p[0]) || std::popcount(groupOf(p[0], linkMask)) < 2)
        return std::nullopt;
    if (code == 0x56) return "phantom";
    return p[1] <= 1 ? "line-mic" : "mic-gain";
}

} // namespace

int ChannelsSet(std::uint8_t code, std::span<const std::uint8_t> p, const std::function<std::uint16_t(unsigned)>& linkMask) {
    if (p.empty() || !reachesGroup(code, p[0])) return 1;
    return std::popcount(groupOf(p[0], linkMask));
}

EditsReached CountEdits(const std::vector<Frame>& received, const Reading& reading,
                        const std::function<std::uint16_t(std::size_t, unsigned)>& linkMaskBefore,
                        const std::function<bool(std::size_t)>& moved) {
    // A setter inside an operation is the operation's own (a preset file's
    // commands), or one that broke into it, which the rules tell.
    std::set<std::size_t> inside;
    for (const Operation& op : ParseOperations(received, reading).ops)
        for (std::size_t i = op.first; i <= op.last && i < received.size(); ++i) inside.insert(i);
    EditsReached edits;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (inside.count(i)) continue;
        const Frame& f = received[i];
        const auto kind = EditKindOf(f.code, f.payload);
        if (!kind) continue;
        ++edits.byKind[*kind];
        ++edits.total;
        const auto maskBefore = [&](unsigned ch) { return linkMaskBefore(i, ch); };
        if (ChannelsSet(f.code, f.payload, maskBefore) > 1) ++edits.linkGroup;
        // Asked last: it may take the unit past this frame.
        if (!moved) continue;
        const auto linkedSwitch = linkedInputSwitch(f.code, f.payload, maskBefore);
        const bool crosspoint = f.code == 0x65;
        if (!moved(i)) continue;
        ++edits.moved[*kind];
        if (linkedSwitch) ++edits.moved[*linkedSwitch];
        if (crosspoint) ++edits.moved["crosspoint"];
    }
    return edits;
}

std::string EditsText(const EditsReached& edits) {
    std::string text;
    for (const std::string& kind : kEditKinds) {
        const auto n = edits.byKind.find(kind);
        text += kind + "=" + std::to_string(n == edits.byKind.end() ? 0 : n->second) + " ";
    }
    text += "edits=" + std::to_string(edits.total) + " link-group=" + std::to_string(edits.linkGroup);
    for (const std::string& kind : kMovedKinds) {
        const auto n = edits.moved.find(kind);
        if (n != edits.moved.end()) text += " " + std::string(kMoved) + kind + "=" + std::to_string(n->second);
    }
    return text;
}

EditsReached EditsOfText(const std::string& text) {
    EditsReached edits;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = word.substr(0, eq);
        const int n = std::atoi(word.c_str() + eq + 1);
        if (name.rfind(kMoved, 0) == 0) {
            const std::string kind = name.substr(std::string(kMoved).size());
            if (n > 0 && std::find(kMovedKinds.begin(), kMovedKinds.end(), kind) != kMovedKinds.end()) edits.moved[kind] = n;
        } else if (name == "edits") edits.total = n;
        else if (name == "link-group") edits.linkGroup = n;
        else if (std::find(kEditKinds.begin(), kEditKinds.end(), name) != kEditKinds.end() && n > 0) edits.byKind[name] = n;
    }
    return edits;
}

void AddEdits(EditsSeen& seen, const EditsReached& one) {
    ++seen.sequences;
    for (const auto& [kind, n] : one.byKind)
        if (n > 0) ++seen.sequencesWith[kind];
    for (const auto& [kind, n] : one.moved)
        if (n > 0) ++seen.sequencesMoved[kind];
    seen.total += one.total;
    seen.linkGroup += one.linkGroup;
    if (one.linkGroup > 0) ++seen.linkGroupSequences;
}

std::string EditsSeenText(const EditsSeen& seen) {
    std::string text;
    for (const std::string& kind : kEditKinds) {
        const auto n = seen.sequencesWith.find(kind);
        text += kind + "=" + std::to_string(n == seen.sequencesWith.end() ? 0 : n->second) + "/" + std::to_string(seen.sequences) + " ";
    }
    return text + "edits=" + std::to_string(seen.total);
}

std::string LinkGroupText(const EditsSeen& seen) {
    return std::to_string(seen.linkGroup) + " in " + std::to_string(seen.linkGroupSequences) + " sequences";
}

std::string MovedSeenText(const EditsSeen& seen) {
    std::string text;
    for (const std::string& kind : kMovedKinds) {
        const auto n = seen.sequencesMoved.find(kind);
        text += (text.empty() ? "" : " ") + kind + "=" + std::to_string(n == seen.sequencesMoved.end() ? 0 : n->second) + "/" +
                std::to_string(seen.sequences);
    }
    return text;
}

} // namespace randomuser
