#pragma once

#include "device/DeviceHost.h"

#include <string>
#include <vector>

// Stands in for the main window: records what the model sends and writes
// into the preset lists.
class RecordingHost : public LDeviceHost {
public:
    struct Sent {
        LCmd cmd;
        SendMode mode;
    };
    struct Row {
        PresetList list;
        int row;
        std::string text;
    };

    std::uint8_t unitId = 1;
    bool loading = false;
    std::vector<Sent> sent;
    std::vector<Row> rows;

    std::uint8_t GetUnitId() const override { return unitId; }
    bool IsLoading() const override { return loading; }
    void SendCommand(const LCmd& cmd, SendMode mode) override { sent.push_back({cmd, mode}); }
    void SetPresetRow(PresetList list, int row, const std::string& name) override
    {
        rows.push_back({list, row, name});
    }
};
