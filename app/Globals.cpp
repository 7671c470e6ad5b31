/*
 * Holds the program's window pointers and fills them in one pass at start-up. The pointers start
 * out null, and CreateAllForms passes each one by reference to a small helper that creates the
 * window, stores it in the global and gives it its name. The main window has to come first,
 * because many of the others take *fmMain as a constructor argument. Windows that share a design
 * sit in arrays indexed by letter, and the helpers turn that index into both the name and the
 * channel number.
 */
#include "app/Globals.h"

TfmMain* fmMain = nullptr;
TfmHidData* fmHidData = nullptr;
TfmMemo* fmMemo = nullptr;
TfmAbout* fmAbout = nullptr;
TfmMatrix* fmMatrix = nullptr;
TfmInGain* fmInGain = nullptr;
TfmOutDelay* fmOutDelay = nullptr;
TfmRs232Code* fmRs232Code = nullptr;
TfmRs232CodeEnglish* fmRs232CodeEnglish = nullptr;
TfmChNameList* fmChNameList = nullptr;
TfmChannelName* fmChannelName = nullptr;
TfmCopy* fmCopy = nullptr;
TfmTest* fmTest = nullptr;
TfmExit* fmExit = nullptr;
TfmNetwork* fmNetwork = nullptr;
TfmNetworkSetup* fmNetworkSetup = nullptr;
TfmProcess* fmProcess = nullptr;
TfmInformation* fmInformation = nullptr;
TfmLockPassWord* fmLockPassWord = nullptr;
TfmRecallPreset* fmRecallPreset = nullptr;
TfmStorePreset* fmStorePreset = nullptr;
TfmStoreName* fmStoreName = nullptr;
TfmLinkSel* fmLinkSel = nullptr;
TfmLockSetup* fmLockSetup = nullptr;
TfmPeqAux* fmPeqAux = nullptr;
TfmPeqEff* fmPeqEff = nullptr;
TfmEff* fmEff = nullptr;
TfmAux* fmAux = nullptr;
TfmOutGain* fmOutGain = nullptr;
TfmDanteInGain* fmDanteInGain = nullptr;
TfmDanteOutGain* fmDanteOutGain = nullptr;
TfmDanteDelay* fmDanteDelay = nullptr;
TfmCompAux* fmCompAux = nullptr;
TfmFactory* fmFactory = nullptr;
TfmSubCtrl* fmSubCtrl = nullptr;
std::array<TfmPeqIn*, 8> fmPeqIn{};
std::array<TfmPeqOut*, 8> fmPeqOut{};
std::array<TfmPeqOutDante*, 8> fmPeqOutDante{};
std::array<TfmGateIn*, 8> fmGateIn{};
std::array<TfmCompOut*, 16> fmCompOut{};

namespace {
// The pointer is taken by reference so that CreateForm fills the global itself. T follows from the
// type of that pointer, and the remaining arguments are forwarded unchanged to the window's
// creation.
template <class T, class... A>
void create(TApplication& app, const std::string& name, T*& ref, A&&... args) {
    app.CreateForm(ref, std::forward<A>(args)...);
    // The name is set through the pointer just filled, so a window has no name from here while its
    // constructor runs.
    ref->SetName(name);
}
std::string lettered(const char* family, int k) { return family + std::string(1, static_cast<char>('A' + k)); }

// Letters A..P of the windows of one design.
constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, F = 5, G = 6, H = 7, I = 8, J = 9, K = 10, L = 11, M = 12, N = 13,
              O = 14, P = 15;

// One letter index 0..15 covers two window types. k = 3 gives fmPeqOutD in fmPeqOut[3] for channel
// 21; k = 9 gives fmPeqOutJ in fmPeqOutDante[1] for channel 27.
void peqOut(TApplication& app, int k) {
    if (k < I) create(app, lettered("fmPeqOut", k), fmPeqOut[k], *fmMain, 18 + k);
    else create(app, lettered("fmPeqOut", k), fmPeqOutDante[k - I], *fmMain, 18 + k);
}
void compOut(TApplication& app, int k) { create(app, lettered("fmCompOut", k), fmCompOut[k], *fmMain, 18 + k); }
// The equaliser window whose reset a channel names; none for a channel
// without a five-band equaliser.
TPeqWindow* EqWindowOf(int ch) {
    // Channels 8..15 and 26..33 fall through to null, so a caller has to test the result. The
    // arrays are read at each call, so a window created after this function was handed out is
    // still found.
    if (ch >= 0 && ch < 8) return fmPeqIn[ch];
    if (ch == 16) return fmPeqAux;
    if (ch == 17) return fmPeqEff;
    if (ch >= 18 && ch < 26) return fmPeqOut[ch - 18];
    return nullptr;
}
} // namespace

void CreateAllForms(TApplication& app) {
    create(app, "fmMain", fmMain);
    create(app, "fmHidData", fmHidData);
    create(app, "fmMemo", fmMemo);
    create(app, "fmAbout", fmAbout);
    create(app, "fmMatrix", fmMatrix, *fmMain);
    create(app, "fmInGain", fmInGain, *fmMain, gainwindow::kInputs);
    create(app, "fmOutDelay", fmOutDelay, *fmMain, delaywindow::kOutputs);
    create(app, "fmRs232Code", fmRs232Code);
    create(app, "fmRs232CodeEnglish", fmRs232CodeEnglish);
    create(app, "fmChNameList", fmChNameList, *fmMain);
    create(app, "fmChannelName", fmChannelName, *fmMain);
    create(app, "fmCopy", fmCopy);
    create(app, "fmTest", fmTest);
    create(app, "fmExit", fmExit);
    create(app, "fmNetwork", fmNetwork);
    create(app, "fmNetworkSetup", fmNetworkSetup);
    create(app, "fmProcess", fmProcess);
    create(app, "fmInformation", fmInformation);
    create(app, "fmLockPassWord", fmLockPassWord);
    create(app, "fmRecallPreset", fmRecallPreset);
    create(app, "fmStorePreset", fmStorePreset);
    create(app, "fmStoreName", fmStoreName);
    create(app, "fmLinkSel", fmLinkSel, *fmMain);
    create(app, "fmLockSetup", fmLockSetup);

    // From here the letters come out of order, but by the end each slot of the window arrays has
    // been filled exactly once. When a line is moved or changed, check that no letter is dropped
    // or created twice.
    compOut(app, B);
    create(app, "fmPeqAux", fmPeqAux, *fmMain, 16);
    for (int k : {B, C, D, E, F, G}) peqOut(app, k);
    create(app, "fmEff", fmEff, *fmMain);
    peqOut(app, A);
    // Only the address of the lookup is passed. Several equaliser windows, such as fmPeqEff and
    // fmPeqInA, are created further down, so calling it at this point would still give null for
    // them.
    create(app, "fmPeqRst", fmPeqRst, *fmMain, &EqWindowOf);
    create(app, "fmOutGain", fmOutGain, *fmMain, gainwindow::kOutputs);
    create(app, "fmCompAux", fmCompAux, *fmMain, 16);
    for (int k = A; k <= G; ++k) create(app, lettered("fmGateIn", k), fmGateIn[k], *fmMain, k);
    create(app, "fmDanteDelay", fmDanteDelay, *fmMain, delaywindow::kDanteOutputs);
    create(app, "fmGateInH", fmGateIn[H], *fmMain, H);
    for (int k : {H, P, J, I}) peqOut(app, k);
    compOut(app, A);
    create(app, "fmPeqEff", fmPeqEff, *fmMain, 17);
    peqOut(app, K);
    create(app, "fmAux", fmAux, *fmMain);
    create(app, "fmFactory", fmFactory);
    create(app, "fmSubCtrl", fmSubCtrl);
    create(app, "fmPeqInA", fmPeqIn[A], *fmMain, A);

    for (int k = C; k <= K; ++k) compOut(app, k);
    for (int k = B; k <= H; ++k) create(app, lettered("fmPeqIn", k), fmPeqIn[k], *fmMain, k);
    create(app, "fmDanteInGain", fmDanteInGain, *fmMain, gainwindow::kDanteInputs);
    create(app, "fmDanteOutGain", fmDanteOutGain, *fmMain, gainwindow::kDanteOutputs);
    compOut(app, P);
    compOut(app, L);
    peqOut(app, L);
    compOut(app, M);
    compOut(app, N);
    compOut(app, O);
    for (int k : {M, N, O}) peqOut(app, k);
}
