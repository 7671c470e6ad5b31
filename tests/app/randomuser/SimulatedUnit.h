#pragma once
// The simulated unit of one sequence, at the unit's default address (loopback
// in the process's own network namespace), or plugged in by USB, made as the
// variant says: late, locked, losing the first flags requests, going silent,
// dropping the connection once, answering one request with a frame of
// another code or after the operation watch's bound, failing so inside an
// operation, or absent.
//
// Over USB the unit sees no connection of its own: a link to it is open
// while the editor's USB link holds the claimed unit to write to, and
// closes when it lets go of it, or when the unit drops off the bus.

#include "tests/app/randomuser/Cuts.h"
#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Steps.h"
#include "tests/sim/SimHidDevice.h"
#include "tests/sim/SimTcpServer.h"
#include "tests/sim/SimUnit.h"

#include "link/HidWritePort.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace randomuser {

// Whether the unit stops answering at some point (silent, the link dropped
// unnoticed, or an answer the editor waits for that does not come in time or
// not as one it takes): the editor then waits out its every time-out, or its
// operation watch.
inline bool StopsAnswering(const UnitVariant& unit) {
    return unit.silentAfter >= 0 || unit.lostAt >= 0 || unit.otherAnswer || unit.lateAnswer || !unit.cuts.empty();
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
    // `presetFile`: the frames the good preset file sends (a cut inside a
    // preset file counts among their codes). On the user-interface thread,
    // before the editor's first scan.
    void Start(const UnitVariant& variant, const std::vector<Request>& presetFile);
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
    bool Unconnected() const { return OpenConnections() == 0; }
    // How many connections to it are open, as it sees them.
    std::size_t OpenConnections() const;
    // The program has ended, its links dropped. Its USB write port still
    // holds the unit: a USB link is closed now.
    void EditorEnded();

private:
    void AddStayingRules();
    void AddCut(const Cut& cut, const std::vector<Request>& presetFile);
    void PlugIn();
    // On a thread of its own: notes the USB link opening and closing, and
    // the unit dropping off the bus, as they come.
    void WatchUsb();

    UnitVariant FVariant;
    std::vector<CutCount> FCutCounts;  // each cut's, in order
    bool FRelented = false;
    std::unique_ptr<tiro::sim::SimUnit> FUnit;
    std::unique_ptr<tiro::sim::SimTcpServer> FServer;
    // Over USB.
    std::shared_ptr<tiro::sim::SimHidDevice> FDevice;
    std::shared_ptr<tiro::link::HidWritePort> FUsbPort;  // the editor's, which holds the unit while its link is open
    std::thread FUsbWatch;
    mutable std::mutex FUsbLock;
    std::condition_variable FUsbWake;
    bool FUsbStop = false;
    bool FEditorEnded = false;
    bool FUsbOpen = false;
    bool FUsbDropped = false;
    std::vector<Clock::time_point> FUsbClosures, FUsbDrops;
};

} // namespace randomuser
