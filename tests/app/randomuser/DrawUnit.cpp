// The simulated unit a drawn sequence runs against (Draw.h, DrawUnit): how
// late, locked, silent or misanswering it is, where inside the user's
// errands it fails, and whether it is plugged in by USB, drawn from the
// seed.
#include "tests/app/randomuser/Draw.h"

#include "device/McsCommands.h"
#include "tests/app/randomuser/Seam.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace randomuser {

namespace {

// The requests of the operations a misanswering unit answers otherwise, and
// how often each is drawn: the read's blocks and flags (which every read
// after a connect, a factory default, a read-back and a recall ask for),
// the copy that a read-back starts with, the recall, the store's name and
// store, the factory reset, the upload's unit information, preset select
// and blocks, the download's unit information and blocks, a preset file's
// first frame.
struct Misanswerable {
    std::uint8_t code;
    int weight;
};
const std::vector<Misanswerable> kOperationRequests{
    {CM_MCS_READ_BLOCK, 6},     {CM_MCS_READ_PRESET_FLAGS, 4}, {CM_MCS_COPY_CHANNEL, 2},    {CM_MCS_RECALL_PRESET, 1},
    {mcs_code::kPresetName, 1}, {CM_MCS_STORE_PRESET, 1},      {CM_MCS_FACTORY_RESET, 1},   {mcs_code::kReadEeprom, 1},
    {CM_MCS_SELECT_PRESET, 1},  {CM_MCS_READ_PRESET_BLOCK, 1}, {mcs_code::kWriteEeprom, 1}, {mcs_code::kDownload, 1},
    {CM_MCS_PRESET_LOAD, 1}};
// From which request on (level requests count, ten a second): about the
// first read's end, so that the code's next request mostly falls in the
// first operation that asks it.
constexpr int kMisanswerFromLeast = 40, kMisanswerFromMost = 120;

Misanswer drawMisanswer(Rng& rng) {
    std::vector<int> weights;
    for (const Misanswerable& m : kOperationRequests) weights.push_back(m.weight);
    return {kOperationRequests[static_cast<std::size_t>(rng.Pick(weights))].code, rng.Between(kMisanswerFromLeast, kMisanswerFromMost)};
}

// A unit that fails inside operations, how often beside the others: so
// often that an exploration of a few minutes cuts each kind of operation.
constexpr int kCutWeight = 600;

// How many frames of its own kind each operation has as the random user
// runs it (Cuts.h counts them): a cut is drawn among them.
int ownFrames(OpKind kind, const UnitVariant& u) {
    // The flags, the preset number, the address over USB, 12 names and 45
    // blocks.
    const int read = 59 + (u.usb ? 1 : 0);
    switch (kind) {
    case OpKind::Download: return 1 + 2 * 44;  // the unit information, then the good unit file's two presets
    case OpKind::Upload: return 1 + 46 * std::max(1, u.stored);  // the unit information, then a select and 45 blocks each
    case OpKind::Store: return 2;
    case OpKind::Recall: return 1 + 45;
    case OpKind::FactoryDefault:
    case OpKind::ReadBack: return 1 + read;  // the reset or the copy, then the read
    case OpKind::PresetFile: return static_cast<int>(PresetFileFrames().size());
    case OpKind::Read: break;
    }
    return 1;
}

// In about half the operations the user came for (one at least), each at a
// frame of its own: which the user comes to is left to the steps. The others
// run whole, so that what an operation leaves in the model and on the unit
// is held as well as what a cut leaves. Only the last cut may leave the unit
// answering nothing more (silent, or dropped off the bus over USB): after
// the others the user may reconnect and go on to the next errand.
// The errands that put a whole preset in place over the values edited
// before them (a factory default, a recall, a preset file) run whole more
// often: what they leave in the model against those is what they are there
// to show.
constexpr int kCutErrandOneIn = 2, kCutPresetErrandOneIn = 4;
bool putsAPreset(OpKind op) { return op == OpKind::FactoryDefault || op == OpKind::Recall || op == OpKind::PresetFile; }
void drawCuts(Rng& rng, const std::vector<OpKind>& errands, UnitVariant& u) {
    std::vector<OpKind> kinds, cut;
    for (OpKind op : errands)
        if (std::find(kinds.begin(), kinds.end(), op) == kinds.end()) kinds.push_back(op);
    for (OpKind op : kinds)
        if (rng.Below(putsAPreset(op) ? kCutPresetErrandOneIn : kCutErrandOneIn) == 0) cut.push_back(op);
    if (cut.empty() && !kinds.empty()) cut.push_back(kinds[static_cast<std::size_t>(rng.Below(static_cast<int>(kinds.size())))]);
    // An upload to be cut reads a preset at least.
    if (std::find(cut.begin(), cut.end(), OpKind::Upload) != cut.end()) u.stored = std::max(1, u.stored);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const bool last = i + 1 == cut.size();
        // The last cut leaves the unit answering nothing more now and then
        // only: after it the user has nothing left to do with the unit.
        const auto how = static_cast<Cut::How>(rng.Pick({u.usb ? (last ? 1 : 0) : 4, last ? 1 : 0, 3}));
        u.cuts.push_back({how, cut[i], rng.Between(1, ownFrames(cut[i], u))});
    }
}

// Lateness before the read has ended keeps a USB unit from being found: its
// first request waits only 100 ms for an answer. A late answer after the
// link has closed would come to the next link, not to none.
constexpr int kUsbLateFrom = 60;
bool usbFits(const UnitVariant& u) {
    return u.present && !u.lateAnswer && (u.lateMs == 0 || u.lateFrom >= kUsbLateFrom);
}
constexpr int kUsbOneIn = 2;
// A unit with channels linked from the start, this often in four: a user
// rarely sets links and then edits a linked channel in one sequence, and
// a linked input's microphone switches are told to each member apart.
constexpr int kLinkedInFour = 3;

} // namespace

UnitVariant DrawUnit(Rng& rng, const std::vector<OpKind>& errands) {
    UnitVariant u;
    bool cutting = false;
    // Mostly late for a while only: late answers meet the user's steps
    // where the lateness falls, and the operations that ask hundreds of
    // requests (a preset file, a download) still end within a sequence.
    const auto lateFor = [&](int low, int high) {
        if (rng.Below(8) != 0) u.lateFor = rng.Between(low, high);
    };
    switch (rng.Pick({8, 10, 26, 12, 18, 4, 6, 5, 4, 20, 10, errands.empty() ? 0 : kCutWeight})) {
    case 0: break;  // prompt
    case 1:
        u.lateMs = rng.Between(1, 8) * 50;
        lateFor(20, 100);
        break;
    case 2:
        // Prompt through the read, late once the user can act.
        u.lateMs = rng.Between(3, 13) * 50;
        u.lateFrom = 60;
        lateFor(40, 120);
        break;
    case 3:
        // Late through the connect and the flags lost, at least.
        u.lateMs = rng.Between(6, 19) * 50;
        u.flagsLost = 2;
        lateFor(8, 25);
        break;
    case 4:
        // Late through the lock and the unlock dialog, at least.
        u.locked = true;
        u.lateMs = rng.Between(6, 19) * 50;
        lateFor(6, 25);
        break;
    case 5:
        u.locked = true;
        u.refusesCodes = true;
        u.lateMs = rng.Between(0, 6) * 50;
        break;
    case 6:
        u.silentAfter = rng.Between(20, 500);
        u.lateMs = rng.Between(0, 4) * 50;
        break;
    case 7:
        u.lostAt = rng.Between(20, 500);
        u.lateMs = rng.Between(0, 4) * 50;
        break;
    case 8: u.present = false; break;
    case 9:
        // One of an operation's requests answered with a frame the editor
        // does not take: the operation stands still until its watch cuts it.
        u.otherAnswer = drawMisanswer(rng);
        u.lateMs = rng.Between(0, 4) * 50;
        u.lateFrom = 60;
        break;
    case 10:
        // One answered after the watch's bound: the link reports it
        // missing first, and the operation is cut by the link's loss.
        u.lateAnswer = drawMisanswer(rng);
        break;
    default:
        // Inside operations the user came for (below); late, if at all,
        // only once the first read is over.
        cutting = true;
        u.lateMs = rng.Between(0, 4) * 50;
        u.lateFrom = kUsbLateFrom;
        // Mostly for a while only: a preset file's six hundred commands
        // still end within the sequence.
        lateFor(60, 400);
        break;
    }
    // Mostly a preset or two stored already, for an upload to read.
    u.stored = rng.Pick({2, 4, 3, 1});
    u.usb = usbFits(u) && rng.Below(kUsbOneIn) == 0;
    u.linked = rng.Below(4) < kLinkedInFour;
    if (cutting) drawCuts(rng, errands, u);
    return u;
}

} // namespace randomuser
