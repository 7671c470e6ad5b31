#pragma once
// The moment a step waits for once its pause is over (Step::Moment), as a
// user watching the screen and the program sees it come: the operation
// running has ended (no busy window, the program says none runs), it awaits
// only the answer that ends it, or a level request has just gone out. A
// question the user must answer first ends the wait, and so does a deadline:
// the step is then taken as it is, and the wait's outcome is told.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Steps.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace randomuser {

struct Evidence;

class MomentWait {
public:
    // `handed`: what the editor has handed to its link so far.
    explicit MomentWait(std::function<const std::vector<Frame>&()> handed) : FHanded(std::move(handed)) {}

    void Begin(Step::Moment moment);
    bool Waiting() const { return FWaiting; }
    Step::Moment Which() const { return FMoment; }
    // Whether it came, or the wait is over for another reason (Outcome).
    bool Came();
    // How often to look while it waits, in ms.
    int TickMs() const;
    // Ends the wait; what came of it, in words ("end (the recall)",
    // "closing missed (the store)", "level", "end given up (a question
    // up)"), or nothing for a step that waited for nothing.
    std::optional<std::string> Done();

private:
    std::function<const std::vector<Frame>&()> FHanded;
    bool FWaiting = false;
    Step::Moment FMoment = Step::Moment::Now;
    Clock::time_point FSince;
    std::size_t FHandedAtBegin = 0;
    std::optional<OpKind> FRunning;  // the operation that ran as the wait began
    std::string FOutcome;
};

// The traffic on the link now, in words: level requests handed over and
// not answered yet, and frames beside the background handed over that the
// unit has not received ("1 level request in flight, 3 frames queued").
std::string TrafficNow(const std::vector<Frame>& handed, const std::vector<Frame>& received);

// What came of the request a misanswering unit answered otherwise (the
// variant's word, then where: "other-answer (0x27 in the recall)",
// "late-answer beside the operations (0x21)", "other-answer never asked");
// nothing for a unit that answers everything as it should.
std::optional<std::string> MisanswerCame(const UnitVariant& unit, const std::optional<Frame>& request, const Evidence& run);

} // namespace randomuser
