#pragma once

#include "device/DeviceHost.h"
#include "device/ModelRecords.h"
#include "device/WholeFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The editor's model of one unit: the parameter image of the current preset
// plus what the editor keeps about the unit's stored presets. Windows read
// parameters through the getters and change them through the setters, which
// store the value (for the whole link group where the parameter is linkable)
// and send one command for the edited channel through the host.
//
// A channel outside a call's listed set is ignored by setters and gives a
// zero value from getters; no call ever touches another channel's fields.
class LUnitControl {
public:
    explicit LUnitControl(LDeviceHost* host = nullptr);

    LUnitControl(const LUnitControl&) = delete;
    LUnitControl& operator=(const LUnitControl&) = delete;

    void SetHost(LDeviceHost* host) { FHost = host; }
    LDeviceHost* GetHost() const { return FHost; }

    // Copies the built-in default image over the image; nothing else changes.
    void LoadDefaults();

    // --- the image as a whole -------------------------------------------
    const PresetImage& GetImage() const { return FImage; }
    PresetImage& GetImage() { return FImage; }
    std::span<const std::uint8_t, kPresetImageSize> GetImageBytes() const;
    void SetImageBytes(std::span<const std::uint8_t, kPresetImageSize> bytes);

    // --- getters ----------------------------------------------------------
    GainCode GetGain(ChannelIndex ch) const;
    DelaySamples GetDelay(ChannelIndex ch) const;
    bool GetPolarity(ChannelIndex ch) const;
    bool GetMute(ChannelIndex ch) const;
    PeqBandParams GetPeqBand(ChannelIndex ch, int band) const;
    PeqBandParams GetDefaultPeqBand(ChannelIndex ch, int band) const;
    bool IsPeqBandBypassed(ChannelIndex ch, int band) const;
    std::uint16_t GetEqBypassMask(ChannelIndex ch) const;
    CrossoverParams GetCrossover(ChannelIndex ch) const;
    GateParams GetGate(ChannelIndex ch) const;
    std::uint16_t GetFbqLevel(ChannelIndex ch) const;
    bool GetPhantom(ChannelIndex ch) const;
    std::uint8_t GetLineMic(ChannelIndex ch) const;
    CompParams GetCompressor(ChannelIndex ch) const;
    RouteMask GetMatrix(ChannelIndex ch) const;
    CrosspointGain GetMixGain(ChannelIndex output, int source) const;
    LinkMask GetLinkMask(ChannelIndex ch) const;
    LinkMask GetLinkGroup(ChannelIndex ch) const;
    // The channels whose fields a linkable setter writes: the link group's
    // bits 0..7 plus the channel's own bit for inputs and outputs (bits count
    // from the first channel of the kind), bit 0 alone for any other channel.
    // Windows that show an edit on the other members use this and nothing
    // else, so they touch exactly the channels the setter wrote.
    LinkMask GetLinkMembers(ChannelIndex ch) const;
    std::uint16_t GetMixSlope() const { return FImage.Aux.MixSlope; }
    MixGateParams GetAutoMixGate() const { return FImage.Aux.AutoMix; }
    MixGateParams GetCameraGate() const { return FImage.Aux.Camera; }
    std::uint16_t GetEffectOn() const { return FImage.Eff.EffectOn; }
    std::uint16_t GetEffectOption() const { return FImage.Eff.EffectOption; }
    EchoParams GetEcho() const { return FImage.Eff.Echo; }
    ReverbParams GetReverb() const { return FImage.Eff.Reverb; }
    SubCtrlParams GetSubControl(int group) const { return FImage.SubCtrl[group != 0 ? 1 : 0]; }
    std::uint16_t GetTestSource() const { return FImage.TestSource; }
    std::uint16_t GetSineIndex() const { return FImage.SineIndex; }
    std::uint16_t GetWorkingStatus() const { return FImage.WorkingStatus; }

    // The 14 preset-name bytes inside the image, read and written in place.
    std::span<std::uint8_t, kPresetNameSize> GetPresetName() { return FImage.Name; }
    std::span<const std::uint8_t, kPresetNameSize> GetPresetName() const { return FImage.Name; }
    // The channel's 8 name bytes inside the image; empty for a channel
    // outside 0..33.
    std::span<std::uint8_t> GetChannelName(ChannelIndex ch);
    std::span<const std::uint8_t> GetChannelName(ChannelIndex ch) const;

    // Display text of the names (Windows-1252 bytes as UTF-8).
    std::string GetPresetNameText() const;
    std::string GetChannelNameText(ChannelIndex ch) const;

    bool IsPresetUsed(int n) const;

    // --- setters that store and send (replaceable unless said) ----------
    void SetGain(ChannelIndex ch, GainCode gain);
    void SetPolarity(ChannelIndex ch, std::uint8_t inverted);
    void SetMute(ChannelIndex ch, std::uint8_t on);
    void SetPeqBand(ChannelIndex ch, int band, const PeqBandParams& params, std::uint8_t bypass);
    void SetHighPass(ChannelIndex ch, const CrossoverParams& params);
    void SetLowPass(ChannelIndex ch, const CrossoverParams& params);
    void SetGate(ChannelIndex ch, const GateParams& params);
    void SetFbqLevel(ChannelIndex ch, std::uint8_t level);
    void SetPhantom(ChannelIndex ch, std::uint8_t on);
    void SetLineMic(ChannelIndex ch, std::uint8_t value);
    void SetCompressor(ChannelIndex ch, const CompParams& params);
    void SetDelay(ChannelIndex ch, DelaySamples samples);
    void SetMixGain(ChannelIndex output, int source, CrosspointGain gain);
    void SetMatrix(ChannelIndex ch, RouteMask mask);
    void SetAutoMixGate(const MixGateParams& params);
    void SetCameraGate(const MixGateParams& params);
    void SetMixSlope(std::uint16_t slope);
    void SetEffectOn(std::uint16_t on, std::uint16_t option);
    void SetSubControl(int group, const SubCtrlParams& params);
    // Forced: a link or name change must not be replaced by a later command.
    void SetLinkMask(ChannelIndex ch, LinkMask mask);
    void SetChannelName(ChannelIndex ch, std::span<const std::uint8_t, kChannelNameSize> name);
    // The same from display text: cut to 8 bytes, NUL-padded.
    void SetChannelNameText(ChannelIndex ch, std::string_view text);

    // --- setters that only store ----------------------------------------
    void SetEqBypassMask(ChannelIndex ch, std::uint16_t word);
    void SetEcho(const EchoParams& params) { FImage.Eff.Echo = params; }
    void SetReverb(const ReverbParams& params) { FImage.Eff.Reverb = params; }
    void SetTestSource(std::uint16_t source) { FImage.TestSource = source; }
    void SetSineIndex(std::uint16_t index) { FImage.SineIndex = index; }
    void SetWorkingStatus(std::uint16_t status) { FImage.WorkingStatus = status; }
    void SetPresetUsed(int n);
    // From the payload of answer 0x22: only the value 255 marks a preset in use.
    void SetPresetUsedFlags(std::span<const std::uint8_t> payload);
    void SetPresetName(std::span<const std::uint8_t, kPresetNameSize> name);

    // --- preset lists ---------------------------------------------------
    void ShowDefaultPresetNames();
    // payload of answer 0x29: slot byte, then 14 name bytes; row 1..12
    // (slot + 1), other rows are ignored.
    void ShowPresetName(int row, std::span<const std::uint8_t> payload);

    // --- members after the image (filled by transfers) ------------------
    std::array<std::uint8_t, kPresetCount>& PresetUsedFlags() { return FPresetUsed; }
    const std::array<std::uint8_t, kPresetCount>& PresetUsedFlags() const { return FPresetUsed; }
    std::array<std::uint8_t, kUnitInfoSize>& UnitInfo() { return FUnitInfo; }
    const std::array<std::uint8_t, kUnitInfoSize>& UnitInfo() const { return FUnitInfo; }
    std::array<std::uint8_t, kBlockCount * kBlockSize>& BlockBuffer() { return FBlockBuffer; }
    const std::array<std::uint8_t, kBlockCount * kBlockSize>& BlockBuffer() const { return FBlockBuffer; }
    std::array<PresetCell, kPresetCount>& PresetCells() { return FPresetCells; }
    const std::array<PresetCell, kPresetCount>& PresetCells() const { return FPresetCells; }

    // --- block transfers, preset and unit files --------------------------
    // Payload of answer 0x24 (block number, then up to 50 data bytes). The
    // block numbered 44 completes the transfer: image bytes 2..2207 are
    // replaced from the stream and true is returned. Data of a block above
    // 44, and data beyond 50 bytes, has no place in the stream and is
    // dropped; such a block still ends the transfer, as the unit will not
    // send another.
    bool ReceiveUploadBlock(std::span<const std::uint8_t> payload);
    // Payload of answer 0x28 for user preset k (1..12): the same, and the
    // completed stream fills preset cell k. A k outside 1..12 fills no cell.
    bool ReceivePresetBlock(int k, std::span<const std::uint8_t> payload);
    // Payload of answer 0x19; at most 19 bytes are taken.
    void SetUnitInfo(std::span<const std::uint8_t> payload);

    // Takes image bytes 2..2191 from the first 2190 bytes (a preset file from
    // its byte 16) and sends the whole preset to the unit: 670 commands, all
    // forced, in the unit's fixed order. The loading flag does not stop them:
    // the File > Open handler holds it around the whole open so that only the
    // refresh that follows stays silent. Fewer than 2190 bytes change nothing
    // and send nothing; the result says whether the bytes were taken.
    bool ApplyPresetFile(std::span<const std::uint8_t> bytes);
    // The signature and image bytes 2..2191: 2206 bytes, zeros included.
    std::vector<std::uint8_t> BuildPresetFile() const;

    using SaveOutcome = files::SaveOutcome;
    using SaveResult = files::SaveResult;
    // Asks the host for a name (LDeviceHost::AskUnitFileName) and writes the
    // unit file under it.
    SaveResult SaveUnitFile() const;
    // Writes the unit file under the chosen name, after the ".unt" name rule.
    // A failed write leaves any file of that name as it was.
    SaveResult SaveUnitFileAs(const std::string& chosen) const;
    // The unit file's bytes from the unit information, the preset-in-use
    // flags and the preset cells.
    std::vector<std::uint8_t> BuildUnitFile() const;

    // Copies the processing settings of src onto dst (both inputs 0..7 or
    // both outputs 18..25) in the model; names, route masks, crosspoints and
    // link masks stay. Sends nothing.
    void CopyChannel(ChannelIndex src, ChannelIndex dst);
    // The off-line channel copy: CopyChannel from src onto every member of
    // dst's link group. Only mask bits 0..7 name channels, so a mask from a
    // file or the unit with higher bits set cannot reach past the eighth
    // channel of the kind. src equal to dst does nothing.
    void CopyChannelToLinkGroup(ChannelIndex src, ChannelIndex dst);

private:
    bool storeBlock(std::span<const std::uint8_t> payload);
    void sendPreset();

    template <typename Fn>
    void forEachMember(ChannelIndex ch, Fn&& fn);

    std::uint16_t* bandBypassWord(ChannelIndex ch);
    const std::uint16_t* bandBypassWord(ChannelIndex ch) const;
    PeqBandParams* bands(ChannelIndex ch);
    const PeqBandParams* bands(PresetImage const& img, ChannelIndex ch) const;
    CrossoverParams* crossover(ChannelIndex ch);
    std::uint16_t* polarityWord(ChannelIndex ch);
    GainCode* gainWord(ChannelIndex ch);

    void send(const LCmd& cmd, SendMode mode = SendMode::Replaceable) const;
    std::uint8_t unitId() const;

    PresetImage FImage;
    std::array<std::uint8_t, kPresetCount> FPresetUsed{};
    std::array<std::uint8_t, kUnitInfoSize> FUnitInfo{};
    std::array<std::uint8_t, kBlockCount * kBlockSize> FBlockBuffer{};
    std::array<PresetCell, kPresetCount> FPresetCells{};
    LDeviceHost* FHost = nullptr;
};
