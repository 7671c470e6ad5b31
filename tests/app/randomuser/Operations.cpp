#include "tests/app/randomuser/Operations.h"

#include "app/MainLevels.h"
#include "device/McsCommands.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace randomuser {

namespace {

bool among(std::uint8_t code, std::initializer_list<std::uint8_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The requests of the full read that a factory default and a read-back end
// with, after their own first request.
bool readsBlocks(std::uint8_t code) {
    return among(code, {CM_MCS_READ_PRESET_FLAGS, CM_MCS_READ_PRESET_NO, CM_MCS_READ_IP, CM_MCS_READ_PRESET_NAME,
                        CM_MCS_READ_BLOCK});
}

bool ownCode(OpKind kind, std::uint8_t code) {
    switch (kind) {
    case OpKind::Read:
        return readsBlocks(code) ||
               among(code, {CM_MCS_CONNECT, CM_MCS_READ_VERSION, CM_MCS_READ_LOCK, mcs_code::kPassSubmit});
    case OpKind::FactoryDefault: return code == CM_MCS_FACTORY_RESET || readsBlocks(code);
    case OpKind::ReadBack: return code == CM_MCS_COPY_CHANNEL || readsBlocks(code);
    case OpKind::Recall: return among(code, {CM_MCS_RECALL_PRESET, CM_MCS_READ_BLOCK});
    case OpKind::Store: return among(code, {mcs_code::kPresetName, CM_MCS_STORE_PRESET});
    case OpKind::Upload: return among(code, {mcs_code::kReadEeprom, CM_MCS_SELECT_PRESET, CM_MCS_READ_PRESET_BLOCK});
    case OpKind::Download:
        return among(code, {CM_MCS_FACTORY_RESET, mcs_code::kWriteEeprom, mcs_code::kDownload, mcs_code::kMcuReset});
    case OpKind::PresetFile: return false;  // told by its frames, not by code
    }
    return false;
}

// The last block a read or a recall asks for, the last of a preset an
// upload reads.
constexpr std::uint8_t kLastBlock = 44;

bool lastBlock(const Frame& f) { return !f.payload.empty() && f.payload[0] >= kLastBlock; }

// The request after which an operation waits only for its answer (and,
// but for a download, the poll that follows it).
bool lastRequest(OpKind kind, const Frame& f) {
    switch (kind) {
    case OpKind::Read:
    case OpKind::FactoryDefault:
    case OpKind::ReadBack:
    case OpKind::Recall: return f.code == CM_MCS_READ_BLOCK && lastBlock(f);
    case OpKind::Store: return f.code == CM_MCS_STORE_PRESET;
    case OpKind::Download: return f.code == mcs_code::kMcuReset;
    // A preset's last block: the last preset's, unless another follows.
    case OpKind::Upload: return f.code == CM_MCS_READ_PRESET_BLOCK && lastBlock(f);
    case OpKind::PresetFile:  // its file's last frame
        return false;
    }
    return false;
}

// The program's word on what `f` was for: the operation it ran when it
// handed `f` over.
std::optional<OpKind> programSays(const Frame& f, const Reading& reading) {
    if (f.running || !reading.handed) return f.running;
    const auto handed = HandedAs(f, *reading.handed);
    return handed ? (*reading.handed)[*handed].running : std::nullopt;
}

class Parser {
public:
    Parser(const std::vector<Frame>& frames, const Reading& reading, Stream stream)
        : FFrames(frames), FReading(reading), FStream(stream) {}

    Parse Run() {
        for (std::size_t i = 0; i < FFrames.size(); ++i) Take(i);
        if (FOpen) FOut.ops.push_back(*FOpen);
        return std::move(FOut);
    }

private:
    void Take(std::size_t i) {
        const Frame& f = FFrames[i];
        if (!FOpen) return Idle(i);
        Operation& op = *FOpen;
        if (FClosing && ClosingPoll(f)) {
            op.last = i;
            return Close(Operation::End::Done);
        }
        if (op.kind == OpKind::PresetFile) return FileFrame(i);
        if (ownCode(op.kind, f.code) && !(op.kind == OpKind::Read && f.code == CM_MCS_CONNECT && FReadPastConnect)) {
            Own(i);
            return;
        }
        if (Background(f.code)) return;
        if (FClosing && FStream == Stream::Handed) {
            Close(Operation::End::Done);
            return Idle(i);
        }
        Intruded(i);
    }

    // The poll sent once the last request was answered.
    bool ClosingPoll(const Frame& f) const {
        const std::optional<Clock::time_point>& answered = FFrames[FOpen->request].answered;
        return f.code == CM_MCS_POLL && answered && f.at >= *answered;
    }

    // A frame not the operation's own, nor in the background.
    void Intruded(std::size_t i) {
        const Frame& f = FFrames[i];
        if (f.code == CM_MCS_CONNECT) {
            // A new link: whatever ran on the old one went with it.
            Close(Operation::End::Cut);
            return Idle(i);
        }
        FOut.intrusions.push_back({FOut.ops.size(), i, f.code == CM_MCS_DISCONNECT});
        if (f.code == CM_MCS_DISCONNECT) Close(Operation::End::Cut);
    }

    void Idle(std::size_t i) {
        const Frame& f = FFrames[i];
        // Asked only where the code leaves it open: the background goes
        // by between operations all the time.
        const auto says = [&] { return programSays(f, FReading); };
        std::optional<OpKind> starts;
        if (f.code == CM_MCS_CONNECT) starts = OpKind::Read;
        else if (f.code == CM_MCS_READ_PRESET_FLAGS) starts = says() == OpKind::ReadBack ? OpKind::ReadBack : OpKind::Read;
        else if (f.code == CM_MCS_FACTORY_RESET) starts = says() == OpKind::Download ? OpKind::Download : OpKind::FactoryDefault;
        else if (f.code == CM_MCS_COPY_CHANNEL && says() == OpKind::ReadBack) starts = OpKind::ReadBack;
        else if (f.code == CM_MCS_RECALL_PRESET) starts = OpKind::Recall;
        else if (f.code == mcs_code::kPresetName) starts = OpKind::Store;
        else if (f.code == mcs_code::kReadEeprom) starts = OpKind::Upload;
        else if (!FReading.presetFile.empty() && Request{f.code, f.payload} == FReading.presetFile[0])
            starts = OpKind::PresetFile;
        if (!starts) return;
        FOpen = Operation{.kind = *starts, .first = i, .last = i, .request = i, .end = Operation::End::Running, .frames = 0};
        FReadPastConnect = false;
        FClosing = false;
        FFileAt = 0;
        if (*starts == OpKind::PresetFile) FileFrame(i);
        else Own(i);
    }

    void Own(std::size_t i) {
        const Frame& f = FFrames[i];
        Operation& op = *FOpen;
        op.last = op.request = i;
        ++op.frames;
        if (f.code != CM_MCS_CONNECT) FReadPastConnect = true;
        FClosing = lastRequest(op.kind, f);
        if (FClosing && !EndsAtAPoll(op.kind)) Close(Operation::End::Done);
    }

    void FileFrame(std::size_t i) {
        const Frame& f = FFrames[i];
        Operation& op = *FOpen;
        // The link sends a frame again when its answer did not come.
        if (i != op.first && FFrames[op.last].Same(f)) return;
        const auto& file = FReading.presetFile;
        if (FFileAt < file.size() && Request{f.code, f.payload} == file[FFileAt]) {
            ++FFileAt;
            op.last = op.request = i;
            ++op.frames;
            FClosing = FFileAt == file.size();
            return;
        }
        if (Background(f.code)) return;
        if (FClosing && FStream == Stream::Handed) {
            Close(Operation::End::Done);
            return Idle(i);
        }
        Intruded(i);
    }

    void Close(Operation::End end) {
        FOpen->end = end;
        FOut.ops.push_back(*FOpen);
        FOpen.reset();
    }

    const std::vector<Frame>& FFrames;
    const Reading& FReading;
    const Stream FStream;
    Parse FOut;
    std::optional<Operation> FOpen;
    bool FReadPastConnect = false;  // a read's connect request may go out again until answered
    bool FClosing = false;          // its last request went out: it waits for that answer and its poll's
    std::size_t FFileAt = 0;        // the preset file's frames seen so far
};

} // namespace

bool Background(std::uint8_t code) {
    return std::find(levels::kBackgroundCodes.begin(), levels::kBackgroundCodes.end(), code) != levels::kBackgroundCodes.end();
}

bool EndsAtAPoll(OpKind kind) { return kind != OpKind::Download; }

const char* OpName(OpKind kind) {
    switch (kind) {
    case OpKind::Read: return "read";
    case OpKind::FactoryDefault: return "factory default";
    case OpKind::ReadBack: return "read-back";
    case OpKind::Recall: return "recall";
    case OpKind::Store: return "store";
    case OpKind::PresetFile: return "preset file";
    case OpKind::Upload: return "upload";
    case OpKind::Download: return "download";
    }
    return "operation";
}

std::string OpWord(OpKind kind) {
    std::string word = OpName(kind);
    std::replace(word.begin(), word.end(), ' ', '-');
    return word;
}

std::optional<OpKind> OpOfWord(const std::string& word) {
    for (OpKind kind : kOpKinds)
        if (OpWord(kind) == word) return kind;
    return std::nullopt;
}

bool ReadsTheUnit(OpKind kind) { return kind == OpKind::Read || kind == OpKind::FactoryDefault || kind == OpKind::ReadBack; }

std::optional<std::size_t> HandedAs(const Frame& received, const std::vector<Frame>& handed) {
    for (std::size_t i = handed.size(); i-- > 0;)
        if (handed[i].at <= received.at && handed[i].Same(received)) return i;
    return std::nullopt;
}

std::string Hex(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

std::string FrameText(const Frame& frame) {
    std::string text = Hex(frame.code);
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

Parse ParseOperations(const std::vector<Frame>& frames, const Reading& reading, Stream stream) {
    return Parser(frames, reading, stream).Run();
}

} // namespace randomuser
