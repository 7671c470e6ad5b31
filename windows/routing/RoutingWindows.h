#pragma once
// The routing and mixing windows, as far as the main window uses them.

#include "platform/ui/Vendor.h"
#include "windows/routing/ChannelNameDialogs.h"
#include "windows/common/ModelWindow.h"

#include <array>
#include <string>

class LUnitControl;

class TfmMatrix : public TModelWindow {
public:
    explicit TfmMatrix(TComponent* owner);
    void LoadParams(LUnitControl* model);
    // Shows or hides the Dante sources and pages by the main window's Dante flag.
    void ApplyDanteLayout();
    bool DanteShown() const { return FDanteShown; }

private:
    bool FDanteShown = true;
};

class TfmAux : public TModelWindow {
public:
    explicit TfmAux(TComponent* owner);
    void LoadParams(LUnitControl* model);
    void SetLevel(float dB);
    void SetLimit(float position);
    void SetMixLed(int input, bool lit);
    void SetCameraLed(int input, bool lit);

    TVrLevelBar* pbLevelAux;
    TVrLevelBar* pbLimitAux;
    TLabel* lbMixShowSlop;
    TLabel* lbCameraShowPosition;
    std::array<TiLedRound*, 8> iledMixIn{};
    std::array<TiLedRound*, 8> iledCameraIn{};
};

class TfmEff : public TModelWindow {
public:
    explicit TfmEff(TComponent* owner);
    void LoadParams(LUnitControl* model);
    void SetLevel(float dB);

    TVrLevelBar* pbLevelEff;
};

class TfmLinkSel : public TForm {
public:
    explicit TfmLinkSel(TComponent* owner);
    // Sets the link grid column of channel 0..7 or 18..25 from a link mask.
    void LoadLinkMask(int channel, uint16_t mask);
    uint16_t ShownMask(int channel) const;

private:
    std::array<uint16_t, 16> FMasks{};
};

// Lamps of the AutoMix window are lit by colour.
constexpr TColor kLedOn = RGBColor(60, 230, 90);
constexpr TColor kLedOff = RGBColor(30, 60, 36);
