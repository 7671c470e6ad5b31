/*
 * Builds the payload of each command to the unit. A constructor hands the unit number and command
 * code to LCmd, then appends its arguments one after another, so the order of the Add calls is the
 * order in which the unit reads the fields and must not be rearranged. Most values go in as given,
 * which leaves ranges to the caller; a few are narrowed or reduced to 0 or 1 here. The two
 * commands that carry data of variable length check it first and mark the record invalid when it
 * doesn't fit.
 */
#include "device/McsCommands.h"

CM_MCS_CMD::CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code) : LCmd(unitId, code) {}

CM_MCS_CMD::CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1) : LCmd(unitId, code)
{
    AddByte(b1);
}

// The meaning of the bytes depends on the code. For phantom power sendPreset passes the channel
// and then the value; for the effect switch it passes the on state and then the option.
CM_MCS_CMD::CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1, std::uint8_t b2)
    : LCmd(unitId, code)
{
    AddByte(b1);
    AddByte(b2);
}

CM_MCS_CMD::CM_MCS_CMD(std::uint8_t unitId, std::uint8_t code, std::uint8_t b1, std::uint8_t b2,
                       std::uint8_t b3, std::uint8_t b4)
    : LCmd(unitId, code)
{
    AddByte(b1);
    AddByte(b2);
    AddByte(b3);
    AddByte(b4);
}

CM_MCS_MCU_RESET::CM_MCS_MCU_RESET(std::uint8_t unitId) : LCmd(unitId, mcs_code::kMcuReset) {}

CM_MCS_READ_EEPROM::CM_MCS_READ_EEPROM(std::uint8_t unitId, std::uint16_t address, std::uint8_t length)
    : LCmd(unitId, mcs_code::kReadEeprom)
{
    // Only the place and the amount are sent. The length isn't checked here, unlike in the write
    // command.
    AddWord(address);
    AddByte(length);
}

CM_MCS_WRITE_EEPROM::CM_MCS_WRITE_EEPROM(std::uint8_t unitId, std::uint16_t address, std::uint8_t length,
                                         std::span<const std::uint8_t> data)
    : LCmd(unitId, mcs_code::kWriteEeprom)
{
    // The second test is also what allows data.first(length) below, which requires at least that
    // many bytes. Returning at once keeps a partial payload from being built.
    if (length > kMaxLength || data.size() < length) {
        Invalidate();
        return;
    }
    AddWord(address);
    AddByte(length);
    // Sends exactly the announced count: with length 4 and ten bytes of data, the last six are
    // left out.
    AddBytes(data.first(length));
}

CM_MCS_DOWNLOAD::CM_MCS_DOWNLOAD(std::uint8_t unitId, std::uint8_t presetIndex, std::uint8_t block,
                                 std::span<const std::uint8_t> data)
    : LCmd(unitId, mcs_code::kDownload)
{
    // The 2 stands for the block and preset bytes that share the payload with the data.
    if (data.size() + 2 > frame::kMaxPayload) {
        Invalidate();
        return;
    }
    // Swapped against the parameters: preset 3 and block 7 go out as 7, 3, then the data.
    AddByte(block);
    AddByte(presetIndex);
    AddBytes(data);
}

CM_MCS_PRESETNAME::CM_MCS_PRESETNAME(std::uint8_t unitId, std::span<const std::uint8_t, kPresetNameSize> name)
    : LCmd(unitId, mcs_code::kPresetName)
{
    // The name has a fixed size, so no length byte goes before it.
    AddBytes(name);
}

CM_MCS_PASS_SUBMIT::CM_MCS_PASS_SUBMIT(std::uint8_t unitId, std::uint8_t kind, std::span<const std::uint8_t, 4> code)
    : LCmd(unitId, mcs_code::kPassSubmit)
{
    AddByte(kind);
    AddBytes(code);
}

CM_MCS_SET_LOCK::CM_MCS_SET_LOCK(std::uint8_t unitId, std::span<const std::uint8_t, 4> code)
    : LCmd(unitId, mcs_code::kSetLock)
{
    AddBytes(code);
}

CM_MCS_COMP::CM_MCS_COMP(std::uint8_t unitId, ChannelIndex ch, const CompParams& p)
    : LCmd(unitId, mcs_code::kComp)
{
    AddByte(ch);
    // The order is the command's own: ratio comes first here, while the gate command has a hold
    // time in third place and no ratio.
    AddWord(p.Ratio);
    AddWord(p.Attack);
    AddWord(p.Release);
    AddWord(p.Threshold);
}

CM_MCS_LOW_PASS::CM_MCS_LOW_PASS(std::uint8_t unitId, ChannelIndex ch, FreqIndex freq, CrossoverType type)
    : LCmd(unitId, mcs_code::kLowPass)
{
    AddByte(ch);
    AddWord(freq);
    // The type is cut to its low byte, whereas the frequency index keeps its full word.
    AddByte(static_cast<std::uint8_t>(type & 0xFF));
}

CM_MCS_HIGH_PASS::CM_MCS_HIGH_PASS(std::uint8_t unitId, ChannelIndex ch, FreqIndex freq, CrossoverType type)
    : LCmd(unitId, mcs_code::kHighPass)
{
    AddByte(ch);
    AddWord(freq);
    AddByte(static_cast<std::uint8_t>(type & 0xFF));
}

CM_MCS_PEQ::CM_MCS_PEQ(std::uint8_t unitId, ChannelIndex ch, std::uint8_t band, const PeqBandParams& p,
                       std::uint8_t bypass)
    : LCmd(unitId, mcs_code::kPeq)
{
    AddByte(ch);
    AddByte(band);
    AddWord(p.Gain);
    AddWord(p.Freq);
    AddByte(p.Q);
    AddByte(p.Type);
    // Bypass closes the payload and is passed unchanged, so callers reduce it to 0 or 1
    // themselves, as sendPreset does with flag.
    AddByte(bypass);
}

CM_MCS_GAIN::CM_MCS_GAIN(std::uint8_t unitId, ChannelIndex ch, GainCode gain) : LCmd(unitId, mcs_code::kGain)
{
    AddByte(ch);
    AddWord(gain);
}

CM_MCS_MUTE::CM_MCS_MUTE(std::uint8_t unitId, ChannelIndex ch, std::uint8_t on) : LCmd(unitId, mcs_code::kMute)
{
    AddByte(ch);
    // Passed as given, without the reduction to 0 or 1 that the polarity command applies.
    AddByte(on);
}

CM_MCS_POLARITY::CM_MCS_POLARITY(std::uint8_t unitId, ChannelIndex ch, std::uint8_t inverted)
    : LCmd(unitId, mcs_code::kPolarity)
{
    AddByte(ch);
    // Any nonzero argument is sent as 1, so a caller may pass a raw model value.
    AddByte(inverted != 0 ? 1 : 0);
}

CM_MCS_DELAY::CM_MCS_DELAY(std::uint8_t unitId, ChannelIndex ch, DelaySamples samples)
    : LCmd(unitId, mcs_code::kDelay)
{
    AddByte(ch);
    AddWord(samples);
}

CM_MCS_WORK_MODE::CM_MCS_WORK_MODE(std::uint8_t unitId, std::uint8_t source, std::uint8_t sineIndex)
    : LCmd(unitId, mcs_code::kWorkMode)
{
    AddByte(source);
    AddByte(sineIndex);
}

CM_MCS_MATRIX::CM_MCS_MATRIX(std::uint8_t unitId, ChannelIndex ch, RouteMask mask)
    : LCmd(unitId, mcs_code::kMatrix)
{
    AddByte(ch);
    // Lowest byte first: mask 0x00020003 goes out as 03, 00, 02.
    AddByte(static_cast<std::uint8_t>(mask & 0xFF));
    AddByte(static_cast<std::uint8_t>((mask >> 8) & 0xFF));
    AddByte(static_cast<std::uint8_t>((mask >> 16) & 0xFF));
}

CM_MCS_LINK::CM_MCS_LINK(std::uint8_t unitId, ChannelIndex ch, std::uint32_t mask) : LCmd(unitId, mcs_code::kLink)
{
    AddByte(ch);
    // Four bytes, lowest first, so mask 0x00000105 goes out as 05, 01, 00, 00. The shift takes the
    // values 0, 8, 16 and 24.
    for (int shift = 0; shift < 32; shift += 8)
        AddByte(static_cast<std::uint8_t>((mask >> shift) & 0xFF));
}

CM_MCS_CHANNEL_NAME::CM_MCS_CHANNEL_NAME(std::uint8_t unitId, ChannelIndex ch,
                                         std::span<const std::uint8_t, kChannelNameSize> name)
    : LCmd(unitId, mcs_code::kChannelName)
{
    AddByte(ch);
    // The full fixed-size field is sent, padding included, with no length or terminator added.
    AddBytes(name);
}

CM_MCS_GATE::CM_MCS_GATE(std::uint8_t unitId, ChannelIndex ch, const GateParams& p) : LCmd(unitId, mcs_code::kGate)
{
    AddByte(ch);
    AddWord(p.Attack);
    AddWord(p.Release);
    AddWord(p.Hold);
    AddWord(p.Threshold);
}

CM_MCS_DSP_SUB_CTRL::CM_MCS_DSP_SUB_CTRL(std::uint8_t unitId, std::uint8_t group, const SubCtrlParams& p)
    : LCmd(unitId, mcs_code::kDspSubCtrl)
{
    // The leading byte selects one of the two sub-control groups and is not a channel number.
    AddByte(group);
    AddByte(p.Volume);
    AddByte(p.Mute);
    AddWord(p.ChannelMask);
}

CM_MCS_RVB::CM_MCS_RVB(std::uint8_t unitId, const ReverbParams& p) : LCmd(unitId, mcs_code::kReverb)
{
    // No channel byte leads the payload, as the reverb settings belong to the unit as a whole; the
    // echo command is built the same way.
    AddWord(p.Predelay);
    AddWord(p.Reflect);
    AddWord(p.Time);
    AddWord(p.Gain);
}

CM_MCS_ECHO::CM_MCS_ECHO(std::uint8_t unitId, const EchoParams& p) : LCmd(unitId, mcs_code::kEcho)
{
    AddWord(p.Predelay);
    AddWord(p.Delay);
    AddWord(p.Repeat);
    AddWord(p.Gain);
}

CM_MCS_MIX_GATE::CM_MCS_MIX_GATE(std::uint8_t unitId, std::uint8_t which, const MixGateParams& p)
    : LCmd(unitId, mcs_code::kMixGate)
{
    // This selector tells the unit which of the two gates the same five words are meant for.
    AddByte(which);
    AddWord(p.Attack);
    AddWord(p.Release);
    AddWord(p.Threshold);
    AddWord(p.EnableMask);
    AddWord(p.On);
}

CM_MCS_MIX::CM_MCS_MIX(std::uint8_t unitId, ChannelIndex output, std::uint8_t source, CrosspointGain gain)
    : LCmd(unitId, mcs_code::kMix)
{
    // The output comes before the source; swapping them would address another crosspoint.
    AddByte(output);
    AddByte(source);
    AddWord(gain);
}
