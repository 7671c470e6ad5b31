#pragma once
// Every time constant of the links and of the main window's link timers, in
// milliseconds as the unit's protocol knows them. One table, so the links,
// the main window and the tests agree; tests shrink `timeScale` to run the
// slow failure paths in a fraction of the time.

#include <chrono>
#include <cmath>

namespace tiro::link {

enum class LinkKind { Usb, Net, Comm };

// After a request's answer time-out the link sends it again as often as its
// retry limit allows; then the serial link reports the answer missing at
// once, while USB and the network link wait this many time-outs more.
constexpr int FurtherTimeouts(LinkKind kind) { return kind == LinkKind::Comm ? 0 : 4; }

// How long after a request was written the link reports its answer missing
// when none comes: the first time-out, one for each resend, the further ones.
constexpr long long MissingAnswerReportMs(LinkKind kind, int timeoutMs, int retries)
{
    return static_cast<long long>(timeoutMs) * (retries + 1 + FurtherTimeouts(kind));
}

struct LinkTiming {
    // Engine values at construction.
    int engineAnswerTimeoutMs = 800;
    int engineRetryLimit = 2;
    // How long closing waits for the I/O thread before reporting cause 5.
    int closeWaitMs = 5000;

    // Keep-alive: its interval, and the answer time-out it sets before each
    // request (the serial link waits less).
    int keepAliveIntervalMs = 2000;
    int keepAliveAnswerTimeoutMs = 5000;
    int serialKeepAliveAnswerTimeoutMs = 2000;

    // Answer time-out and retry limit the main window sets right after opening.
    int serialOpenTimeoutMs = 1000;
    int serialOpenRetries = 0;
    int usbOpenTimeoutMs = 100;
    int usbOpenRetries = 3;
    int netOpenTimeoutMs = 4000;
    int netOpenRetries = 0;
    // After the identify answer.
    int connectedTimeoutMs = 5000;
    int connectedRetries = 2;
    // After the unit type check.
    int usbTypeCheckedTimeoutMs = 5000;
    int otherTypeCheckedTimeoutMs = 1000;
    // Transfers.
    int transferTimeoutMs = 5000;
    int longTransferTimeoutMs = 10000;

    // One-shot and repeating timers of the main window.
    int levelPollMs = 200;
    int routingLinesMs = 100;
    int startConnectMs = 300;
    int disconnectMs = 300;
    int linkBrokenMs = 300;
    int otherUnitMs = 1;
    int unlockDialogMs = 1000;
    int progressWindowMs = 100;
    int unitFileWriteMs = 300;
    // How long quitting waits for the unit to take the edits still on their
    // way before it asks the user.
    int quitWaitMs = 5000;

    // Real time per table millisecond; 1 in the editor.
    double timeScale = 1.0;

    std::chrono::nanoseconds Real(int ms) const
    {
        return std::chrono::nanoseconds(std::llround(double(ms) * 1e6 * timeScale));
    }

    // A real duration expressed in table milliseconds.
    long long TableMs(std::chrono::nanoseconds real) const
    {
        return std::llround(double(real.count()) / 1e6 / timeScale);
    }

    static LinkTiming Scaled(double scale)
    {
        LinkTiming t;
        t.timeScale = scale;
        return t;
    }
};

} // namespace tiro::link
