/*
 * Sets up the routing windows' forms and passes incoming meter, lamp and mask values to them.
 * LoadParams counts a load only when there is a model. The input LEDs depend on the model as well
 * as on the caller: inAuxBus checks the routing at each call. Link masks are kept in one array,
 * with linkColumn mapping channels to its places.
 */
#include "windows/routing/RoutingWindows.h"

#include "app/FMain.h"
#include "device/Lunitcontrol.h"
#include "windows/common/LevelMeter.h"
#include "windows/common/StripLook.h"

// ---- TfmMatrix

TfmMatrix::TfmMatrix(TComponent* owner) : TModelWindow(owner) { SetupForm("Matrix", 1000, 445); }

void TfmMatrix::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
}

// Takes a snapshot of the main window's flag, so it has to be called again whenever that flag
// changes.
void TfmMatrix::ApplyDanteLayout() { FDanteShown = fmMain->GetDantePresent() != 0; }

// ---- TfmAux

TfmAux::TfmAux(TComponent* owner) : TModelWindow(owner) {
    SetupForm("AutoMix", 640, 420);
    pbLevelAux = Add<TVrLevelBar>("pbLevelAux", {560, 75, 8, 181}, striplook::LevelMeter(61, 31));
    // Ends at 60 + 15 = 75, exactly where the level bar begins, so the lamp sits on top of it.
    pbLimitAux = Add<TVrLevelBar>("pbLimitAux", {560, 60, 8, 15}, striplook::LimitLamp());
    lbMixShowSlop = Add<TLabel>("lbMixShowSlop", {40, 340}, {.Caption = ""});
    lbCameraShowPosition = Add<TLabel>("lbCameraShowPosition", {40, 370}, {.Visible = false, .Caption = ""});
    // The two LED rows share their columns, 50 pixels apart; the camera row starts hidden.
    for (int k = 0; k < 8; ++k) {
        iledMixIn[k] = Add<TiLedRound>("iledMixIn" + Letter(k), {40 + k * 50, 300, 12, 12},
                                       {.ActiveColor = kLedOn, .InactiveColor = kLedOff});
        iledCameraIn[k] = Add<TiLedRound>("iledCameraIn" + Letter(k), {40 + k * 50, 320, 12, 12},
                                          {.Visible = false, .ActiveColor = kLedOn, .InactiveColor = kLedOff});
    }
}

void TfmAux::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
}

void TfmAux::SetLevel(float dB) {
    if (pbLevelAux) pbLevelAux->SetPosition(meter::Position(dB));
}

void TfmAux::SetLimit(float position) { pbLimitAux->SetPosition(meter::LampPosition(position)); }

namespace {
bool inAuxBus(int input) {
    auto* model = fmMain->FUnitControl.get();
    // The model is tested before its mask is read, so no model means not routed. For a channel 16
    // mask of 0b101, inputs 0 and 2 pass and input 1 does not.
    return model && input >= 0 && input < 8 && (model->GetMatrix(16) >> input) & 1u;
}
} // namespace

void TfmAux::SetMixLed(int input, bool lit) {
    if (input < 0 || input >= 8 || !iledMixIn[input]) return;
    // Routing is looked up at this moment only: after a routing change the LED keeps its state
    // until the next call.
    iledMixIn[input]->SetActive(lit && inAuxBus(input));
}

void TfmAux::SetCameraLed(int input, bool lit) {
    if (input < 0 || input >= 8 || !iledCameraIn[input]) return;
    iledCameraIn[input]->SetActive(lit && inAuxBus(input));
}

// ---- TfmEff

TfmEff::TfmEff(TComponent* owner) : TModelWindow(owner) {
    SetupForm("Echo & Reverb : Effect", 640, 420);
    pbLevelEff = Add<TVrLevelBar>("pbLevelEff", {560, 60, 8, 195}, striplook::LevelMeter(61, 31));
}

void TfmEff::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
}

void TfmEff::SetLevel(float dB) {
    if (pbLevelEff) pbLevelEff->SetPosition(meter::Position(dB));
}

// ---- TfmLinkSel

TfmLinkSel::TfmLinkSel(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Link Selection", .ClientWidth = 648, .ClientHeight = 412, .BorderStyle = bsDialog,
           .Position = poScreenCenter});
}

namespace {
// Packs both channel ranges into columns 0..15: inputs keep their number and outputs follow, so
// channel 20 becomes 10. Any other channel gives -1, which callers must test before indexing.
int linkColumn(int channel) {
    if (channel >= 0 && channel < 8) return channel;
    if (channel >= 18 && channel < 26) return channel - 10;
    return -1;
}
} // namespace

void TfmLinkSel::LoadLinkMask(int channel, uint16_t mask) {
    int col = linkColumn(channel);
    if (col >= 0) FMasks[col] = mask;
}

uint16_t TfmLinkSel::ShownMask(int channel) const {
    int col = linkColumn(channel);
    // An unlinkable channel gives 0, the same as a stored empty mask.
    return col >= 0 ? FMasks[col] : 0;
}
