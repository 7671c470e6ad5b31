#pragma once
// The two channel-name dialogs: the list of every input and output name, and
// the rename dialog the diagram's name labels open. Names are the unit's
// Windows-1252 bytes, eight per channel, NUL-padded.

#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

#include <array>
#include <cstdint>
#include <string>

class MainServices;

class TfmChNameList : public TForm {
public:
    TfmChNameList(TComponent* owner, MainServices& main);

    // Lays the list out with or without the Dante rows, by the main
    // window's Dante flag.
    void ApplyDanteLayout();

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // One row of either group: the analog and Dante inputs 0..15, then the
    // analog and Dante outputs 18..33.
    struct Row {
        TLabel* label = nullptr;
        TEdit* edit = nullptr;
        int channel = 0;
        // The text the field took when the list was shown; a field still
        // holding it was not touched.
        std::string shown;
    };
    static constexpr int kRows = 32;

    TImage* imChNameList;
    TGroupBox *gbInChNameList, *gbOutChNameList;
    TRzBmpButton *btnOK, *btnCancel;
    TEdit* edMatrixChNameEff;
    std::array<Row, kRows> FRows;

private:
    MainServices* fmMain;
};

class TfmChannelName : public TForm {
public:
    TfmChannelName(TComponent* owner, MainServices& main);

    void SetChannel(int channel);
    // Puts a channel name, given as the unit's bytes, into the name field.
    void SetNameText(const std::string& ansi);

    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void edNameKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void btnOKClick(TObject* Sender);
    void bnCancelClick(TObject* Sender);

    TImage* imBase;
    TLabel *lbChannelName, *lbChannel;
    TEdit* edName;
    TRzBmpButton *btnOK, *bnCancel;
    int FChannel = 0;
    // The name as the dialog showed it; typing changes it.
    std::string FShownName;

private:
    MainServices* fmMain;
};
