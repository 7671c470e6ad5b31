#include "tests/app/randomuser/Operations.h"

#include "device/McsCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace randomuser {

namespace {

bool among(std::uint8_t code, std::initializer_list<std::uint8_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Requests that run beside everything: level polls and the link's own poll.
bool background(std::uint8_t code) { return among(code, {CM_MCS_POLL, CM_MCS_READ_IN_LEVEL, CM_MCS_READ_OUT_LEVEL}); }

bool ownCode(OpKind kind, std::uint8_t code) {
    switch (kind) {
    case OpKind::Read:
        return among(code, {CM_MCS_CONNECT, CM_MCS_FACTORY_RESET, CM_MCS_READ_VERSION, CM_MCS_READ_LOCK, mcs_code::kPassSubmit,
                            CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO, CM_MCS_READ_IP, CM_MCS_READ_PRESET_NAME,
                            CM_MCS_READ_BLOCK});
    case OpKind::FactoryReset: return code == CM_MCS_FACTORY_RESET;
    case OpKind::Recall: return among(code, {CM_MCS_RECALL_PRESET, CM_MCS_READ_BLOCK});
    case OpKind::Store: return among(code, {mcs_code::kPresetName, CM_MCS_STORE_PRESET});
    case OpKind::Upload: return among(code, {mcs_code::kReadEeprom, CM_MCS_SELECT_PRESET, CM_MCS_READ_PRESET_BLOCK});
    case OpKind::Download:
        return among(code, {CM_MCS_FACTORY_RESET, mcs_code::kWriteEeprom, mcs_code::kDownload, mcs_code::kMcuReset});
    case OpKind::PresetFile: return false;  // told by place, not by code
    }
    return false;
}

// The last block a read or a recall asks for, the last of a preset an
// upload reads.
constexpr std::uint8_t kLastBlock = 44;

bool lastBlock(const Frame& f) { return !f.payload.empty() && f.payload[0] >= kLastBlock; }

std::string hex(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

class Parser {
public:
    Parser(const std::vector<Frame>& frames, const Reading& reading)
        : FFrames(frames), FFile(reading.presetFileCodes), FResets(reading.resets) {}

    Parse Run() {
        for (std::size_t i = 0; i < FFrames.size(); ++i) Take(i);
        // An upload whose last block came last has ended.
        if (FOpen && FOpen->kind == OpKind::Upload && FUploadAtEnd) Close(Operation::End::Done);
        if (FOpen) FOut.ops.push_back(*FOpen);
        return std::move(FOut);
    }

private:
    void Take(std::size_t i) {
        const Frame& f = FFrames[i];
        if (!FOpen) return Idle(i);
        Operation& op = *FOpen;
        if (op.kind == OpKind::PresetFile) return FileFrame(i);
        if (op.kind == OpKind::FactoryReset && f.code != CM_MCS_FACTORY_RESET && !background(f.code)) {
            // What follows the reset says what it was: a download writes the
            // unit information next, the factory default reads the unit.
            if (f.code == mcs_code::kWriteEeprom) op.kind = OpKind::Download;
            else if (f.code == CM_MCS_READ_PRESET_FLAGS) op.kind = OpKind::Read;
        }
        if (ownCode(op.kind, f.code) && !(op.kind == OpKind::Read && f.code == CM_MCS_CONNECT && FReadPastConnect)) {
            Own(i);
            return;
        }
        if (background(f.code)) return;
        if (op.kind == OpKind::Upload && FUploadAtEnd) {
            Close(Operation::End::Done);
            return Idle(i);
        }
        if (f.code == CM_MCS_CONNECT) {
            // A new link: whatever ran on the old one went with it.
            Close(Operation::End::Cut);
            return Idle(i);
        }
        if (f.code == CM_MCS_DISCONNECT) {
            if (op.kind != OpKind::Read && op.kind != OpKind::FactoryReset)
                Broken(rule::kCutByDisconnect,
                       "the disconnect (0x11) reached the unit in the middle of the " + std::string(OpName(op.kind)) +
                           ", after " + std::to_string(op.frames) + " of its frames",
                       std::string("the ") + OpName(op.kind));
            Close(Operation::End::Cut);
            return;
        }
        Broken(rule::kForeignFrame,
               FrameText(f) + " reached the unit in the middle of the " + OpName(op.kind) + ", after " +
                   std::to_string(op.frames) + " of its frames (the last " + FrameText(FFrames[op.last]) + ")",
               hex(f.code) + " in the " + OpName(op.kind));
    }

    void Idle(std::size_t i) {
        const Frame& f = FFrames[i];
        std::optional<OpKind> starts;
        if (f.code == CM_MCS_CONNECT || f.code == CM_MCS_READ_PRESET_FLAGS) starts = OpKind::Read;
        else if (f.code == CM_MCS_FACTORY_RESET) starts = OpKind::FactoryReset;
        else if (f.code == CM_MCS_RECALL_PRESET) starts = OpKind::Recall;
        else if (f.code == mcs_code::kPresetName) starts = OpKind::Store;
        else if (f.code == mcs_code::kReadEeprom) starts = OpKind::Upload;
        else if (!FFile.empty() && f.code == FFile[0]) starts = OpKind::PresetFile;
        if (!starts) return;
        if (*starts == OpKind::FactoryReset && FResetsSeen < FResets.size()) starts = FResets[FResetsSeen++];
        FOpen = Operation{.kind = *starts, .first = i, .last = i, .end = Operation::End::Running, .frames = 0};
        FReadPastConnect = false;
        FUploadAtEnd = false;
        FFileAt = 0;
        if (*starts == OpKind::PresetFile) FileFrame(i);
        else Own(i);
    }

    void Own(std::size_t i) {
        const Frame& f = FFrames[i];
        Operation& op = *FOpen;
        op.last = i;
        ++op.frames;
        if (f.code != CM_MCS_CONNECT) FReadPastConnect = true;
        if (op.kind == OpKind::Upload) FUploadAtEnd = f.code == CM_MCS_READ_PRESET_BLOCK && lastBlock(f);
        const bool done = (op.kind == OpKind::Read || op.kind == OpKind::Recall) ? f.code == CM_MCS_READ_BLOCK && lastBlock(f)
                          : op.kind == OpKind::Store                            ? f.code == CM_MCS_STORE_PRESET
                          : op.kind == OpKind::Download                         ? f.code == mcs_code::kMcuReset
                                                                                : false;
        if (done) Close(Operation::End::Done);
    }

    void FileFrame(std::size_t i) {
        const Frame& f = FFrames[i];
        Operation& op = *FOpen;
        // The link sends a frame again when its answer did not come.
        const Frame& before = FFrames[op.last];
        if (i != op.first && f.code == before.code && f.payload == before.payload) return;
        if (FFileAt < FFile.size() && f.code == FFile[FFileAt]) {
            ++FFileAt;
            op.last = i;
            ++op.frames;
            if (FFileAt == FFile.size()) Close(Operation::End::Done);
            return;
        }
        if (background(f.code)) return;
        if (f.code == CM_MCS_CONNECT) {
            Close(Operation::End::Cut);
            return Idle(i);
        }
        if (f.code == CM_MCS_DISCONNECT) {
            Broken(rule::kCutByDisconnect,
                   "the disconnect (0x11) reached the unit in the middle of the preset file, after " +
                       std::to_string(op.frames) + " of its " + std::to_string(FFile.size()) + " frames",
                   "the preset file");
            Close(Operation::End::Cut);
            return;
        }
        Broken(rule::kForeignFrame,
               FrameText(f) + " reached the unit in the middle of the preset file, after " + std::to_string(op.frames) +
                   " of its " + std::to_string(FFile.size()) + " frames",
               hex(f.code) + " in the preset file");
    }

    void Close(Operation::End end) {
        FOpen->end = end;
        FOut.ops.push_back(*FOpen);
        FOpen.reset();
    }

    void Broken(const char* rule, std::string text, std::string detail) {
        FOut.broken.push_back({rule, std::move(text), std::move(detail)});
    }

    const std::vector<Frame>& FFrames;
    const std::vector<std::uint8_t>& FFile;
    const std::vector<OpKind>& FResets;
    std::size_t FResetsSeen = 0;
    Parse FOut;
    std::optional<Operation> FOpen;
    bool FReadPastConnect = false;  // a read's connect request may go out again until answered
    bool FUploadAtEnd = false;      // an upload's last frame was the last block of a preset
    std::size_t FFileAt = 0;        // the preset file's frames seen so far
};

bool tells(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"download", "reset", "restart"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

} // namespace

const char* OpName(OpKind kind) {
    switch (kind) {
    case OpKind::Read: return "read";
    case OpKind::FactoryReset: return "factory reset";
    case OpKind::Recall: return "recall";
    case OpKind::Store: return "store";
    case OpKind::PresetFile: return "preset file";
    case OpKind::Upload: return "upload";
    case OpKind::Download: return "download";
    }
    return "operation";
}

std::string FrameText(const Frame& frame) {
    std::string text = hex(frame.code);
    if (!frame.payload.empty()) {
        text += " [";
        for (std::size_t i = 0; i < std::min<std::size_t>(frame.payload.size(), 4); ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", frame.payload[i]);
            text += b;
        }
        text += frame.payload.size() > 4 ? " ...]" : "]";
    }
    return text;
}

std::vector<OpKind> ResetsAsHanded(const std::vector<Frame>& handed) {
    std::vector<OpKind> resets;
    for (std::size_t i = 0; i < handed.size(); ++i) {
        if (handed[i].code != CM_MCS_FACTORY_RESET) continue;
        OpKind kind = OpKind::FactoryReset;
        for (std::size_t j = i + 1; j < handed.size() && kind == OpKind::FactoryReset; ++j) {
            if (handed[j].code == mcs_code::kWriteEeprom) kind = OpKind::Download;
            else if (handed[j].code == CM_MCS_READ_PRESET_FLAGS) kind = OpKind::Read;
            else if (handed[j].code == CM_MCS_FACTORY_RESET || handed[j].code == CM_MCS_CONNECT) break;
        }
        resets.push_back(kind);
    }
    return resets;
}

Parse ParseOperations(const std::vector<Frame>& frames, const Reading& reading) { return Parser(frames, reading).Run(); }

std::vector<Violation> StartedDuringAnother(const std::vector<Frame>& handed, const std::vector<Frame>& received,
                                            const Reading& reading, const std::vector<StepMark>& steps) {
    std::vector<Violation> out;
    const Parse ran = ParseOperations(received, reading);
    for (const Operation& started : ParseOperations(handed, reading).ops) {
        const int step = handed[started.first].step;
        if (step < 0 || step >= static_cast<int>(steps.size())) continue;
        const Clock::time_point at = steps[static_cast<std::size_t>(step)].at;
        for (const Operation& other : ran.ops) {
            const Clock::time_point from = received[other.first].at;
            const bool running = other.end == Operation::End::Running;
            if (from >= at || (!running && received[other.last].at <= at)) continue;
            out.push_back({rule::kStartedDuring,
                           "the " + std::string(OpName(started.kind)) + " (" + FrameText(handed[started.first]) +
                               ") was started by step " + std::to_string(step + 1) + " (" +
                               steps[static_cast<std::size_t>(step)].text + "), taken while the " + OpName(other.kind) +
                               " ran (" + std::to_string(other.frames) + " of its frames had reached the unit by its end)",
                           std::string("the ") + OpName(started.kind) + " during the " + OpName(other.kind)});
            break;
        }
    }
    return out;
}

std::vector<Violation> DownloadsLeftUntold(const std::vector<Frame>& received, const Reading& reading,
                                           const std::vector<Message>& messages) {
    std::vector<Violation> out;
    for (const Operation& op : ParseOperations(received, reading).ops) {
        if (op.kind != OpKind::Download || op.end == Operation::End::Done) continue;
        const Clock::time_point left = received[op.last].at;
        const bool told = std::any_of(messages.begin(), messages.end(),
                                      [&](const Message& m) { return m.at >= left && tells(m.text); });
        if (!told)
            out.push_back({rule::kDownloadUntold, "a download reset the unit and ended after " + std::to_string(op.frames) +
                                                      " of its frames (the last " + FrameText(received[op.last]) +
                                                      ") without its restart (0x04), and no message told the user",
                                                  {}});
    }
    return out;
}

std::vector<Violation> AfterDisconnect(const std::vector<Frame>& received) {
    std::vector<Violation> out;
    for (std::size_t i = 0; i + 1 < received.size(); ++i) {
        if (received[i].code != CM_MCS_DISCONNECT) continue;
        const Frame& next = received[i + 1];
        if (next.code == CM_MCS_CONNECT || next.code == CM_MCS_DISCONNECT) continue;
        out.push_back({rule::kAfterDisconnect,
                       FrameText(next) + " reached the unit after the disconnect (0x11), before any new connect", hex(next.code)});
        break;
    }
    return out;
}

} // namespace randomuser
