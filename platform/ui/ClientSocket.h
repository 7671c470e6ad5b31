#pragma once
// A non-blocking TCP client whose events arrive on the user-interface
// thread: connecting, connected, data to read, error. Sending is allowed
// from any thread (a link's I/O thread writes through it); the bytes go out
// in the order they were handed over. It always connects directly, whatever
// proxy the desktop or the environment names.

#include "platform/ui/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using TSocketErrorEvent = std::function<void(TObject* Sender, int& ErrorCode)>;

class TClientSocket : public TComponent {
public:
    struct Props {
        std::string Address;
        int Port = 0;
        TNotifyEvent OnConnecting;
        TNotifyEvent OnConnect;
        TNotifyEvent OnRead;
        TNotifyEvent OnDisconnect;
        TSocketErrorEvent OnError;
    };
    explicit TClientSocket(TComponent* owner);
    ~TClientSocket() override;
    void Apply(const Props& p);

    std::string Address() const { return FAddress; }
    void SetAddress(const std::string& address) { FAddress = address; }
    int Port() const { return FPort; }
    void SetPort(int port) { FPort = port; }

    // True starts connecting to Address:Port (nothing when already active);
    // false closes the connection, after writing out what was handed to it
    // (waiting half a second at most).
    bool Active() const;
    void SetActive(bool active);
    bool Connected() const;

    // Hands bytes to the connection; callable from any thread.
    void SendBuf(const uint8_t* bytes, int length);
    // Reads at most `max` waiting bytes; returns the count (0 when none).
    int ReceiveBuf(uint8_t* buffer, int max);
    int ReceiveLength() const;
    std::string RemoteAddress() const;

    TNotifyEvent OnConnecting;
    TNotifyEvent OnConnect;
    TNotifyEvent OnRead;
    TNotifyEvent OnDisconnect;
    TSocketErrorEvent OnError;

    struct Impl;

private:
    void DeliverRead();
    std::shared_ptr<Impl> FImpl;
    std::string FAddress;
    int FPort = 0;
};
