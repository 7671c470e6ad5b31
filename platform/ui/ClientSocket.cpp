#include "platform/ui/ClientSocket.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>

namespace {
// How long closing waits for bytes still to be written.
constexpr int kCloseFlushMs = 500;
} // namespace

struct TClientSocket::Impl {
    QTcpSocket socket;
    std::atomic<bool> alive{true};
    // Bytes handed over by other threads that the socket's thread has not
    // taken yet, in the order they came.
    std::mutex pendingLock;
    QByteArray pending;
    // Bytes the read handlers have taken, on the socket's thread.
    qint64 taken = 0;

    // On the socket's thread: what other threads handed over goes into the
    // socket ahead of anything written after it.
    void TakePending() {
        QByteArray data;
        {
            std::lock_guard lock(pendingLock);
            data.swap(pending);
        }
        if (!data.isEmpty() && socket.state() == QAbstractSocket::ConnectedState) socket.write(data);
    }

    // On the socket's thread, before the connection closes: writes out every
    // byte handed over so far, waiting up to `ms` for the connection to take
    // them. No read is handed on meanwhile: a read handler could only answer
    // on a connection that is going.
    void FlushForClose(int ms) {
        TakePending();
        if (socket.state() != QAbstractSocket::ConnectedState) return;
        const QSignalBlocker quiet(&socket);
        socket.flush();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (socket.bytesToWrite() > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !socket.waitForBytesWritten(static_cast<int>(left.count()))) break;
        }
    }
};

TClientSocket::TClientSocket(TComponent* owner) : TComponent(owner), FImpl(std::make_shared<Impl>()) {
    QTcpSocket& s = FImpl->socket;
    // The unit is on the local network: a web proxy from the desktop's
    // settings or the environment (http_proxy and the like, which Qt follows
    // by default here) would carry the connection away from it.
    s.setProxy(QNetworkProxy::NoProxy);
    QObject::connect(&s, &QTcpSocket::stateChanged, [this](QAbstractSocket::SocketState st) {
        if (st == QAbstractSocket::ConnectingState && OnConnecting) RunHandler([&] { OnConnecting(this); });
    });
    QObject::connect(&s, &QTcpSocket::connected, [this] {
        FImpl->socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (OnConnect) RunHandler([&] { OnConnect(this); });
    });
    QObject::connect(&s, &QTcpSocket::readyRead, [this] { DeliverRead(); });
    QObject::connect(&s, &QTcpSocket::disconnected, [this] {
        if (OnDisconnect) RunHandler([&] { OnDisconnect(this); });
    });
    QObject::connect(&s, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
        int code = static_cast<int>(e) + 1;
        if (OnError) RunHandler([&] { OnError(this, code); });
        // A connection that failed is closed, so the next activation starts again.
        if (FImpl->socket.state() != QAbstractSocket::ConnectedState) FImpl->socket.abort();
    });
}

// A read handler takes a limited count per event: what it leaves waiting
// comes with a further event, as long as each event takes something. Bytes
// that came in while the handler ran (a dialog it opened runs the events,
// and the socket does not report a read inside its own report) count too.
void TClientSocket::DeliverRead() {
    if (!OnRead) return;
    const qint64 takenBefore = FImpl->taken;
    RunHandler([&] { OnRead(this); });
    const qint64 after = FImpl->socket.bytesAvailable();
    if (after > 0 && FImpl->taken > takenBefore) {
        std::shared_ptr<Impl> impl = FImpl;
        QMetaObject::invokeMethod(
            &impl->socket, [this, impl] {
                if (impl->alive) DeliverRead();
            },
            Qt::QueuedConnection);
    }
}

TClientSocket::~TClientSocket() {
    FImpl->alive = false;
    FImpl->socket.disconnect();
    FImpl->socket.abort();
}

void TClientSocket::Apply(const Props& p) {
    FAddress = p.Address;
    FPort = p.Port;
    OnConnecting = p.OnConnecting;
    OnConnect = p.OnConnect;
    OnRead = p.OnRead;
    OnDisconnect = p.OnDisconnect;
    OnError = p.OnError;
}

bool TClientSocket::Active() const { return FImpl->socket.state() != QAbstractSocket::UnconnectedState; }
bool TClientSocket::Connected() const { return FImpl->socket.state() == QAbstractSocket::ConnectedState; }

void TClientSocket::SetActive(bool active) {
    QTcpSocket& s = FImpl->socket;
    if (active) {
        if (s.state() != QAbstractSocket::UnconnectedState) return;
        s.connectToHost(QHostAddress(toQ(FAddress)), static_cast<quint16>(FPort));
    } else {
        // The last request (a disconnect) may still wait to be written: the
        // unit should get it before the connection goes.
        if (QThread::currentThread() == s.thread()) FImpl->FlushForClose(kCloseFlushMs);
        s.abort();
    }
}

void TClientSocket::SendBuf(const uint8_t* bytes, int length) {
    if (!bytes || length <= 0) return;
    QByteArray data(reinterpret_cast<const char*>(bytes), length);
    if (QThread::currentThread() == FImpl->socket.thread()) {
        FImpl->TakePending();
        if (FImpl->socket.state() == QAbstractSocket::ConnectedState) FImpl->socket.write(data);
        return;
    }
    // From another thread: kept in order until the socket's thread takes it,
    // at its next event or at the next write or flush there.
    {
        std::lock_guard lock(FImpl->pendingLock);
        FImpl->pending.append(data);
    }
    std::shared_ptr<Impl> impl = FImpl;
    QMetaObject::invokeMethod(
        &impl->socket, [impl] {
            if (impl->alive) impl->TakePending();
        },
        Qt::QueuedConnection);
}

int TClientSocket::ReceiveBuf(uint8_t* buffer, int max) {
    if (!buffer || max <= 0) return 0;
    qint64 n = FImpl->socket.read(reinterpret_cast<char*>(buffer), max);
    if (n > 0) FImpl->taken += n;
    return n < 0 ? -1 : static_cast<int>(n);
}

int TClientSocket::ReceiveLength() const { return static_cast<int>(FImpl->socket.bytesAvailable()); }

std::string TClientSocket::RemoteAddress() const { return fromQ(FImpl->socket.peerAddress().toString()); }
