#include "tests/app/randomuser/Cuts.h"

#include "device/McsCommands.h"

#include <algorithm>

namespace randomuser {

namespace {

bool among(const std::vector<std::uint8_t>& codes, std::uint8_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The requests of the full read a factory default and a read-back end
// with; its address request only over USB.
const std::vector<std::uint8_t> kRead{CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO, CM_MCS_READ_IP, CM_MCS_READ_PRESET_NAME,
                                      CM_MCS_READ_BLOCK};

std::vector<std::uint8_t> with(std::vector<std::uint8_t> codes, const std::vector<std::uint8_t>& more) {
    codes.insert(codes.end(), more.begin(), more.end());
    return codes;
}

constexpr const char* kNotCome = "none";
constexpr const char* kBeside = "beside";

} // namespace

CutCount CutCounting(OpKind kind, const std::vector<Request>& presetFile) {
    switch (kind) {
    // Codes no other operation sends: counted from the start.
    case OpKind::Download: return {{mcs_code::kWriteEeprom, mcs_code::kDownload}, {}};
    case OpKind::Upload: return {{mcs_code::kReadEeprom, CM_MCS_SELECT_PRESET, CM_MCS_READ_PRESET_BLOCK}, {}};
    // A preset file names its preset with the store's code: a store after
    // a preset file counts from that name on.
    case OpKind::Store: return {{mcs_code::kPresetName, CM_MCS_STORE_PRESET}, {}};
    // The read's codes, from the operation's own first request on: the
    // reads after connecting come before it.
    case OpKind::Recall: return {{CM_MCS_RECALL_PRESET, CM_MCS_READ_BLOCK}, {CM_MCS_RECALL_PRESET}};
    case OpKind::FactoryDefault: return {with({CM_MCS_FACTORY_RESET}, kRead), {CM_MCS_FACTORY_RESET}};
    // A copy, or the links the link dialog sets before it asks for the
    // read-back with a poll (which the keep-alive sends too).
    case OpKind::ReadBack: return {with({CM_MCS_COPY_CHANNEL}, kRead), {CM_MCS_COPY_CHANNEL, mcs_code::kLink}};
    case OpKind::PresetFile: {
        CutCount count{{}, {CM_MCS_PRESET_LOAD}};
        for (const Request& r : presetFile)
            if (!among(count.among, r.code)) count.among.push_back(r.code);
        return count;
    }
    case OpKind::Read: break;
    }
    return {};
}

std::optional<std::size_t> CutRequest(const Cut& cut, const CutCount& count, const std::vector<Frame>& received) {
    bool opened = count.openedBy.empty();
    int counted = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        opened = opened || among(count.openedBy, received[i].code);
        if (opened && among(count.among, received[i].code) && ++counted == cut.at) return i;
    }
    return std::nullopt;
}

std::vector<CutPlace> CutsFell(const UnitVariant& unit, const Evidence& run) {
    std::vector<CutPlace> places;
    if (unit.cuts.empty()) return places;
    const Parse parse = ParseOperations(run.received, run.AsRead());
    for (const Cut& cut : unit.cuts) {
        const auto at = CutRequest(cut, CutCounting(cut.op, run.presetFile), run.received);
        const auto in = std::find_if(parse.ops.begin(), parse.ops.end(),
                                     [&](const Operation& op) { return at && op.first <= *at && *at <= op.last; });
        places.push_back(!at                     ? CutPlace{}
                         : in != parse.ops.end() ? CutPlace{CutPlace::Where::Inside, in->kind}
                                                 : CutPlace{CutPlace::Where::Beside});
    }
    return places;
}

std::string CutPlaceText(const CutPlace& place) {
    switch (place.where) {
    case CutPlace::Where::NotCome: return kNotCome;
    case CutPlace::Where::Beside: return kBeside;
    case CutPlace::Where::Inside: break;
    }
    return OpWord(place.op);
}

std::optional<CutPlace> CutPlaceOfText(const std::string& text) {
    if (text == kNotCome) return CutPlace{};
    if (text == kBeside) return CutPlace{CutPlace::Where::Beside};
    if (const auto op = OpOfWord(text)) return CutPlace{CutPlace::Where::Inside, *op};
    return std::nullopt;
}

} // namespace randomuser
