// Level polling and the meters of every window.
#include "app/FMain.h"

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/McsCommands.h"
#include "windows/common/LevelMeter.h"

namespace {
constexpr int kLit = 100;
constexpr int kDark = 0;

bool bit(std::uint8_t byte, int k) { return (byte >> k) & 1u; }

// A compression bit lights the lamp only where the channel's compressor
// does compress: ratio index 0 is 1.0:1.
int lamp(bool active, const LUnitControl* model, int channel) {
    return active && model && model->GetCompressor(static_cast<ChannelIndex>(channel)).Ratio != 0 ? kLit : kDark;
}
} // namespace

void TfmMain::tmInLevelDetTimer(TObject*) {
    // A unit slower than the timer would find a new request queued at every
    // tick, the two kinds never taking each other's place, and every edit
    // behind a queue that grows for as long as the editor runs. The count
    // goes on with the requests sent, so the two kinds still alternate.
    if (LinkAwaitsAnswer(levels::kRequestCodes)) return;
    const int n = FLevelPollCount++;
    const std::uint8_t code = n % 2 != 0 ? CM_MCS_READ_IN_LEVEL : CM_MCS_READ_OUT_LEVEL;
    SendCommand(CM_MCS_CMD(FUnitId, code), SendMode::Replaceable);
}

void TfmMain::ShowInputLevels(std::uint8_t, const std::uint8_t* payload, std::size_t len) {
    // A short answer carries no complete layout; reading it would run past the frame.
    if (!payload || len < levels::kPayloadSize) return;
    const LUnitControl* model = FUnitControl.get();
    const std::uint8_t mix = payload[51], camera = payload[53], danteComp = payload[54];

    for (int k = 0; k < 8; ++k) fmAux->SetMixLed(k, !bit(mix, k));
    for (int k = 0; k < 8; ++k) fmAux->SetCameraLed(k, !bit(camera, k));
    for (int k = 0; k < 8; ++k) fmDanteInGain->SetLevel(8 + k, levels::InputDb(payload, 8 + k));
    for (int k = 0; k < 8; ++k) {
        const float dB = levels::InputDb(payload, k);
        fmInGain->SetLevel(k, dB);
        fmGateIn[k]->SetLevel(dB);
    }
    const float aux = levels::InputDb(payload, 16);
    fmAux->SetLevel(aux);
    fmCompAux->SetLevel(aux);
    for (int k = 0; k < 8; ++k) {
        const int position = lamp(bit(danteComp, k), model, 26 + k);
        fmCompOut[8 + k]->SetLimit(static_cast<float>(position));
        fmDanteOutGain->SetLimit(26 + k, static_cast<float>(position));
    }
}

void TfmMain::ShowOutputLevels(std::uint8_t, const std::uint8_t* payload, std::size_t len) {
    if (!payload || len < levels::kPayloadSize) return;
    const LUnitControl* model = FUnitControl.get();
    const std::uint8_t outComp = payload[51], flags = payload[52];

    fmAux->lbMixShowSlop->SetCaption(levels::AutoMixGainText(payload[53], model ? model->GetMixSlope() : 0));
    fmAux->lbCameraShowPosition->SetCaption(levels::CameraPositionText(payload[54]));

    const int auxLamp = lamp(bit(flags, 4), model, 16);
    fmCompAux->SetLimit(static_cast<float>(auxLamp));
    fmAux->SetLimit(static_cast<float>(auxLamp));

    for (int k = 0; k < 8; ++k) {
        const float dB = levels::OutputDb(payload, k);
        fmOutGain->SetLevel(18 + k, dB);
        fmCompOut[k]->SetLevel(dB);
        const int position = lamp(bit(outComp, k), model, 18 + k);
        fmCompOut[k]->SetLimit(static_cast<float>(position));
        fmOutGain->SetLimit(18 + k, static_cast<float>(position));
    }
    for (int k = 0; k < 8; ++k) {
        const float dB = levels::OutputDb(payload, 8 + k);
        fmDanteOutGain->SetLevel(26 + k, dB);
        fmCompOut[8 + k]->SetLevel(dB);
    }
    fmEff->SetLevel(levels::OutputDb(payload, 16));

    if (FDanteCheckPending == 1) {
        FDanteCheckPending = 0;
        FDantePresent = bit(flags, 5) ? 0 : 1;
        LayoutDante();
    }
}

void TfmMain::ResetMeters() {
    const auto clear = static_cast<float>(meter::kClearDb);
    for (int ch = 0; ch < 8; ++ch) fmInGain->SetLevel(ch, clear);
    for (int ch = 8; ch < 16; ++ch) fmDanteInGain->SetLevel(ch, clear);
    for (int ch = 18; ch < 26; ++ch) {
        fmOutGain->SetLevel(ch, clear);
        fmOutGain->SetLimit(ch, kDark);
    }
    for (int ch = 26; ch < 34; ++ch) {
        fmDanteOutGain->SetLevel(ch, clear);
        fmDanteOutGain->SetLimit(ch, kDark);
    }
    for (auto* w : fmGateIn) w->SetLevel(clear);
    for (auto* w : fmCompOut) {
        w->SetLevel(clear);
        w->SetLimit(kDark);
    }
    // The AUX and EFF meters, the AUX compressor and the AutoMix and camera
    // lamps keep their last state.
    lbInSource->Hide();
    ledInSource->Hide();
}
