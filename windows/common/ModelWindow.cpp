#include "windows/common/ModelWindow.h"

#include "windows/common/MainServices.h"

void TModelWindow::SetupForm(const std::string& caption, int clientWidth, int clientHeight, TPosition position) {
    Apply({.Caption = caption,
           .ClientWidth = clientWidth,
           .ClientHeight = clientHeight,
           .BorderStyle = bsSingle,
           .BorderIcons = biSystemMenu,
           .Position = position});
}

void TModelWindow::Refresh(LUnitControl* model) {
    if (!model || Visible() || !LoadHidden()) {
        LoadParams(model);
        return;
    }
    CountLoad();
    FFillPending = true;
}

void TModelWindow::FillNow() {
    if (!FFillPending) return;
    // The fill finishes the refresh already counted; it shows the model as
    // it is now, with whatever changed since.
    const int loads = FLoadCount;
    LoadParams(fmMain->FUnitControl.get());
    FLoadCount = loads;
    FFillPending = false;
}

void TModelWindow::DoShow() {
    FillNow();
    TForm::DoShow();
}

// Activated without a show (the keys sent to a field of the window), the
// window's controls are what its handlers read.
void TModelWindow::Activate() {
    FillNow();
    TForm::Activate();
}
