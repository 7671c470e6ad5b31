/*
 * A load is counted only while the busy count is raised, and activation reloads from the main
 * window's model once when flagged.
 */
#include "windows/eq/EqWindows.h"

#include "app/FMain.h"

#include <string>

TChannelEqWindow::TChannelEqWindow(TComponent* owner, int channel) : TModelWindow(owner), FChannel(channel) {}

void TChannelEqWindow::LoadParams(LUnitControl* model) {
    if (!model) return;
    ++FBusy;
    CountLoad();
    --FBusy;
}

void TChannelEqWindow::FormActivate(TObject*) {
    if (FNeedReload == 1) {
        FNeedReload = 0;
        LoadParams(fmMain->FUnitControl.get());
    }
}
