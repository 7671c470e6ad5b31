#include "tests/app/randomuser/Seam.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "tests/app/randomuser/FileLayout.h"
#include "tests/app/randomuser/PresetFileCommands.h"
#include "tests/sim/SimImage.h"

#include <array>
#include <cstddef>
#include <fstream>
#include <string>

namespace randomuser {

namespace {

// Queued ahead: boxes that come one right after another still find an
// answer waiting that shows them.
constexpr std::size_t kBoxesAhead = 8;

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The preset every run opens: the unit's factory settings with a name and
// values of its own, each channel's apart from the others', so that a
// command sent for the wrong channel, or a record left out, shows.
std::vector<std::uint8_t> goodPresetFile() {
    tiro::sim::Image image = tiro::sim::FactoryDefaultImage();
    const std::string name = "Good preset";
    for (std::size_t i = 0; i < tiro::sim::kPresetNameSize; ++i)
        image[tiro::sim::kPresetNameOffset + i] = static_cast<std::uint8_t>(i < name.size() ? name[i] : ' ');
    const auto set = [&](std::uint8_t code, std::vector<std::uint8_t> head, int value) {
        head.push_back(static_cast<std::uint8_t>(value & 0xFF));
        head.push_back(static_cast<std::uint8_t>(value >> 8));
        tiro::sim::ApplySetter(image, code, head);
    };
    // Members of the groups a unit linked from the start keeps (inputs 1-2
    // and 3-4, outputs 1-2) differ too: a file loads as it holds them, each
    // channel's settings its own, whatever the groups are while it loads.
    for (std::uint8_t k = 0; k < 8; ++k) {
        const auto output = static_cast<std::uint8_t>(channel::kFirstOutput + k);
        set(mcs_code::kGain, {k}, 274 - 4 * k);
        set(mcs_code::kGain, {output}, 276 - 3 * k);
        set(mcs_code::kDelay, {output}, 20 + 30 * k);
        set(mcs_code::kMix, {output, k}, 270 - 5 * k);
    }
    return layout::PresetFileOf(image);
}

} // namespace

// Two presets in use, the first and the last, each with bytes of its own:
// a download writes those slots and skips the others, and is over soon
// enough for a sequence to go on after it.
std::vector<std::uint8_t> UnitFileBytes() {
    layout::UnitFile file;
    const std::string info = "TIRO47";
    std::copy(info.begin(), info.end(), file.info.begin());
    for (int preset = 1; preset <= layout::kRecords; ++preset) {
        std::optional<std::vector<std::uint8_t>> stream;
        if (preset == 1 || preset == layout::kRecords) {
            stream.emplace(layout::kRecordSize - 1);
            for (std::size_t i = 0; i < stream->size(); ++i) (*stream)[i] = static_cast<std::uint8_t>((preset - 1) * 7 + i);
            (*stream)[0] = layout::kInUse;
            // No link groups: a preset recalled from it links nothing.
            for (std::size_t ch = 0; ch < 8; ++ch)
                for (const std::size_t at : {offsetof(PresetImage, Inputs) + ch * sizeof(InputRecord) + offsetof(InputRecord, Link),
                                             offsetof(PresetImage, Outputs) + ch * sizeof(OutputRecord) + offsetof(OutputRecord, Link)})
                    (*stream)[at] = (*stream)[at + 1] = 0;
        }
        file.records[static_cast<std::size_t>(preset - 1)] = layout::RecordOf(preset, stream);
    }
    return layout::UnitFileOf(file);
}

// Read back from the file's bytes, not taken from the model's way of sending
// it: a fault there must not move what the unit is held to receive.
std::vector<Request> PresetFileFrames() { return PresetFileCommands(goodPresetFile()).value(); }

Seam::Seam(std::filesystem::path folder) : FFolder(std::move(folder)) {
    std::filesystem::create_directories(FFolder);
    write(FFolder / "good.prs", goodPresetFile());
    write(FFolder / "good.unt", UnitFileBytes());
    write(FFolder / "bad.prs", std::vector<std::uint8_t>(300, 0x5A));
    for (const char* good : {"good.prs", "good.unt"})
        std::filesystem::permissions(FFolder / good, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
    Keep();
}

Seam::~Seam() {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
}

void Seam::Note() {
    const auto& history = DialogSeam::History();
    for (; FHistorySeen < history.size(); ++FHistorySeen) {
        FShown.push_back(history[FHistorySeen]);
        if (history[FHistorySeen].kind == "file") ++FFileDialogsSeen;
        else if (FBoxesQueued > 0) --FBoxesQueued;
    }
}

void Seam::Keep() {
    Note();
    for (; FBoxesQueued < kBoxesAhead; ++FBoxesQueued) DialogSeam::SetNextAnswer(DialogSeam::kOnScreen);
}

bool Seam::FileAnswerWaiting() {
    Note();
    return FFilesGiven > FFileDialogsSeen;
}

void Seam::AnswerNextFileWith(const std::string& answer) {
    if (FileAnswerWaiting()) {
        // The seam takes answers in turn: the one waiting goes, and with it
        // the boxes' answers, queued again right after.
        DialogSeam::Reset();
        DialogSeam::SetHeadless(true);
        FHistorySeen = 0;
        FBoxesQueued = 0;
        FFilesGiven = FFileDialogsSeen;
        FAnswers.resize(FFileDialogsSeen);
        FPaths.resize(FFileDialogsSeen);
    }
    FAnswers.push_back(answer);
    FPaths.push_back(PathOf(answer));
    DialogSeam::SetNextFileName(FPaths.back());
    ++FFilesGiven;
    Keep();
}

const std::vector<DialogSeam::Shown>& Seam::Shown() {
    Note();
    return FShown;
}

std::string Seam::AnswerOfFileDialog(std::size_t n) const { return n < FAnswers.size() ? FAnswers[n] : "cancel"; }

std::string Seam::PathOfFileDialog(std::size_t n) const { return n < FPaths.size() ? FPaths[n] : std::string(); }

std::string Seam::PathOf(const std::string& answer) {
    if (answer == "cancel") return {};
    if (answer == "bad") return (FFolder / "bad.prs").string();
    if (answer == "missing") return (FFolder / "missing.prs").string();
    if (answer == "new") return (FFolder / ("new-" + std::to_string(++FNewFiles))).string();
    // A copy of its own for each answer: a save dialog given it writes over
    // that copy only (read-only files do not stop a user who may write
    // anything, as the isolated runs' root may), and every open finds the
    // same bytes.
    const std::filesystem::path good = FFolder / answer;
    if (!std::filesystem::exists(good)) return good.string();
    const std::filesystem::path copy = FFolder / (good.stem().string() + "-" + std::to_string(++FGoodCopies) + good.extension().string());
    std::error_code ignored;
    std::filesystem::copy_file(good, copy, std::filesystem::copy_options::overwrite_existing, ignored);
    return copy.string();
}

} // namespace randomuser
