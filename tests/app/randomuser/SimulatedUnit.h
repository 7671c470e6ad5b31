#pragma once
// The simulated unit of one sequence, at the unit's default address (loopback
// in the process's own network namespace), made as the variant says: late,
// locked, losing the first flags requests, going silent, dropping the
// connection once, or absent.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Steps.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include <memory>
#include <vector>

namespace randomuser {

// Whether the unit stops answering at some point (silent, or the link
// dropped unnoticed): the editor then waits out its every time-out.
inline bool StopsAnswering(const UnitVariant& unit) { return unit.silentAfter >= 0 || unit.lostAt >= 0; }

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
    // When each connection to it closed.
    std::vector<Clock::time_point> Closures() const;
    // How many of them were not polls.
    std::size_t FramesBesidePolls() const;
    // Whether no connection to it is open: all a closed link wrote has come.
    bool Unconnected() const { return !FServer || FServer->OpenConnections() == 0; }

private:
    void AddStayingRules();

    UnitVariant FVariant;
    bool FRelented = false;
    std::unique_ptr<tiro::sim::SimUnit> FUnit;
    std::unique_ptr<tiro::sim::SimTcpServer> FServer;
};

} // namespace randomuser
