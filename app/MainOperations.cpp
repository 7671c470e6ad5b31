// One operation at a time: the read, a store, a recall, a preset file sent
// to the unit, an upload or a download runs alone; whatever the user starts
// while one runs is refused, and shown what runs instead.

#include "app/FMain.h"

#include "app/Globals.h"

namespace {
// The busy window's text of each operation, for one shown before the
// operation itself gets to it (a read that has not had its flags answer).
const char* busyText(TfmMain::Operation op) {
    switch (op) {
    case TfmMain::Operation::Read: return "SID_UPLOAD_PARAMETER";
    case TfmMain::Operation::Store: return "SID_STORE_PRESET";
    case TfmMain::Operation::Recall: return "SID_LOAD_PRESET";
    case TfmMain::Operation::Upload: return "SID_UPLOAD_PRESET";
    case TfmMain::Operation::Download: return "SID_DOWNLOAD_PRESET";
    case TfmMain::Operation::PresetFile:
    case TfmMain::Operation::None: break;
    }
    return nullptr;
}
} // namespace

bool TfmMain::StartOperation(Operation op) {
    if (FOperation != Operation::None) {
        ShowBusy();
        return false;
    }
    FOperation = op;
    return true;
}

void TfmMain::FinishOperation(Operation op) {
    if (FOperation == op) FOperation = Operation::None;
}

bool TfmMain::RefusedWhileBusy() {
    if (!OperationRuns()) return false;
    ShowBusy();
    return true;
}

bool TfmMain::QuitRefused() {
    if (!OperationRuns() || FOperation == Operation::Read) return false;
    ShowBusy();
    return true;
}

void TfmMain::ShowBusy() {
    // The download's busy window stands beside the disabled main window:
    // it comes to the front as it is. Any other comes up modally, or to
    // the front when it is up.
    if (FOperation == Operation::Download) {
        fmProcess->Show();
        return;
    }
    if (!fmProcess->Visible())
        if (const char* key = busyText(FOperation)) fmProcess->StatusBar->SetSimpleText(GetLangText(key));
    fmProcess->ShowModalOrRaise();
}
