#include "tests/app/randomuser/Seam.h"

#include "device/Lunitcontrol.h"
#include "device/PresetFiles.h"
#include "tests/app/randomuser/PresetFileCommands.h"

#include <array>
#include <fstream>

namespace randomuser {

namespace {

// Queued ahead: boxes that come one right after another still find an
// answer waiting that shows them.
constexpr std::size_t kBoxesAhead = 8;

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The model's own preset as a file: the preset every run opens.
std::vector<std::uint8_t> goodPresetFile() { return files::PresetFileBytes(LUnitControl().BuildPresetFile()); }

} // namespace

// Two presets in use, the first and the last, each with bytes of its own:
// a download writes those slots and skips the others, and is over soon
// enough for a sequence to go on after it.
std::vector<std::uint8_t> UnitFileBytes() {
    std::array<std::uint8_t, kPresetCount> used{};
    std::array<PresetCell, kPresetCount> cells{};
    for (std::size_t k : {std::size_t{0}, kPresetCount - 1}) {
        used[k] = 1;
        cells[k].Number = static_cast<std::uint8_t>(k + 1);
        for (std::size_t i = 0; i < kPresetSlotSize; ++i) cells[k].Slot[i] = static_cast<std::uint8_t>(k * 7 + i);
        cells[k].Slot[0] = files::kPresetInUse;
    }
    const std::array<std::uint8_t, kUnitInfoSize> info{'T', 'I', 'R', 'O', '4', '7'};
    return files::BuildUnitFile(info, used, cells);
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
    }
    FAnswers.push_back(answer);
    DialogSeam::SetNextFileName(PathOf(answer));
    ++FFilesGiven;
    Keep();
}

const std::vector<DialogSeam::Shown>& Seam::Shown() {
    Note();
    return FShown;
}

std::string Seam::AnswerOfFileDialog(std::size_t n) const { return n < FAnswers.size() ? FAnswers[n] : "cancel"; }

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
