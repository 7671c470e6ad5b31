// The equaliser window's form, its member table, creation, loading and
// activation.

#include "windows/eq/PeqWindow.h"

#include "windows/common/MainServices.h"
#include "windows/common/ResponsePlot.h"

namespace {

const TFont kLabelFont{.Name = "Tahoma", .Height = -13, .Color = clWhite};
const TFont kBoldView{.Name = "Tahoma", .Height = -11, .Color = clYellow, .Style = fsBold};

// Where the crossover groups stand. The inputs' high-pass stands right of
// the outputs' to fill the row alone; the inputs keep a low-pass group too,
// hidden below the client area with all 21 slopes.
const XoverSideLayout kInputHighPass{
    .Caption = {388, 400, 84, 16}, .FreqLabel = {347, 422}, .Edit = {345, 442, 42, 21}, .UpDown = {388, 443, 16, 21},
    .HzLabel = {410, 445}, .TypeLabel = {466, 422}, .Combo = {444, 442, 76, 22}, .UpDownTabStop = false};
const XoverSideLayout kInputLowPass{
    .Caption = {534, 571, 82, 16}, .FreqLabel = {493, 591}, .Edit = {493, 611, 42, 21}, .UpDown = {534, 612, 16, 21},
    .HzLabel = {556, 613}, .TypeLabel = {612, 591}, .Combo = {592, 611, 76, 22}, .Visible = false,
    .SlopeCount = 21};

} // namespace

PeqMember PeqMemberOf(int channel) {
    if (channel == 16 || channel == 17)
        return {.Channel = channel, .Caption = channel == 16 ? "Parametric EQ : Aux" : "Parametric EQ : Effect",
                .KindBase = channel, .ReloadLinked = nullptr, .LowPassShown = false, .PeqBandTop = 61,
                .Crossover = false, .EqBypassFlag = true};
    if (channel >= 18)
        return {channel, "Parametric EQ & Crossover: Out" + std::to_string(channel - 17), 18,
                &MainServices::ReloadLinkedPeqOut, true, kOutputHighPassLayout, kOutputLowPassLayout, 63};
    return {channel, "Parametric EQ & Crossover: In" + std::to_string(channel + 1), 0, &MainServices::ReloadLinkedPeqIn,
            false, kInputHighPass, kInputLowPass, 61};
}

TPeqWindow::TPeqWindow(TComponent* owner, MainServices& main, int channel)
    : TModelWindow(owner, main), FMember(PeqMemberOf(channel)), FChannel(channel) {
    Apply({.Caption = FMember.Caption, .ClientWidth = 750, .ClientHeight = 480, .BorderStyle = bsSingle,
           .BorderIcons = biSystemMenu, .Position = poMainFormCenter, .Font = TFont{.Name = "Tahoma", .Height = -11},
           .OnCreate = Method(this, &TPeqWindow::FormCreate), .OnActivate = Method(this, &TPeqWindow::FormActivate)});
    BuildForm();
}

TPeqWindow::~TPeqWindow() = default;

void TPeqWindow::BuildForm() {
    imPeqBackground = Add<TImage>("imPeqBackground", {0, 0, 750, 480}, {.Picture = ":/art/peq_background.jpg"});
    imPeqBackground->AlignClient();

    lbPeqFrequency = Add<TLabel>("lbPeqFrequency", {48, 107}, {.Font = kLabelFont, .Caption = "Frequency"});
    lbPeqGain = Add<TLabel>("lbPeqGain", {59, 163}, {.Font = kLabelFont, .Caption = "Gain"});
    lbPeqQ = Add<TLabel>("lbPeqQ", {60, 219}, {.Font = kLabelFont, .Caption = " Q "});
    lbPeqType = Add<TLabel>("lbPeqType", {60, 275}, {.Font = kLabelFont, .Caption = "Type"});
    lbPeqBand = Add<TLabel>("lbPeqBand", {29, FMember.PeqBandTop}, {.Font = kLabelFont, .Caption = "PEQ Band"});
    lbPeqFrequencyHz = Add<TLabel>("lbPeqFrequencyHz", {112, 130}, {.Font = kLabelFont, .Caption = "Hz"});
    lbPeqGaindB = Add<TLabel>("lbPeqGaindB", {112, 186}, {.Font = kLabelFont, .Caption = "dB"});

    // The keyboard sink of the plot: under the plot group, never seen.
    edFocus = Add<TCurvyEdit>("edFocus", {341, 220, 58, 24},
                              {.Text = "19.7Hz", .Alignment = taCenter, .ReadOnly = true,
                               .OnKeyDown = Method(this, &TPeqWindow::edFocusKeyDown)});

    peqPeq = Add<TMyPEQAllpass>("peqPeq", {180, 115, 420, 173},
                                {.Visible = false, .UpdownVisable = false, .ChannelNumber = 5,
                                 .LabelColor = clBlack, .EditBackColor = clWhite, .BypassBackColor = clSilver});
    for (int b = 0; b < 5; ++b)
        rzbEq[b] = peqPeq->Add<TRzBmpButton>("rzbEq" + std::to_string(b + 1), {0, 0, 24, 18},
                                            {.Tag = b, .Caption = std::to_string(b + 1), .GroupIndex = 1,
                                             .OnClick = Method(this, &TPeqWindow::rzbEq1Click)});

    rzgFft = Add<TRzGroupBox>("rzgFft", {155, 59, 575, 335}, {.Color = clBlack});
    LMyFFTDrawPhase::Props plot = responseplot::Props(this);
    plot.PlotTitleFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clLime};
    plot.AxisTitleFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clLime};
    plot.AxisLabelFont = TFont{.Name = "Tahoma", .Height = -11, .Color = RGBColor(180, 180, 180)};
    plot.MouseCoordFont = TFont{.Name = "Tahoma", .Height = -11, .Color = clLime};
    fftDraw = responseplot::Add(rzgFft, {0, 16, 570, 315}, plot);
    rbShowGain = rzgFft->Add<TRadioButton>("rbShowGain", {44, 6, 42, 17},
                                           {.Color = clBlack, .Font = kBoldView, .Caption = "Mag", .Checked = true,
                                            .OnClick = Method(this, &TPeqWindow::rbShowGainClick)});
    vrbEqShowAll = rzgFft->Add<TVrPowerButton>(
        "vrbEqShowAll", {400, 6, 118, 16},
        {.Color = clBlack, .Font = TFont{.Name = "Tahoma", .Height = -11, .Color = clActiveBorder},
         .Caption = "Show PEQ Parameter", .Palette = {clOlive, clYellow},
         .OnClick = Method(this, &TPeqWindow::vrbEqShowAllClick)});
    TFont silver = kBoldView;
    silver.Color = clSilver;
    rbShowPhase = rzgFft->Add<TRadioButton>("rbShowPhase", {148, 6, 52, 17},
                                            {.Color = clBlack, .Font = silver, .Caption = "Phase",
                                             .OnClick = Method(this, &TPeqWindow::rbShowPhaseClick)});

    const TFont wholeEqFont{.Name = "Arial", .Height = -11, .Color = clWhite};
    vrbEqBypass = Add<TVrDemoButton>("vrbEqBypass", {592, 15, 65, 20},
                                     {.Color = clBlack, .Font = wholeEqFont, .Caption = "EQ Bypass",
                                      .OnClick = Method(this, &TPeqWindow::vrbEqBypassClick)});
    vrbEqReset = Add<TVrDemoButton>("vrbEqReset", {665, 15, 65, 20},
                                    {.Color = clBlack, .Font = wholeEqFont, .Caption = "EQ Reset",
                                     .OnClick = Method(this, &TPeqWindow::vrbEqResetClick)});
    edPeqFrequency = Add<TEdit>("edPeqFrequency", {48, 129, 42, 21}, {.Tag = 1, .Text = "20.16K", .Alignment = taCenter});
    edPeqGain = Add<TEdit>("edPeqGain", {48, 185, 42, 21}, {.Tag = 1, .Text = "+0.0", .Alignment = taCenter});
    edPeqQ = Add<TEdit>("edPeqQ", {48, 241, 42, 21}, {.Tag = 1, .Text = "0.4", .Alignment = taCenter});
    rzbBypass = Add<TRzBmpButton>("rzbBypass", {49, 338, 51, 23},
                                  {.Font = TFont{.Name = "Tahoma", .Height = -11, .Color = clWhite},
                                   .Caption = "Bypass", .PictureUp = ":/art/peq_bypass_up.png",
                                   .PictureDown = ":/art/peq_bypass_down.png", .GroupIndex = 3, .AllowAllUp = true,
                                   .OnClick = Method(this, &TPeqWindow::rzbBypassClick)});
    cbPeqBand = Add<TRzComboBox>("cbPeqBand", {90, 60, 45, 22},
                                 {.Items = {" 1", " 2", " 3", " 4", " 5"}, .ItemIndex = 0,
                                  .OnChange = Method(this, &TPeqWindow::cbPeqBandChange),
                                  .OnMouseWheel = Method(this, &TPeqWindow::cbPeqBandMouseWheel)});
    udPeqFrequency = Add<TUpDown>("udPeqFrequency", {91, 130, 16, 21},
                                  {.Min = -1000, .Max = 1000, .Position = 100,
                                   .OnChangingEx = Method(this, &TPeqWindow::udPeqFrequencyChangingEx)});
    udPeqGain = Add<TUpDown>("udPeqGain", {91, 186, 16, 21},
                             {.Min = -1000, .Max = 1000, .Position = 0,
                              .OnChangingEx = Method(this, &TPeqWindow::udPeqGainChangingEx)});
    udPeqQ = Add<TUpDown>("udPeqQ", {91, 242, 16, 21},
                          {.Min = -1000, .Max = 1000, .Position = 50,
                           .OnChangingEx = Method(this, &TPeqWindow::udPeqQChangingEx)});

    BindBandFields();

    if (FMember.Crossover) {
        FXover.AddSide(this, XoverSide::HighPass, FMember.HighPass, kLabelFont);
        FXover.AddSide(this, XoverSide::LowPass, FMember.LowPass, kLabelFont);
    }

    cbPeqType = Add<TRzComboBox>(
        "cbPeqType", {41, 297, 76, 22},
        {.Items = {"  Peak      ", "Low Shelf", "High Shelf", "Low Pass", "High Pass", "Allpass 1", "Allpass 2"},
         .ItemIndex = 0, .OnChange = Method(this, &TPeqWindow::cbPeqTypeChange),
         .OnMouseWheel = Method(this, &TPeqWindow::cbPeqTypeMouseWheel)});

    // Tab order. The inputs keep the order the controls were laid out in:
    // the keyboard sink, the plot's buttons, the whole-EQ buttons, the band
    // edits, the band bypass, the band list, the band up-downs, the
    // (hidden) low-pass group, the high-pass group and the type list. The
    // outputs take the band up-downs right after the band edits, then the
    // low-pass group, the high-pass group and the two lists; the band bypass
    // moves to the end. The buses go down the band column first, then the
    // bypass and the buttons above and in the plot, and last to the keyboard
    // sink, which Tab reaches first when the window opens. A control that
    // takes no focus (the high-pass up-down) keeps its place and is passed
    // over.
    auto& hp = FXover.Controls(XoverSide::HighPass);
    auto& lp = FXover.Controls(XoverSide::LowPass);
    if (FMember.LowPassShown)
        SetTabOrder({edFocus, vrbEqShowAll, rbShowGain, rbShowPhase, vrbEqBypass, vrbEqReset, edPeqFrequency, edPeqGain,
                     edPeqQ, udPeqFrequency, udPeqGain, udPeqQ, lp.Edit, lp.UpDown, lp.Combo, hp.Edit, hp.UpDown,
                     hp.Combo, cbPeqBand, cbPeqType, rzbBypass});
    else if (FMember.Crossover)
        SetTabOrder({edFocus, vrbEqShowAll, rbShowGain, rbShowPhase, vrbEqBypass, vrbEqReset, edPeqFrequency, edPeqGain,
                     edPeqQ, rzbBypass, cbPeqBand, udPeqFrequency, udPeqGain, udPeqQ, lp.Edit, lp.UpDown, lp.Combo,
                     hp.Edit, hp.UpDown, hp.Combo, cbPeqType});
    else
        SetTabOrder({edFocus, cbPeqBand, edPeqFrequency, udPeqFrequency, edPeqGain, udPeqGain, edPeqQ, udPeqQ, cbPeqType,
                     rzbBypass, vrbEqBypass, vrbEqReset, vrbEqShowAll, rbShowGain, rbShowPhase});

    tmMouseEqCurve = AddComponent<TTimer>("tmMouseEqCurve", {.Enabled = false, .Interval = 1,
                                                             .OnTimer = Method(this, &TPeqWindow::tmMouseEqCurveTimer)});
    tmHpLpCurve = AddComponent<TTimer>("tmHpLpCurve", {.Enabled = false, .Interval = 1,
                                                       .OnTimer = Method(this, &TPeqWindow::tmHpLpCurveTimer)});
}

void TPeqWindow::FormCreate(TObject*) {
    FPlot = std::make_unique<dsp::Plot>(fftDraw);
    FPlot->SetPhaseMode(false);
    FDragIndex = -1;
    FChannel = FMember.Channel;
    // The store fires its change event while it is being set up; the window
    // listens only from here on.
    peqPeq->OnChange = Method(this, &TPeqWindow::peqPeqChange);
    FXover.Bind({.Main = fmMain,
                 .Plot = FPlot.get(),
                 .Draw = fftDraw,
                 .Channel = FChannel,
                 .Busy = &FBusy,
                 .SumColour = 0,
                 .Reload = [this](int) { FlagLinkGroup(); },
                 .ScheduleRedraw = [this](XoverSide side, int slope, float hz) {
                     tmHpLpCurve->SetEnabled(true);
                     FPendingFreq = hz;
                     FPendingSlope = slope;
                     FPendingIsHighPass = static_cast<int>(side);
                 }});
}

void TPeqWindow::FormActivate(TObject*) {
    if (!FNeedReload) return;
    FNeedReload = 0;
    LoadParams(fmMain->FUnitControl.get());
}

void TPeqWindow::FlagLinkGroup() {
    if (FMember.ReloadLinked) (fmMain->*FMember.ReloadLinked)(FChannel);
}

void TPeqWindow::DrawBypassBanner(bool on) {
    const int x = (fftDraw->Width() - 360) / 2;
    const int y = (fftDraw->Height() - 120) / 2;
    fftDraw->DrawTextA(x, y, 60, clBtnFace, "Times New Roman", on ? "BYPASS" : "");
}

// Besides its controls and plot, a load drops a band or corner redraw
// still pending; the plot and the band table wait for the show.
bool TPeqWindow::LoadHidden() {
    tmMouseEqCurve->SetEnabled(false);
    tmHpLpCurve->SetEnabled(false);
    return true;
}

void TPeqWindow::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
    // A redraw still pending from before the load would draw the old band
    // or corner over the loaded ones.
    tmMouseEqCurve->SetEnabled(false);
    tmHpLpCurve->SetEnabled(false);
    const auto ch = static_cast<ChannelIndex>(FChannel);
    FBusy = 1;
    peqPeq->SetNowIndex(0);
    // The total curve is summed once, below, rather than after each band;
    // the first load still draws it band by band, which places it among the
    // plot's curves.
    TColor shown;
    FLoadingBands = fftDraw->GetPlotColor(shown, dsp::Plot::kTotalKey);
    for (int b = 0; b < 5; ++b) {
        const PeqBandParams p = model->GetPeqBand(ch, b);
        // Single precision, as the band reached the store before.
        const float hz = static_cast<float>(fmMain->IndexToFreq(p.Freq));
        const double gain = (p.Gain - 120) * 0.1;
        peqPeq->SetEqParamValue(b, hz, p.Q, gain, p.Type, model->IsPeqBandBypassed(ch, b));
    }
    FLoadingBands = false;
    DrawBypassBanner(EqBypassOn(fmMain->FUnitControl->GetEqBypassMask(ch)));
    // Painted with the next paint, and only when something shows differently.
    fftDraw->UpdateCurvePage();
    if (FMember.Crossover) FXover.Load(*model, FMember.LowPassShown);
    FBusy = 0;
    if (FMember.Crossover) {
        if (FMember.LowPassShown) FPlot->ShowSelectedBand(11, 11, 0.0f, 0.0f, true);
        FPlot->ShowSelectedBand(10, 10, 0.0f, 0.0f, true);
    }
    RecalcBands(fftDraw);
    // A click from code: the handler runs, the button's face is the
    // handler's business.
    rzbEq[0]->TControl::Click();
}
