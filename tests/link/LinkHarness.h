/*
 * Lets one test body run against a USB, network or serial link by forwarding each call to
 * whichever link the constructor made. What the link writes ends up in `port` as frames, directly
 * for USB and network, and by way of a reader thread on the pseudo-terminal's master for serial.
 * Answer takes the opposite path, and what the link then hands over or posts goes to `sink`. Open
 * comes before any traffic, and Destroy may end the link early while sink and port stay readable.
 */
#pragma once
// One queued link of any kind with a fake unit on the other side: USB and
// network links write into a FakePort and take answers through Received; the
// serial link runs over a pseudo-terminal whose master side the fake unit
// reads and writes.

#include "link/LComm.h"
#include "link/Lnet.h"
#include "link/Lusb.h"
#include "tests/link/LinkTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>

namespace linktest {

using tiro::link::LinkKind;
using tiro::link::LinkTiming;

inline const char* KindName(LinkKind k)
{
    return k == LinkKind::Usb ? "usb" : k == LinkKind::Net ? "net" : "comm";
}

// A pseudo-terminal pair: the link opens the slave path, the test holds the master.
class Pty {
public:
    Pty()
    {
        FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The slave can be opened only once it is granted and unlocked. ptsname may return a
        // static buffer, so the name is copied at once; if a step fails the path stays empty.
        if (FMaster >= 0 && ::grantpt(FMaster) == 0 && ::unlockpt(FMaster) == 0)
            FSlave = ::ptsname(FMaster);
    }
    ~Pty() { CloseMaster(); }
    int Master() const { return FMaster; }
    const std::string& SlavePath() const { return FSlave; }
    void CloseMaster()
    {
        if (FMaster >= 0)
            ::close(FMaster);
        // Resetting to -1 makes a second call, such as the destructor's after a test closed the
        // master itself, do nothing.
        FMaster = -1;
    }

private:
    int FMaster = -1;
    std::string FSlave;
};

template <class Sink>
class LinkHarness {
public:
    LinkHarness(LinkKind kind, const LinkTiming& timing, uint8_t unitId = 1)
        : kind(kind), sink(std::make_shared<Sink>()), port(std::make_shared<FakePort>())
    {
        // Exactly one of the three pointers is set here. The forwards below rely on it: they try
        // usb, then net, and take comm as what is left.
        switch (kind) {
        case LinkKind::Usb:
            usb = std::make_unique<tiro::link::LUsbProc>(sink, PortFn(port), unitId, timing);
            break;
        case LinkKind::Net:
            net = std::make_unique<tiro::link::LNetProc>(sink, PortFn(port), unitId, timing);
            break;
        case LinkKind::Comm:
            comm = std::make_unique<tiro::link::LCommProc>(sink, unitId, timing);
            break;
        }
    }

    ~LinkHarness()
    {
        // The link goes first, while the reader still drains the master. The reader must be joined
        // before the members go, since it uses pty and port, and destroying a joinable std::thread
        // terminates the program.
        Destroy();
        StopReader();
    }

    bool Open()
    {
        if (usb)
            return usb->Open();
        if (net)
            return net->Open();
        if (!comm->Open(pty.SlavePath(), 115200, 8, 0, 0))
            return false;
        // Started only after the port has opened, so a failed Open leaves no thread behind. A
        // serial harness is opened once: assigning over a running thread would terminate the
        // program.
        FReader = std::thread([this] { ReadMaster(); });
        return true;
    }

    // Base engine view.
    tiro::link::LinkBase& Base()
    {
        if (usb)
            return *usb;
        if (net)
            return *net;
        return *comm;
    }

    bool Send(const Bytes& frame, bool force)
    {
        // Like the other forwards that return a value, this dereferences comm when usb and net are
        // empty, so it must not be called after Destroy.
        return usb ? usb->Send(frame, force) : net ? net->Send(frame, force) : comm->Send(frame, force);
    }
    bool SendFinal(const Bytes& frame, uintptr_t token = 0)
    {
        return usb ? usb->SendFinal(frame, token) : net ? net->SendFinal(frame, token) : comm->SendFinal(frame, token);
    }
    bool SendLast(const Bytes& frame, uintptr_t token = 0)
    {
        return usb ? usb->SendLast(frame, token) : net ? net->SendLast(frame, token) : comm->SendLast(frame, token);
    }
    bool LastWritten() { return usb ? usb->LastWritten() : net ? net->LastWritten() : comm->LastWritten(); }
    bool LastSettled() { return usb ? usb->LastSettled() : net ? net->LastSettled() : comm->LastSettled(); }
    void DropQueued(const Bytes& codes)
    {
        // The forwards without a result test each pointer, so after Destroy they do nothing.
        if (usb) usb->DropQueued(codes);
        if (net) net->DropQueued(codes);
        if (comm) comm->DropQueued(codes);
    }
    bool Holds(const Bytes& codes) { return usb ? usb->Holds(codes) : net ? net->Holds(codes) : comm->Holds(codes); }
    bool HoldsOtherThan(const Bytes& codes)
    {
        return usb ? usb->HoldsOtherThan(codes) : net ? net->HoldsOtherThan(codes) : comm->HoldsOtherThan(codes);
    }
    void SetPollSuspended(bool s)
    {
        if (usb) usb->SetPollSuspended(s);
        if (net) net->SetPollSuspended(s);
        if (comm) comm->SetPollSuspended(s);
    }
    void SetUnitId(int id)
    {
        if (usb) usb->SetUnitId(id);
        if (net) net->SetUnitId(id);
        if (comm) comm->SetUnitId(id);
    }
    size_t QueuedCount() { return usb ? usb->QueuedCount() : net ? net->QueuedCount() : comm->QueuedCount(); }
    bool IsBusy() { return usb ? usb->IsBusy() : net ? net->IsBusy() : comm->IsBusy(); }
    std::optional<uint8_t> WireRequestCode()
    {
        return usb ? usb->WireRequestCode() : net ? net->WireRequestCode() : comm->WireRequestCode();
    }

    // The unit's side: bytes towards the editor.
    void Answer(const Bytes& bytes)
    {
        if (usb)
            usb->Received(bytes.data(), int(bytes.size()));
        else if (net)
            net->Received(bytes.data(), int(bytes.size()));
        else if (pty.Master() >= 0)
            [[maybe_unused]] auto n = ::write(pty.Master(), bytes.data(), bytes.size());
    }

    void Destroy()
    {
        usb.reset();
        net.reset();
        comm.reset();
    }

    void StopReader()
    {
        // USB and network links never start a reader, hence the joinable test, which also allows a
        // second call. FQuit is not reset.
        FQuit = true;
        if (FReader.joinable())
            FReader.join();
    }

    LinkKind kind;
    std::shared_ptr<Sink> sink;
    // A USB or network link holds a share through PortFn, so a test can wait for use_count() to
    // fall to 1 to see that the link's state is gone.
    std::shared_ptr<FakePort> port;
    Pty pty;
    std::unique_ptr<tiro::link::LUsbProc> usb;
    std::unique_ptr<tiro::link::LNetProc> net;
    std::unique_ptr<tiro::link::LCommProc> comm;

private:
    // Frames written to the serial port reach the fake port as whole frames.
    void ReadMaster()
    {
        // Keeps the start of a frame whose rest has not arrived yet, as a read may end anywhere.
        Bytes pending;
        while (!FQuit) {
            pollfd p{pty.Master(), POLLIN, 0};
            // The 5 ms limit lets the loop notice FQuit soon on a silent line.
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN))
                continue;
            uint8_t buf[512];
            const ssize_t n = ::read(pty.Master(), buf, sizeof buf);
            if (n <= 0)
                continue;
            pending.insert(pending.end(), buf, buf + n);
            // Byte 4 counts the code and payload; five bytes precede them and three follow, hence
            // 8. With no payload it is 1 and the frame 9 bytes; with three payload bytes it is 4
            // and the frame 12. The size test comes first so that byte 4 exists, and the loop
            // takes several frames from one read.
            while (pending.size() >= 5 && pending.size() >= size_t(pending[4]) + 8) {
                const size_t len = size_t(pending[4]) + 8;
                // For a serial link the port's write hook therefore runs on this reader thread,
                // and the recorded time is when the whole frame was read, not when the link wrote
                // it.
                port->Write(std::span<const uint8_t>(pending.data(), len));
                pending.erase(pending.begin(), pending.begin() + long(len));
            }
        }
    }

    std::atomic<bool> FQuit{false};
    std::thread FReader;
};

} // namespace linktest
