#pragma once
// Every window is created once at start-up and reached through its global
// instance until the program ends.

#include "app/CopyDialog.h"
#include "app/FMain.h"
#include "app/InfoWindows.h"
#include "app/LockDialogs.h"
#include "app/PresetDialogs.h"
#include "app/Rs232Code.h"
#include "app/SmallWindows.h"
#include "app/SubControl.h"
#include "app/TestSignal.h"
#include "app/ConnectWindow.h"
#include "app/NetworkSetup.h"
#include "windows/dynamics/DynamicsWindows.h"
#include "windows/eq/EqWindows.h"
#include "windows/routing/RoutingWindows.h"

#include <array>

extern TfmHidData* fmHidData;
extern TfmMemo* fmMemo;
extern TfmAbout* fmAbout;
extern TfmMatrix* fmMatrix;
extern TfmInGain* fmInGain;
extern TfmOutDelay* fmOutDelay;
extern TfmRs232Code* fmRs232Code;
extern TfmRs232CodeEnglish* fmRs232CodeEnglish;
extern TfmChNameList* fmChNameList;
extern TfmChannelName* fmChannelName;
extern TfmCopy* fmCopy;
extern TfmTest* fmTest;
extern TfmExit* fmExit;
extern TfmNetwork* fmNetwork;
extern TfmNetworkSetup* fmNetworkSetup;
extern TfmProcess* fmProcess;
extern TfmInformation* fmInformation;
extern TfmLockPassWord* fmLockPassWord;
extern TfmRecallPreset* fmRecallPreset;
extern TfmStorePreset* fmStorePreset;
extern TfmStoreName* fmStoreName;
extern TfmLinkSel* fmLinkSel;
extern TfmLockSetup* fmLockSetup;
extern TfmPeqAux* fmPeqAux;
extern TfmPeqEff* fmPeqEff;
extern TfmEff* fmEff;
extern TfmAux* fmAux;
extern TfmOutGain* fmOutGain;
extern TfmDanteInGain* fmDanteInGain;
extern TfmDanteOutGain* fmDanteOutGain;
extern TfmDanteDelay* fmDanteDelay;
extern TfmCompAux* fmCompAux;
extern TfmFactory* fmFactory;
extern TfmSubCtrl* fmSubCtrl;

// The windows of one design, by channel letter: fmPeqInA..H is fmPeqIn[0..7].
extern std::array<TfmPeqIn*, 8> fmPeqIn;
extern std::array<TfmPeqOut*, 8> fmPeqOut;             // fmPeqOutA..H, outputs 18..25
extern std::array<TfmPeqOutDante*, 8> fmPeqOutDante;   // fmPeqOutI..P, outputs 26..33
extern std::array<TfmGateIn*, 8> fmGateIn;             // fmGateInA..H
extern std::array<TfmCompOut*, 16> fmCompOut;          // fmCompOutA..P, outputs 18..33

// Creates every window in the start-up order; the main window first.
void CreateAllForms(TApplication& app);
