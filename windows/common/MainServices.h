#pragma once
// What the processing windows and their dialogs use of the main window, and
// nothing more: the device model, the send entry, the text table, the shared
// value conversions, the gate and compressor field setters, link groups and
// the reload flags of their windows, channel names, channel copy and the
// diagram's redraw. The main window implements it; a window is handed it
// when it is created and keeps it as its `fmMain`, so that a window is built
// and tested without the main window, against a small fake of this.

#include "device/Lcmd.h"
#include "device/Lunitcontrol.h"
#include "values/Conversions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class MainServices {
public:
    virtual ~MainServices() = default;

    // ---- the device model and its road to the unit
    // The one model, created with the main window and never replaced.
    std::unique_ptr<LUnitControl> FUnitControl;
    virtual std::uint8_t GetUnitId() const = 0;
    // True while windows are filled from the model: setters store without
    // sending, and change handlers leave the model alone.
    virtual bool IsLoading() const = 0;
    virtual void SendCommand(const LCmd& cmd, SendMode mode) = 0;
    // Asked before a dialog's setting that starts work on the unit: true,
    // and the user told why, while the link is disconnecting or lost, when
    // nothing more reaches the unit.
    virtual bool RefusedWhileLinkEnds() = 0;
    // A dialog notes as it opens whether the editor is connected, and asks
    // with it before its setting goes out: true, and the user told why,
    // while the link ends, or once the link it was opened on has ended
    // under it (its setting would reach the editor's model alone, where
    // the user meant the unit).
    virtual bool IsConnected() const = 0;
    virtual bool RefusedOnceLinkEnded(bool openedConnected) = 0;

    // ---- texts
    virtual std::string GetLangText(const std::string& key) const = 0;

    // ---- the shared conversions (pure; values/Conversions.h)
    int QToCode(double q) const { return conv::QToCode(q); }
    int PeqGainToCode(double dB) const { return conv::PeqGainToCode(dB); }
    double PeqCodeToGain(int code) const { return conv::PeqCodeToGain(code); }
    int FreqToIndex(double hz) const { return conv::FreqToIndex(hz); }
    double IndexToFreq(int index) const { return conv::IndexToFreq(index); }
    // Display text to the unit's Windows-1252 bytes.
    std::string WideToAnsi(const std::string& text) const { return conv::WideToAnsi(text); }

    // ---- one field of a compressor or gate, stored and sent; nothing
    // happens while the windows are filled from the model
    virtual void SetCompParam(int ch, int which, int value) = 0;
    virtual void SetGateParam(int ch, int which, int value) = 0;

    // ---- link groups
    virtual int GetLinkMask(int ch) const = 0;
    virtual int GetLinkGroup(int ch) const = 0;
    virtual void SetLinkMask(int ch, int mask) = 0;
    // Flag the per-channel windows of the channel's link group to reload
    // from the model when next activated (inputs 0..7, outputs 18..25).
    virtual void ReloadLinkedPeqIn(int ch) = 0;
    virtual void ReloadLinkedPeqOut(int ch) = 0;
    virtual void ReloadLinkedGate(int ch) = 0;
    virtual void ReloadLinkedFbq(int ch) = 0;
    virtual void ReloadLinkedComp(int ch) = 0;
    // Copies one channel's processing settings onto another of its kind.
    // Off-line the copy reaches the destination's link group, or, for the
    // link dialog, whose masks are about to change, the destination alone.
    enum class CopyReach { LinkGroup, DestinationOnly };
    virtual void CopyChannel(int src, int dst, bool refresh, CopyReach reach = CopyReach::LinkGroup) = 0;
    // After the link dialog changed links or copied channels: on-line the
    // unit's parameters are read back, off-line every window reloads.
    virtual void ApplyLinks() = 0;

    // ---- channel names, the Dante channels and the diagram
    // The 8 name bytes of channel 0..33 inside the model; empty for any
    // other channel.
    virtual std::span<std::uint8_t> GetChannelName(int channel) = 0;
    // An 8-byte name for channel 0..15 or 18..33; other channels are ignored.
    virtual void SetChannelName(int channel, const std::uint8_t* name) = 0;
    virtual int GetDantePresent() const = 0;
    virtual void DrawRouting() = 0;
};
