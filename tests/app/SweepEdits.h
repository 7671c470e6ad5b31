#pragma once
// The sweep's table of processing windows: for each family of windows, how
// the user opens one, what its activation does, and the edits made on it
// through real events, each with the commands it may send and the bytes of
// the image it may change.

#include "platform/ui/Forms.h"
#include "platform/ui/ComCtrls.h"
#include "tests/app/SweepFields.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sweep {

// One edit, as the user makes it.
struct Edit {
    std::string what;
    // The commands it may send; each names the edited channel or one of its
    // linked members where the command carries a channel.
    std::vector<std::uint8_t> codes;
    // The bytes of one channel's field; the edit may write them for the
    // edited channel and for its linked members.
    Spans (*field)(int ch);
    // Acts on the window through real events; returns the channel edited.
    // The generator picks strips, bands and values, the same for a seed.
    std::function<int(TForm*, std::mt19937&)> act;
    // False where the model decides whether the edit takes (a plot handle
    // that a band's values may put off the plot): it may send nothing.
    bool mustSend = true;
    // Where only some members of a family have the control.
    std::function<bool(TForm*)> applies;
    // The window sends the edit for each member of the link group.
    bool eachMember = false;
};

// A slider or hidden holder that a window's load moves, with the word of the
// channel's record it shows (position = word + offset).
struct Mover {
    TAdvTrackBar* control;
    std::size_t word;  // byte offset in the record
    int offset;
};

// A window whose load, outside the main window's refresh, stores and sends
// again what each moved control shows (gates and compressors).
struct ReStore {
    int channel;
    Spans (*record)(int ch);
    std::uint8_t code;
    // In the order the load sets them.
    std::vector<Mover> order;
};

struct Family {
    std::string name;
    std::function<bool(TForm*)> is;
    // The name of the diagram label that opens the window; "" where the
    // diagram shows none and the window is shown by the program only.
    std::function<std::string(TForm*)> label;
    // The flag of a window that reloads itself when it is activated.
    std::function<int*(TForm*)> reloadFlag;
    std::function<std::optional<ReStore>(TForm*)> reStore;
    // The reload flag of the family's window of a channel, for the windows
    // the main window flags after a change in a link group.
    std::function<int*(int ch)> flagOf;
    std::vector<Edit> edits;
    // What the window shows that the model does not hold, controls held to
    // their ranges; "" when it shows the model. Asked of the window on
    // screen after each action.
    std::function<std::string(TForm*)> shows;
};

const std::vector<Family>& Families();
const Family* FamilyOf(TForm* window);

} // namespace sweep
