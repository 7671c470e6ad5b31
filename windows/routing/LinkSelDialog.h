#pragma once
// The link selection dialog: two lower-triangular grids of lamp buttons, one
// for the analog inputs and one for the analog outputs, in which each row
// names the group its channel belongs to. "Set" copies the leaders' settings
// onto the channels that newly join them, stores the changed link masks and
// has the main window bring model and windows up to date.

#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"
#include "windows/routing/LinkGrid.h"

#include <array>
#include <cstdint>

class MainServices;

class TfmLinkSel : public TForm {
public:
    TfmLinkSel(TComponent* owner, MainServices& main);

    // Sets the column of channel 0..7 (inputs) or 18..25 (outputs) from its
    // link mask; other channels are ignored.
    void LoadLinkMask(int channel, std::uint16_t mask);

    void FormShow(TObject* Sender);
    void bnSetClick(TObject* Sender);
    void bnExitClick(TObject* Sender);

    // One grid and the buttons it is shown on: [row][column], column <= row.
    struct Grid {
        LinkGrid logic;
        std::array<std::array<TVrPowerButton*, LinkGrid::kChannels>, LinkGrid::kChannels> buttons{};
        int firstChannel = 0;
    };
    enum { kInputs = 0, kOutputs = 1 };
    const Grid& GridOf(int kind) const { return FGrids[kind]; }

    TRzGroupBox *rzgLinkSelIn, *rzgLinkSelOut;
    TRzBmpButton *bnSet, *bnExit;
    int FModified = 0;

    // Opened while the editor was connected.
    bool OpenedConnected() const { return FOpenedConnected; }

private:
    MainServices* fmMain;
    // Opened while the editor was connected: a Set once that link has gone
    // is refused, not applied to the model alone.
    bool FOpenedConnected = false;
    // The row handler every row of a grid shares; the column is the
    // button's Tag.
    void rowClick(int kind, int row, TObject* Sender);
    void mirror(int kind);

    std::array<Grid, 2> FGrids;
};
