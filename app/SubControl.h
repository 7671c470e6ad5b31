#pragma once
// The unit's two group volumes: one for a selection of the analog inputs, one
// for a selection of the outputs, each with a volume 0..100, a mute and a
// select button per channel. Every change sends its group's whole record.

#include "device/ModelRecords.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

#include <array>
#include <cstdint>
#include <string>

class TfmSubCtrl : public TForm {
public:
    explicit TfmSubCtrl(TComponent* owner);

    // Keeps group 0 (inputs) or any other group (outputs); the controls show
    // it the next time the window is shown.
    void SetGroup(int group, const SubCtrlParams& params);
    const SubCtrlParams& Group(int group) const { return group == 0 ? FInSubCtrl : FOutSubCtrl; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void isInSubCtrlVolChange(TObject* Sender);
    void rzbInSubCtrlMuteClick(TObject* Sender);
    void rzbInSubCtrlSelAClick(TObject* Sender);

    TLabel *lbInSubCtrl, *lbOutSubCtrl, *lbInSubCtrlSel, *lbOutSubCtrlSel, *lbInSubCtrlVol, *lbOutSubCtrlVol;
    std::array<TRzBmpButton*, 8> rzbInSubCtrlSel{};    // rzbInSubCtrlSelA..H
    std::array<TRzBmpButton*, 16> rzbOutSubCtrlSel{};  // rzbOutSubCtrlSelA..P
    TTrackBar *isInSubCtrlVol, *isOutSubCtrlVol;
    TEdit *cvdInSubCtrlVol, *cvdOutSubCtrlVol;
    TRzBmpButton *rzbInSubCtrlMute, *rzbOutSubCtrlMute;
    TPanel *plInSubCtrl, *plOutSubCtrl;

    SubCtrlParams FInSubCtrl{};
    SubCtrlParams FOutSubCtrl{};
    std::uint8_t FBusy = 0;

private:
    SubCtrlParams& GroupOf(TObject* sender);
    void Send(int group);
};
