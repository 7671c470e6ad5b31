/*
 * Names the command codes of the unit's protocol and declares the record types that carry them.
 * Codes at file scope are used with the general CM_MCS_CMD or to recognise answers, while those in
 * mcs_code belong to classes with a fixed payload. A caller constructs a record with the unit
 * number and its arguments and passes it on as an LCmd, as LUnitControl does through its host. The
 * derived classes add no data members, only constructors, so a record handled as its base loses
 * nothing.
 */
#pragma once

#include "device/Lcmd.h"
#include "device/ModelRecords.h"

#include <cstdint>
#include <span>

// Command codes. Codes that have a class of their own are also listed here so
// that the dispatcher, the link engines and the simulated unit can name them.
inline constexpr std::uint8_t CM_MCS_ACK = 0x01;
inline constexpr std::uint8_t CM_MCS_CONNECT = 0x10;
inline constexpr std::uint8_t CM_MCS_DISCONNECT = 0x11;
inline constexpr std::uint8_t CM_MCS_POLL = 0x12;
inline constexpr std::uint8_t CM_MCS_READ_VERSION = 0x13;
inline constexpr std::uint8_t CM_MCS_READ_PRESET_NO = 0x14;
inline constexpr std::uint8_t CM_MCS_RECALL_PRESET = 0x20;
inline constexpr std::uint8_t CM_MCS_STORE_PRESET = 0x21;
// The answer's payload goes to SetPresetUsedFlags, where only the value 255 marks a preset as
// used.
inline constexpr std::uint8_t CM_MCS_READ_PRESET_FLAGS = 0x22;
inline constexpr std::uint8_t CM_MCS_FACTORY_RESET = 0x23;
// Answers with this code bring the current image in numbered blocks, which ReceiveUploadBlock puts
// together.
inline constexpr std::uint8_t CM_MCS_SELECT_PRESET = 0x24;
inline constexpr std::uint8_t CM_MCS_READ_BLOCK = 0x27;
// Answers have the same block form as those of 0x24 but fill a preset cell through
// ReceivePresetBlock.
inline constexpr std::uint8_t CM_MCS_READ_PRESET_BLOCK = 0x28;
// The slot byte in the answer counts from 0 and the list rows from 1, so slot 0 is shown in row 1.
inline constexpr std::uint8_t CM_MCS_READ_PRESET_NAME = 0x29;
inline constexpr std::uint8_t CM_MCS_COPY_CHANNEL = 0x2A;
inline constexpr std::uint8_t CM_MCS_READ_LOCK = 0x2C;
inline constexpr std::uint8_t CM_MCS_EQ_BYPASS = 0x3C;
inline constexpr std::uint8_t CM_MCS_READ_IN_LEVEL = 0x42;
inline constexpr std::uint8_t CM_MCS_READ_OUT_LEVEL = 0x43;
// Sent with two payload bytes, the channel and then the value, as are the phantom and FBQ level
// codes.
inline constexpr std::uint8_t CM_MCS_LINE_MIC = 0x55;
inline constexpr std::uint8_t CM_MCS_PHANTOM = 0x56;
inline constexpr std::uint8_t CM_MCS_AUX_OPTION = 0x57;
// A setting of the whole unit: sendPreset gives it a single value byte and no channel.
inline constexpr std::uint8_t CM_MCS_MIX_SLOPE = 0x5A;
inline constexpr std::uint8_t CM_MCS_FBQ_LEVEL = 0x61;
// Carries two values in one command, the on state and then the option, so changing either one
// sends both.
inline constexpr std::uint8_t CM_MCS_EFF_ON = 0x63;
// Opens the preset sequence in sendPreset, with a payload byte of 1, ahead of the preset name and
// the channel records.
inline constexpr std::uint8_t CM_MCS_PRESET_LOAD = 0x68;
inline constexpr std::uint8_t CM_MCS_WORKING_STATUS = 0x6A;
inline constexpr std::uint8_t CM_MCS_READ_IP = 0xB0;
inline constexpr std::uint8_t CM_MCS_SET_IP = 0xB8;
inline constexpr std::uint8_t CM_MCS_SET_ID = 0xBB;

namespace mcs_code {
inline constexpr std::uint8_t kMcuReset = 0x04;
// The answer to this code also delivers the unit information that SetUnitInfo stores.
inline constexpr std::uint8_t kReadEeprom = 0x19;
inline constexpr std::uint8_t kWriteEeprom = 0x1A;
inline constexpr std::uint8_t kDownload = 0x25;
inline constexpr std::uint8_t kPresetName = 0x26;
inline constexpr std::uint8_t kPassSubmit = 0x2D;
inline constexpr std::uint8_t kSetLock = 0x2F;
inline constexpr std::uint8_t kComp = 0x30;
inline constexpr std::uint8_t kLowPass = 0x31;
inline constexpr std::uint8_t kHighPass = 0x32;
inline constexpr std::uint8_t kPeq = 0x33;
inline constexpr std::uint8_t kGain = 0x34;
inline constexpr std::uint8_t kMute = 0x35;
inline constexpr std::uint8_t kPolarity = 0x36;
inline constexpr std::uint8_t kDelay = 0x38;
inline constexpr std::uint8_t kWorkMode = 0x39;
inline constexpr std::uint8_t kMatrix = 0x3A;
inline constexpr std::uint8_t kLink = 0x3B;
inline constexpr std::uint8_t kChannelName = 0x3D;
inline constexpr std::uint8_t kGate = 0x3E;
inline constexpr std::uint8_t kDspSubCtrl = 0x5B;
inline constexpr std::uint8_t kReverb = 0x60;
inline constexpr std::uint8_t kEcho = 0x62;
inline constexpr std::uint8_t kMixGate = 0x64;
inline constexpr std::uint8_t kMix = 0x65;

// The "which" byte of kMixGate.
inline constexpr std::uint8_t kWhichAutoMix = 16;
inline constexpr std::uint8_t kWhichCamera = 17;
} // namespace mcs_code

// Requests without a class of their own: a code and zero, one, two or four
// payload bytes.
class CM_MCS_CMD : public LCmd {
public:
    // The number of arguments picks the payload size. There is no form with three bytes, and the
    // class doesn't check that the size suits the code.
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code);
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1);
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1, std::uint8_t b2);
    CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1, std::uint8_t b2,
               std::uint8_t b3, std::uint8_t b4);
};

// The code is the whole command; the payload is empty.
class CM_MCS_MCU_RESET : public LCmd {
public:
    explicit CM_MCS_MCU_RESET(std::uint8_t unitId);
};

class CM_MCS_READ_EEPROM : public LCmd {
public:
    CM_MCS_READ_EEPROM(std::uint8_t unitId, std::uint16_t address, std::uint8_t length);
};

// The unit reads the length byte as the count of data bytes that follow, and
// at most 127 fit. A longer request, or data shorter than the length, gives
// an invalid record that frames to nothing.
class CM_MCS_WRITE_EEPROM : public LCmd {
public:
    // Public so that callers can divide longer data: 300 bytes need three commands of 127, 127 and
    // 46, each with its own address.
    static constexpr std::uint8_t kMaxLength = 127;
    CM_MCS_WRITE_EEPROM(std::uint8_t unitId, std::uint16_t address, std::uint8_t length,
                        std::span<const std::uint8_t> data);
};

// The arguments take the preset first; the payload carries the block first.
class CM_MCS_DOWNLOAD : public LCmd {
public:
    // Data must leave room for the two leading bytes within frame::kMaxPayload; otherwise the
    // record is invalid.
    CM_MCS_DOWNLOAD(std::uint8_t unitId, std::uint8_t presetIndex, std::uint8_t block,
                    std::span<const std::uint8_t> data);
};

// The span's fixed extent makes the compiler reject an array of another size, so the constructor
// needs no check.
class CM_MCS_PRESETNAME : public LCmd {
public:
    CM_MCS_PRESETNAME(std::uint8_t unitId, std::span<const std::uint8_t, kPresetNameSize> name);
};

// The code is exactly four bytes, enforced by the span's extent, and follows the kind byte.
class CM_MCS_PASS_SUBMIT : public LCmd {
public:
    CM_MCS_PASS_SUBMIT(std::uint8_t unitId, std::uint8_t kind, std::span<const std::uint8_t, 4> code);
};

class CM_MCS_SET_LOCK : public LCmd {
public:
    CM_MCS_SET_LOCK(std::uint8_t unitId, std::span<const std::uint8_t, 4> code);
};

class CM_MCS_COMP : public LCmd {
public:
    CM_MCS_COMP(std::uint8_t unitId, ChannelIndex ch, const CompParams& params);
};

// Frequency and filter type travel together, so changing one means sending the other again with
// its current value. The high-pass command works the same way.
class CM_MCS_LOW_PASS : public LCmd {
public:
    CM_MCS_LOW_PASS(std::uint8_t unitId, ChannelIndex ch, FreqIndex freq, CrossoverType type);
};

class CM_MCS_HIGH_PASS : public LCmd {
public:
    CM_MCS_HIGH_PASS(std::uint8_t unitId, ChannelIndex ch, FreqIndex freq, CrossoverType type);
};

// Describes one band completely, its bypass state included. Switching the bypass therefore repeats
// the band's parameters, and a channel's equaliser takes one command per band.
class CM_MCS_PEQ : public LCmd {
public:
    CM_MCS_PEQ(std::uint8_t unitId, ChannelIndex ch, std::uint8_t band, const PeqBandParams& params,
               std::uint8_t bypass);
};

class CM_MCS_GAIN : public LCmd {
public:
    CM_MCS_GAIN(std::uint8_t unitId, ChannelIndex ch, GainCode gain);
};

// Addresses a single channel, although the model keeps mutes as bit masks; sendPreset splits each
// mask into one command per channel.
class CM_MCS_MUTE : public LCmd {
public:
    CM_MCS_MUTE(std::uint8_t unitId, ChannelIndex ch, std::uint8_t on);
};

class CM_MCS_POLARITY : public LCmd {
public:
    CM_MCS_POLARITY(std::uint8_t unitId, ChannelIndex ch, std::uint8_t inverted);
};

// The delay is counted in samples, so a time has to be converted before it gets here.
class CM_MCS_DELAY : public LCmd {
public:
    CM_MCS_DELAY(std::uint8_t unitId, ChannelIndex ch, DelaySamples samples);
};

class CM_MCS_WORK_MODE : public LCmd {
public:
    CM_MCS_WORK_MODE(std::uint8_t unitId, std::uint8_t source, std::uint8_t sineIndex);
};

// Only bits 0-23 travel; the unit knows no source above the EFF bus (bit 17).
class CM_MCS_MATRIX : public LCmd {
public:
    CM_MCS_MATRIX(std::uint8_t unitId, ChannelIndex ch, RouteMask mask);
};

// The mask is sent in full, all 32 bits, unlike the route mask above.
class CM_MCS_LINK : public LCmd {
public:
    CM_MCS_LINK(std::uint8_t unitId, ChannelIndex ch, std::uint32_t mask);
};

// The name must already be in its fixed 8-byte form; text is cut and padded by the model's
// SetChannelNameText.
class CM_MCS_CHANNEL_NAME : public LCmd {
public:
    CM_MCS_CHANNEL_NAME(std::uint8_t unitId, ChannelIndex ch, std::span<const std::uint8_t, kChannelNameSize> name);
};

class CM_MCS_GATE : public LCmd {
public:
    CM_MCS_GATE(std::uint8_t unitId, ChannelIndex ch, const GateParams& params);
};

// sendPreset uses groups 0 and 1, matching the two SubCtrl entries of the image. The constructor
// doesn't check the number.
class CM_MCS_DSP_SUB_CTRL : public LCmd {
public:
    CM_MCS_DSP_SUB_CTRL(std::uint8_t unitId, std::uint8_t group, const SubCtrlParams& params);
};

class CM_MCS_RVB : public LCmd {
public:
    CM_MCS_RVB(std::uint8_t unitId, const ReverbParams& params);
};

class CM_MCS_ECHO : public LCmd {
public:
    CM_MCS_ECHO(std::uint8_t unitId, const EchoParams& params);
};

// which: 16 AutoMix, 17 camera.
class CM_MCS_MIX_GATE : public LCmd {
public:
    CM_MCS_MIX_GATE(std::uint8_t unitId, std::uint8_t which, const MixGateParams& params);
};

// Sets one crosspoint only. sendPreset therefore sends one of these per source for every output,
// and they make up a large part of the preset sequence.
class CM_MCS_MIX : public LCmd {
public:
    CM_MCS_MIX(std::uint8_t unitId, ChannelIndex output, std::uint8_t source, CrosspointGain gain);
};
