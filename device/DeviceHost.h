#pragma once

#include "device/Lcmd.h"

#include <cstdint>
#include <optional>
#include <string>

// What the model needs of its owner (the main window): the unit ID to
// address, whether windows are being refilled from the model (setters then
// store without sending), the send entry, and the two preset lists that the
// model fills with names. Kept abstract so the model builds and is tested
// without any window.
class LDeviceHost {
public:
    enum class PresetList { Recall, Store };

    virtual ~LDeviceHost() = default;

    virtual std::uint8_t GetUnitId() const = 0;
    virtual bool IsLoading() const = 0;
    // Frames the command and hands it to the open link, if any. A command
    // whose GetPacket() is empty is dropped.
    virtual void SendCommand(const LCmd& cmd, SendMode mode) = 0;
    // Puts a 14-character preset name (display text, UTF-8) into row r of
    // one of the preset lists.
    virtual void SetPresetRow(PresetList list, int row, const std::string& name) = 0;
    // Shows the unit save dialog ("*.unt|*.unt", overwrite prompt) and
    // gives the chosen name, or nothing when it was cancelled. A host
    // without such a dialog never saves a unit file.
    virtual std::optional<std::string> AskUnitFileName() { return std::nullopt; }
};
