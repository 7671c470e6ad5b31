/*
 * Opens the serial port, then starts the I/O thread on it.
 */
#include "link/LComm.h"

namespace tiro::link {

bool LComm::Open(const std::string& portPath, int baud, int byteSize, int parity, int stopBits)
{
    if (baud < kMinBaud || baud > kMaxBaud || Running())
        return false;
    const io::SerialSettings settings{baud, byteSize, parity, stopBits};
    if (!FCore->Port().Open(portPath, settings))
        return false;
    // The thread reads the port's descriptor once, at its start, so the port must already be open.
    if (!StartThread()) {
        FCore->ClosePort();
        return false;
    }
    return true;
}

} // namespace tiro::link
