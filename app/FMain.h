#pragma once
// The main window: owner of the device model, the text table and the unit
// ID; the first window created and the last to go.

#include "device/DeviceHost.h"
#include "device/Lunitcontrol.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Vendor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace product {
inline constexpr const char* kTitle = "Tiro47 DSP Processor Editor";
inline constexpr const char* kVersion = "V1.03";
inline constexpr const char* kDefaultUnitAddress = "192.168.1.101";
inline constexpr const char* kApplicationTitle = "Tiro47 DSP PROCESSOR Editor V1.03";
inline constexpr int kTcpPort = 9761;
} // namespace product

class TfmMain : public TForm, public LDeviceHost {
public:
    explicit TfmMain(TComponent* owner);
    ~TfmMain() override;

    // ---- what the model needs of its owner
    std::uint8_t GetUnitId() const override { return FUnitId; }
    bool IsLoading() const override { return FLoading != 0; }
    void SendCommand(const LCmd& cmd, SendMode mode) override;
    void SetPresetRow(PresetList list, int row, const std::string& name) override;

    // ---- unit ID, texts, refresh
    void SetUnitId(int id);
    std::string GetLangText(const std::string& key) const;
    void ApplyMenuTexts();
    void SetLoading(int loading) { FLoading = static_cast<std::uint8_t>(loading); }
    void RefreshAllFromModel(LUnitControl* model);
    int GetDantePresent() const { return FDantePresent; }
    void FactoryDefault();
    void SetLinkTimeout(unsigned ms);
    // Shows the message window with a text of the table.
    void ShowInformation(const std::string& key);

    // Sends through the open link; set by the link owner (a later step of the
    // editor) and empty while no link is open.
    std::function<void(const std::vector<std::uint8_t>& frame, SendMode mode)> FLinkWrite;
    std::function<void(unsigned ms)> FLinkTimeout;

    // ---- handlers
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void tmMatrixDrawTimer(TObject* Sender);
    void tmStartConnectTimer(TObject* Sender);
    void asScreenClose(TObject* Sender);
    void rzbMenuLinkClick(TObject* Sender);
    void ExitClick(TObject* Sender);

    // ---- state
    std::string FLanguage;
    std::unique_ptr<LUnitControl> FUnitControl;
    int FDantePresent = 0;
    std::uint32_t FUnitIp = 0;
    std::string FUnitAddress;
    int FUnitPort = 0;
    std::uint8_t FUnitId = 0;
    std::uint8_t FExitConfirmed = 0;
    std::uint8_t FLoading = 0;
    std::uint8_t FLinkUp = 0;
    std::uint8_t FConnected = 0;
    int FCurrentPreset = 0;
    int FRoutingDraws = 0;

    // ---- controls
    TMainMenu* MainMenu;
    TMenuItem *File, *Open, *Save, *N1, *Upload, *Download, *N2, *FactoryDefaultItem, *N3, *Exit;
    TMenuItem *Link, *Copy, *Lock, *WorkingStatus, *Memorize, *Forget, *U01, *SettingID, *NetworkSetup;
    TMenuItem *TestTone, *ChNameList, *SubCtrl, *LanguageSel, *ChineseSimplified, *ChineseTraditional, *English;
    TMenuItem *Help, *Rs232Code, *MemoShow, *HidData, *LockSetup, *BlockDiagram, *Connect, *Connected, *ConnectHelp;
    TMenuItem* About;
    TImage *imLeftUp, *imRightUp, *imLeftDown, *imRightDown;
    TLabel *lbPstNum, *lbPstName, *lbShowIdNumber, *lbLinkPort, *lbStatus;
    TButton *bStore, *bRecall;
    TRzBmpButton* rzbMenuLink;
    TPaintBox* pbMatrix;
    TMemo *moEnglish, *moSimplified;
    TTimer *tmMatrixDraw, *tmStartConnect;
    TAdvSmoothSplashScreen* asScreen;

    // ==== signal-flow diagram, level meters, main menu and status line
    // (app/MainDiagram.cpp, app/MainMeters.cpp, app/MainMenu.cpp)
    void BuildDiagram();
    void BuildMenu();

    // -- diagram
    void DrawRouting();
    void pbMatrixPaint(TObject* Sender, TCanvas& Canvas);
    void ShowChannelNames();
    // An 8-byte name for channel 0..15 or 18..33; other channels are ignored.
    void SetChannelName(int channel, const std::uint8_t* name);
    void ShowTestSignal();
    void LayoutDante();
    void FormResize(TObject* Sender);
    void lbMatrixGainInClick(TObject* Sender);
    void lbMatrixGateInClick(TObject* Sender);
    void lbMatrixPeqClick(TObject* Sender);
    void lbMatrixAuxClick(TObject* Sender);
    void lbMatrixCompAuxClick(TObject* Sender);
    void lbMatrixEffClick(TObject* Sender);
    void lbMatrixDanteInClick(TObject* Sender);
    void lbMatrixOutGainClick(TObject* Sender);
    void lbMatrixDanteOutGainClick(TObject* Sender);
    void lbMatrixCompClick(TObject* Sender);
    void lbMatrixOutDelayClick(TObject* Sender);
    void lbMatrixDanteDelayClick(TObject* Sender);
    void lbMatrixClick(TObject* Sender);
    void lbMatrixChNameClick(TObject* Sender);
    int FDiagramStretch = 0;
    int FDiagramWiden = 0;
    TRzGroupBox* rzgFftMatrix;
    TShape* spMatrix;
    TLabel *lbMatrix, *lbInSource, *lbBottomName;
    TShape* ledInSource;

    // -- level polling and meters
    void tmInLevelDetTimer(TObject* Sender);
    // Level answers 0x42 and 0x43, from the answer dispatcher.
    void ShowInputLevels(std::uint8_t unitId, const std::uint8_t* payload, std::size_t len);
    void ShowOutputLevels(std::uint8_t unitId, const std::uint8_t* payload, std::size_t len);
    void ShowInputLevels(const std::uint8_t* payload, std::size_t len) { ShowInputLevels(FUnitId, payload, len); }
    void ShowOutputLevels(const std::uint8_t* payload, std::size_t len) { ShowOutputLevels(FUnitId, payload, len); }
    void ResetMeters();
    TTimer* tmInLevelDet;
    int FLevelPollCount = 0;
    std::uint8_t FDanteCheckPending = 0;

    // -- main menu and top bar
    void OpenClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void UploadClick(TObject* Sender);
    void DownloadClick(TObject* Sender);
    void FactoryDefaultClick(TObject* Sender);
    void LinkClick(TObject* Sender);
    void CopyClick(TObject* Sender);
    void LockClick(TObject* Sender);
    void MemorizeClick(TObject* Sender);
    void NetworkSetupClick(TObject* Sender);
    void TestToneClick(TObject* Sender);
    void ChNameListClick(TObject* Sender);
    void SubCtrlClick(TObject* Sender);
    void AboutClick(TObject* Sender);
    void Rs232CodeClick(TObject* Sender);
    void bStoreClick(TObject* Sender);
    void bRecallClick(TObject* Sender);
    // ==== end of diagram, meters and menu
};

extern TfmMain* fmMain;
