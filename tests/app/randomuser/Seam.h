#pragma once
// The dialogs as the random user meets them. Every message box comes on
// screen, for the hands to answer with its own buttons. A file dialog takes
// the answer the user last chose for it (a file dialog shows nothing under
// test: its answer is given through the seam before it opens): a good
// preset file, a good unit file, a bad file, a missing one, a new one to
// save to, or Cancel. A good file is answered with a fresh copy of it, so
// that a save given it writes over that copy only, and every run opens the
// same bytes.

#include "platform/ui/Dialogs.h"
#include "tests/app/randomuser/Operations.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace randomuser {

// The names a file answer goes by in a step list.
inline const std::vector<std::string> kFileAnswers{"good.prs", "good.unt", "bad", "missing", "new", "cancel"};

// The frames opening the good preset file on-line must send, in order
// (without the unit ID, which the frame's header carries).
std::vector<Request> PresetFileFrames();
// The good unit file's bytes, as every run writes it.
std::vector<std::uint8_t> UnitFileBytes();

class Seam {
public:
    // The files live in `folder`, made for this run.
    explicit Seam(std::filesystem::path folder);
    ~Seam();

    // Keeps message boxes coming on screen and notes what was shown; call
    // it often.
    void Keep();
    // The next file dialog answers `answer` (one of kFileAnswers), in place
    // of any answer no dialog has taken yet.
    void AnswerNextFileWith(const std::string& answer);
    // Whether the answer last given is still waiting for its dialog.
    bool FileAnswerWaiting();
    // Every message box and file dialog shown so far, in order.
    const std::vector<DialogSeam::Shown>& Shown();
    // The answer the n-th file dialog shown (from 0) got: one of
    // kFileAnswers ("cancel" when none was given).
    std::string AnswerOfFileDialog(std::size_t n) const;
    // The path it was given: empty for Cancel.
    std::string PathOfFileDialog(std::size_t n) const;

    const std::filesystem::path& Folder() const { return FFolder; }

private:
    void Note();
    std::string PathOf(const std::string& answer);

    std::filesystem::path FFolder;
    std::vector<DialogSeam::Shown> FShown;
    std::size_t FHistorySeen = 0;
    std::size_t FBoxesQueued = 0;
    std::size_t FFilesGiven = 0;
    std::size_t FFileDialogsSeen = 0;
    int FNewFiles = 0;
    int FGoodCopies = 0;
    // The answers given, in the order the file dialogs take them.
    std::vector<std::string> FAnswers;
    std::vector<std::string> FPaths;
};

} // namespace randomuser
