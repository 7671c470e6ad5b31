// The TCP client's read events against a plain loopback server: the editor
// handles a unit's answer inside the read handler, and that handler may run
// the events itself (a dialog it opens), during which more bytes come in.

#include "platform/ui/ClientSocket.h"
#include "platform/ui/TestDriver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A listening socket on 127.0.0.1 with a port of the system's choice.
class LoopbackServer {
public:
    LoopbackServer() {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(FListen, 1) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        FPort = ntohs(a.sin_port);
    }
    ~LoopbackServer() {
        if (FPeer >= 0) ::close(FPeer);
        if (FListen >= 0) ::close(FListen);
    }
    int Port() const { return FPort; }
    // The client has connected (the kernel completed it): take the connection.
    bool Accept() {
        FPeer = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        return FPeer >= 0;
    }
    bool Send(const std::string& bytes) {
        return ::send(FPeer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    int FListen = -1;
    int FPeer = -1;
    int FPort = 0;
};

std::string readAll(TClientSocket& s) {
    std::string got;
    uint8_t buf[64];
    for (int n; (n = s.ReceiveBuf(buf, sizeof buf)) > 0;) got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    return got;
}

TEST(ClientSocketReads, BytesThatCameWhileTheReadHandlerRanAreReadAfterIt) {
    LoopbackServer server;
    ASSERT_GT(server.Port(), 0);
    TComponent owner(nullptr);
    auto* socket = owner.Own<TClientSocket>(&owner);
    std::string got;
    int reads = 0;
    bool sent = false;
    socket->Apply({.Address = "127.0.0.1", .Port = server.Port(), .OnRead = [&](TObject*) {
                       ++reads;
                       got += readAll(*socket);
                       if (reads != 1) return;
                       // More than the first read took comes in while the
                       // handler runs the events.
                       sent = server.Send("second answer, longer than the first");
                       TestDriver::WaitFor([&] { return socket->ReceiveLength() > 0; }, 10000);
                   }});
    socket->SetActive(true);
    ASSERT_TRUE(TestDriver::WaitFor([&] { return socket->Connected(); }, 10000));
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(server.Send("first"));
    // Nothing more is sent: the bytes already waiting must come by themselves.
    EXPECT_TRUE(TestDriver::WaitFor([&] { return got == "firstsecond answer, longer than the first"; }, 10000))
        << "read: '" << got << "' in " << reads << " events";
    EXPECT_TRUE(sent);
    socket->SetActive(false);
}

} // namespace
