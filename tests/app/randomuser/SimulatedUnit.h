#pragma once
// The simulated unit of one sequence, at the unit's default address (loopback
// in the process's own network namespace), made as the variant says: late,
// locked, losing the first flags requests, going silent, dropping the
// connection once, answering one request with a frame of another code or
// after the operation watch's bound, or absent.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Steps.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <memory>
#include <optional>
#include <vector>

namespace randomuser {

// Whether the unit stops answering at some point (silent, the link dropped
// unnoticed, or an answer the editor waits for that does not come in time or
// not as one it takes): the editor then waits out its every time-out, or its
// operation watch.
inline bool StopsAnswering(const UnitVariant& unit) {
    return unit.silentAfter >= 0 || unit.lostAt >= 0 || unit.otherAnswer || unit.lateAnswer;
}

// The frame code a request of `code` is answered with by a unit that
// answers it with another: a plain acknowledge for one the unit answers with
// data, and for one it acknowledges, a frame of the request's own code, which
// no handler takes for an acknowledge (the select-preset request's code is
// that of a parameter block's answer: a level answer's instead).
std::uint8_t OtherAnswerCode(std::uint8_t code);

class SimulatedUnit {
public:
    ~SimulatedUnit();
    void Start(const UnitVariant& variant);
    // For the way out, waiting for a busy window: the unit answers at once
    // again, but a silent unit stays silent and a locked one refuses the
    // codes it refused; so that the way out does not sit through a
    // download of hundreds of frames each answered late. Once.
    void Relent();
    // Every request the unit received, in order, with when it answered.
    std::vector<Frame> Received() const;
    // When each connection to it closed, by either end; when it dropped one.
    std::vector<Clock::time_point> Closures() const;
    std::vector<Clock::time_point> Drops() const;
    // When a link hung up while the unit still waited to answer it.
    std::vector<Clock::time_point> HangUps() const;
    // How many of them were not polls.
    std::size_t FramesBesidePolls() const;
    // The request the variant answers otherwise (other-answer, late-answer),
    // once the unit has received it.
    std::optional<Frame> Misanswered() const;
    // Whether no connection to it is open: all a closed link wrote has come.
    bool Unconnected() const { return !FServer || FServer->OpenConnections() == 0; }
    // How many connections to it are open, as it sees them.
    std::size_t OpenConnections() const { return FServer ? FServer->OpenConnections() : 0; }

private:
    void AddStayingRules();

    UnitVariant FVariant;
    bool FRelented = false;
    std::unique_ptr<tiro::sim::SimUnit> FUnit;
    std::unique_ptr<tiro::sim::SimTcpServer> FServer;
};

} // namespace randomuser
