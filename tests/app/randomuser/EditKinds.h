#pragma once
// The value edits that reached the unit, by the kind of window they come
// from: read from the frames the unit received, by each setter's command
// code and the channel it names, as the unit takes them, never from the
// editor's own state. A setter inside an operation (a preset file's
// commands) is no edit. An edit the unit applied to more than one channel,
// because the channel's link group holds others, is a link-group edit.
// Pure: no windows, no unit.

#include "tests/app/randomuser/Operations.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace randomuser {

// The kinds, in the order the reports list them.
inline const std::vector<std::string> kEditKinds{"gain-in", "gain-out", "delay-out", "eq-in",  "eq-out", "crossover",
                                                 "gate",    "compressor", "matrix",  "aux",    "eff"};

// The kind of window a setter of `code` for the channel its payload names
// comes from; nothing for what is no value edit (a link selection, a
// channel's name, a preset's name, a request) or a payload too short.
std::optional<std::string> EditKindOf(std::uint8_t code, std::span<const std::uint8_t> payload);

// How many channels the unit set for the setter, its link groups as
// `linkMask` gives them (the mask an analog input 0..7 or output 18..25
// keeps, as the unit held it when the setter came): every member of the
// channel's group for what the unit keeps alike across a group, else one.
int ChannelsSet(std::uint8_t code, std::span<const std::uint8_t> payload,
                const std::function<std::uint16_t(unsigned channel)>& linkMask);

// The kinds a value moved by counts (EditsReached::moved): the window kinds,
// then the crosspoints of the matrix, and on a linked input the Line/Mic
// switch, the mic gain and the phantom power.
inline const std::vector<std::string> kMovedKinds{"gain-in", "gain-out", "delay-out", "eq-in",  "eq-out",   "crossover",
                                                  "gate",    "compressor", "matrix",  "aux",    "eff",      "crosspoint",
                                                  "line-mic", "mic-gain", "phantom"};
// The word before each in a report's line: "moved-gain-in=N".
inline constexpr const char* kMoved = "moved-";

struct EditsReached {
    std::map<std::string, int> byKind;  // the edits of each kind
    // Of them, those that changed what the unit held (a value moved away
    // from what it was), by kMovedKinds.
    std::map<std::string, int> moved;
    int total = 0;
    int linkGroup = 0;  // of them, set in more than one channel
};

// The edits among the frames the unit received. `linkMaskBefore(i, ch)`:
// the link mask of channel `ch` as the unit held it when frame `i` came
// (asked with `i` rising). `moved(i)`: whether frame `i` changed what the
// unit held (asked after `linkMaskBefore` for the same frame, with `i`
// rising); without it nothing is counted as moved.
EditsReached CountEdits(const std::vector<Frame>& received, const Reading& reading,
                        const std::function<std::uint16_t(std::size_t frame, unsigned channel)>& linkMaskBefore,
                        const std::function<bool(std::size_t frame)>& moved = {});

// "gain-in=N ... eff=N edits=N link-group=N", and back.
std::string EditsText(const EditsReached& edits);
EditsReached EditsOfText(const std::string& text);

// For the explorer: over the sequences, in how many an edit of each kind
// reached the unit, the edits in all, and the link-group edits and in how
// many sequences.
struct EditsSeen {
    int sequences = 0;
    std::map<std::string, int> sequencesWith;
    std::map<std::string, int> sequencesMoved;  // ... a value of each kind moved
    int total = 0;
    int linkGroup = 0, linkGroupSequences = 0;
};
void AddEdits(EditsSeen& seen, const EditsReached& one);
// "gain-in=N/M ... edits=N", and "N in M sequences".
std::string EditsSeenText(const EditsSeen& seen);
std::string LinkGroupText(const EditsSeen& seen);
// "gain-in=N/M ... phantom=N/M": in how many sequences a value of each of
// kMovedKinds moved.
std::string MovedSeenText(const EditsSeen& seen);

} // namespace randomuser
