#pragma once
// What one sequence leaves besides the unit's frames: every frame the
// editor handed to its link (when, which of the user's steps handed it
// over, and what the program said it ran then), and what the user was
// shown (each message box, and each window's texts as it came up).

#include "platform/ui/Forms.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Seam.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace randomuser {

// The operation the program says runs now, if any.
std::optional<OpKind> ProgramRuns();

class Record {
public:
    explicit Record(Seam& seam) : FSeam(seam) {}
    ~Record() { Stop(); }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // From now on every frame the editor hands over is noted, with the
    // step `acting` names (-1: none).
    void Start(std::function<int()> acting);
    void Stop();
    // One look at the screen: the message boxes shown since the last, the
    // windows that came up.
    void Look();

    const std::vector<Frame>& Handed() const { return FHanded; }
    // Told of each frame as it is handed over, once noted.
    std::function<void(const Frame&)> OnHanded;
    // The frames handed over from `from` on are not step `step`'s after all.
    void Disown(std::size_t from, int step);
    const std::vector<Message>& Messages() const { return FMessages; }

private:
    Seam& FSeam;
    std::function<int()> FActing;
    std::vector<Frame> FHanded;
    std::vector<Message> FMessages;
    std::size_t FBoxesNoted = 0;
    std::map<TForm*, bool> FUp;
    bool FStarted = false;
};

} // namespace randomuser
