// The simulated unit a drawn sequence runs against (Draw.h, DrawUnit): how
// late, locked, silent or misanswering it is, drawn from the seed.
#include "tests/app/randomuser/Draw.h"

#include "device/McsCommands.h"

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

} // namespace

UnitVariant DrawUnit(Rng& rng) {
    UnitVariant u;
    // Mostly late for a while only: late answers meet the user's steps
    // where the lateness falls, and the operations that ask hundreds of
    // requests (a preset file, a download) still end within a sequence.
    const auto lateFor = [&](int low, int high) {
        if (rng.Below(8) != 0) u.lateFor = rng.Between(low, high);
    };
    switch (rng.Pick({8, 10, 26, 12, 18, 4, 6, 5, 4, 20, 10})) {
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
    default:
        // One answered after the watch's bound: the link reports it
        // missing first, and the operation is cut by the link's loss.
        u.lateAnswer = drawMisanswer(rng);
        break;
    }
    // Mostly a preset or two stored already, for an upload to read.
    u.stored = rng.Pick({2, 4, 3, 1});
    return u;
}

} // namespace randomuser
