#include "platform/ui/ClientSocket.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

struct TClientSocket::Impl {
    QTcpSocket socket;
    std::atomic<bool> alive{true};
};

TClientSocket::TClientSocket(TComponent* owner) : TComponent(owner), FImpl(std::make_shared<Impl>()) {
    QTcpSocket& s = FImpl->socket;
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
// comes with a further event, as long as each event takes something.
void TClientSocket::DeliverRead() {
    if (!OnRead) return;
    qint64 before = FImpl->socket.bytesAvailable();
    RunHandler([&] { OnRead(this); });
    qint64 after = FImpl->socket.bytesAvailable();
    if (after > 0 && after < before) {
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
        s.abort();
    }
}

void TClientSocket::SendBuf(const uint8_t* bytes, int length) {
    if (!bytes || length <= 0) return;
    QByteArray data(reinterpret_cast<const char*>(bytes), length);
    if (QThread::currentThread() == FImpl->socket.thread()) {
        if (FImpl->socket.state() == QAbstractSocket::ConnectedState) FImpl->socket.write(data);
        return;
    }
    // From another thread: queued to the socket's thread, in order.
    std::shared_ptr<Impl> impl = FImpl;
    QMetaObject::invokeMethod(
        &impl->socket, [impl, data] {
            if (impl->alive && impl->socket.state() == QAbstractSocket::ConnectedState) impl->socket.write(data);
        },
        Qt::QueuedConnection);
}

int TClientSocket::ReceiveBuf(uint8_t* buffer, int max) {
    if (!buffer || max <= 0) return 0;
    qint64 n = FImpl->socket.read(reinterpret_cast<char*>(buffer), max);
    return n < 0 ? -1 : static_cast<int>(n);
}

int TClientSocket::ReceiveLength() const { return static_cast<int>(FImpl->socket.bytesAvailable()); }

std::string TClientSocket::RemoteAddress() const { return fromQ(FImpl->socket.peerAddress().toString()); }
