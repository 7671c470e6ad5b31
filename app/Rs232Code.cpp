/*
 * Builds a scrolling document window from one word set per language and one table of example
 * packages, both fixed in the code. The constructor creates the labels and paint boxes in reading
 * order but keeps the label texts aside. The first show hands the texts to the labels, stacks
 * everything downwards from the resulting heights and then runs the resize handler, which sets the
 * horizontal position. Later resizes move the column sideways and leave the vertical layout alone.
 * Keys and wheel both end in ScrollBy, and the pictures are painted on demand from the same words
 * and packages.
 */
#include "app/Rs232Code.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace rs232doc {

// The two branches meet at 750, where both give 50, so the column does not jump as the window
// widens. A width of 1000 gives (1000 - 750) / 2 + 50 = 175; below 750 the left margin stays 50.
int ColumnLeft(int width) { return width < 750 ? 50 : (width - 750) / 2 + 50; }

// The position of a command here also selects its entry in Words::names and Words::texts and its
// picture, AdvOfficeImage[i + 2]. Adding, removing or reordering a command means changing both
// languages alike, and a ninth would need larger arrays.
const std::vector<Command>& Commands() {
    // The code stands twice in a row: on its own for the heading and as byte 3 of the package, and
    // the two must agree. Levels sit in data 2 and data 3, high byte first, on the scale given in
    // the "Read current gain" text: 01 18 is 280, which is 0 dB, and 00 FA is 250, which is -20 +
    // (250 - 80) * 0.1 = -3 dB.
    static const std::vector<Command> commands = {
        {0x41, {0x7B, 0x7D, 0x01, 0x41, 0x00, 0x00, 0x00, 0x7D, 0x7B}},
        {0x42, {0x7B, 0x7D, 0x01, 0x42, 0x01, 0x00, 0x01, 0x7D, 0x7B}},
        {0x43, {0x7B, 0x7D, 0x01, 0x43, 0x01, 0x00, 0x00, 0x7D, 0x7B}},
        {0x44, {0x7B, 0x7D, 0x01, 0x44, 0x00, 0x01, 0x18, 0x7D, 0x7B}},
        {0x45, {0x7B, 0x7D, 0x01, 0x45, 0x01, 0x00, 0xFA, 0x7D, 0x7B}},
        {0x48, {0x7B, 0x7D, 0x01, 0x48, 0x00, 0x00, 0x00, 0x7D, 0x7B}},
        {0x49, {0x7B, 0x7D, 0x01, 0x49, 0x00, 0x00, 0x00, 0x7D, 0x7B}},
        {0x4A, {0x7B, 0x7D, 0x01, 0x4A, 0x00, 0x00, 0x00, 0x7D, 0x7B}},
    };
    return commands;
}

} // namespace rs232doc

namespace {

using rs232doc::Language;

// A multiple of nine, so the nine cells of a frame picture, 70 pixels each, fill the column
// exactly.
constexpr int kColumnWidth = 630;
constexpr int kPictureHeight = 64;
// Five legend rows of 136 / 5 = 27 pixels take 135; the pixel left over at the bottom falls under
// the frame line.
constexpr int kLegendHeight = 136;
constexpr int kScrollStep = 30;

const TFont kTextFont{.Name = "Tahoma", .Height = -13, .Color = clWindowText};
const TFont kCellFont{.Name = "Tahoma", .Height = -12, .Color = clWindowText, .Style = fsBold};
const TFont kByteFont{.Name = "Courier New", .Height = -14, .Color = RGBColor(0, 70, 140), .Style = fsBold};
constexpr TColor kHeadFill = RGBColor(222, 230, 240);
constexpr TColor kCellLine = RGBColor(120, 130, 145);
constexpr TColor kStartEndFill = RGBColor(240, 240, 232);

// The document's words, one set per language.
struct Words {
    const char* title;
    const char* intro;
    const char* formatHeading;
    const char* formatText;
    const char* commandsHeading;
    // One name per package byte, in byte order.
    std::array<const char*, 9> cells;
    std::array<const char*, 5> legend;  // start, ID, code, data, end
    // Runs parallel to rs232doc::Commands(), as does texts.
    std::array<const char*, 8> names;
    std::array<const char*, 8> texts;
    const char* example;
};

// The texts go into the labels' markup as they stand, without escaping. Each command text ends in
// a colon because the example bytes follow it on the next line.
const Words kEnglish{
    "Tiro47 Extended Remote-Control Protocol (RS-232)",
    "A control system can drive the unit through its RS-232 port with the short packages below. "
    "They are the unit's own remote-control codes, apart from the protocol of this editor.",
    "1. Control package format",
    "Every command is one package of nine bytes: the two start bytes 7B 7D, the unit ID, the command code, "
    "three data bytes, and the two end bytes 7D 7B. All values are hexadecimal.",
    "2. Command details",
    {"Start", "Start", "ID", "Code", "Data 1", "Data 2", "Data 3", "End", "End"},
    {"7B 7D: start of the package", "ID: the unit the package is meant for", "Code: what the package does",
     "Data 1 to Data 3: the command's values", "7D 7B: end of the package"},
    {"Gain control", "Mute control", "Load preset", "Input volume", "Output volume", "Read current gain", "Read mute",
     "Read current preset"},
    {"Raises or lowers the gain of a channel. Example, input 1 gain up:",
     "Mutes or unmutes a channel. Example, output 1 mute:",
     "Recalls a stored preset. Example, recall user preset U01:",
     "Sets the level of an input. Example, input A to +0.0 dB:",
     "Sets the level of an output. Example, output 2 to -3.0 dB:",
     "Asks for the gain of a channel. The unit returns a value from 0 to 400: 0 to 80 stands for -60 to -20 dB "
     "in steps of 0.5 dB, 80 to 280 for -20 to 0 dB and 280 to 400 for 0 to +12 dB, both in steps of 0.1 dB. "
     "Example, read input 1:",
     "Asks whether a channel is muted. The unit returns 0x00 (not muted) or 0x01 (muted). Example:",
     "Asks for the number of the current preset; the unit returns it, 0 being F00. Example:"},
    "Example",
};

// The entries are matched to the English set by position alone, so both sets must keep the same
// order.
const Words kChinese{
    "Tiro47 扩展远程控制协议（RS-232）",
    "中控系统可以通过设备的 RS-232 接口，用下面的简短数据包控制设备。"
    "这些是设备自身的远程控制代码，与本编辑软件使用的通讯协议无关。",
    "1. 控制数据包格式",
    "每条命令是一个 9 字节的数据包：起始字节 7B 7D、设备 ID、命令码、三个数据字节，以及结束字节 7D 7B。"
    "所有数值均为十六进制。",
    "2. 命令详解",
    {"起始", "起始", "ID", "命令", "数据1", "数据2", "数据3", "结束", "结束"},
    {"7B 7D：数据包开始", "ID：接收该数据包的设备", "命令：数据包的作用", "数据1 至 数据3：命令的参数",
     "7D 7B：数据包结束"},
    {"增益控制", "静音控制", "调用预设", "输入音量", "输出音量", "读取当前增益", "读取静音状态", "读取当前预设"},
    {"调高或调低通道增益。示例：输入 1 增益加：",
     "通道静音或取消静音。示例：输出 1 静音：",
     "调用已存储的预设。示例：调用用户预设 U01：",
     "设置输入电平。示例：输入 A 设为 +0.0 dB：",
     "设置输出电平。示例：输出 2 设为 -3.0 dB：",
     "读取通道增益。设备返回 0 至 400 的数值：0 至 80 对应 -60 至 -20 dB，步进 0.5 dB；"
     "80 至 280 对应 -20 至 0 dB，280 至 400 对应 0 至 +12 dB，步进均为 0.1 dB。示例：读取输入 1：",
     "读取通道是否静音。设备返回 0x00（未静音）或 0x01（静音）。示例：",
     "读取当前预设编号，设备返回该编号，0 为 F00。示例："},
    "示例",
};

const Words& wordsOf(Language language) { return language == Language::English ? kEnglish : kChinese; }

std::string hex(std::uint8_t b) {
    // Room for two digits and the terminator; a byte never needs more. The value 1 gives "01".
    char text[4];
    std::snprintf(text, sizeof text, "%02X", b);
    return text;
}

std::string exampleText(const rs232doc::Command& c) {
    std::string text;
    // The separator is left out before the first byte, so the result has no leading blank: "7B 7D
    // 01 41 00 00 00 7D 7B".
    for (std::uint8_t b : c.example) text += (text.empty() ? "" : " ") + hex(b);
    return text;
}

// The caller sets the font first, since the text is measured with it. The brush is left clear
// afterwards, so a caller must set it again before its next fill.
void centredText(TCanvas& c, const TRect& r, const std::string& text) {
    c.Brush.Style = bsClear;
    c.TextOut(r.Left + (r.Width() - c.TextWidth(text)) / 2, r.Top + (r.Height() - c.TextHeight(text)) / 2, text);
}

// Nine cells in a row: field names over the byte values.
void paintCells(TCanvas& c, const std::array<const char*, 9>& names, const std::array<std::string, 9>& values) {
    const int cell = kColumnWidth / 9;
    const int row = kPictureHeight / 2;
    c.Brush = {clWhite, bsSolid};
    c.FillRect({0, 0, kColumnWidth, kPictureHeight});
    for (int k = 0; k < 9; ++k) {
        const TRect head{k * cell, 0, (k + 1) * cell, row};
        const TRect value{k * cell, row, (k + 1) * cell, kPictureHeight - 1};
        // Bytes 0, 1, 7 and 8, the start and end pairs, get their own fill colour.
        const bool frameByte = k < 2 || k > 6;
        c.Brush = {kHeadFill, bsSolid};
        c.FillRect(head);
        c.Brush = {frameByte ? kStartEndFill : clWhite, bsSolid};
        c.FillRect(value);
        c.Font = kCellFont;
        centredText(c, head, names[static_cast<size_t>(k)]);
        c.Font = kByteFont;
        centredText(c, value, values[static_cast<size_t>(k)]);
        c.Brush = {kCellLine, bsSolid};
        // Each frame reaches one pixel into the next cell, so that neighbours share a single line
        // instead of showing a double one. The last cell has no neighbour and stops at the
        // picture's edge.
        c.FrameRect({head.Left, head.Top, k == 8 ? head.Right : head.Right + 1, value.Bottom + 1});
    }
    // The dividing line comes after the loop because the value cells are filled from y = row and
    // would paint over it.
    c.Pen = {kCellLine, 1, psSolid};
    c.MoveTo(0, row);
    c.LineTo(cell * 9, row);
}

} // namespace

TfmRs232Document::TfmRs232Document(TComponent* owner, Language language, const std::string& caption, int width, int height)
    : TForm(owner), FLanguage(language) {
    Apply({.Caption = caption, .ClientWidth = width, .ClientHeight = height, .BorderStyle = bsSizeable,
           .Position = poDesktopCenter, .Color = clWindow, .KeyPreview = true, .OnShow = Method(this, &TfmRs232Document::FormShow),
           .OnClose = Method(this, &TfmRs232Document::FormClose), .OnKeyDown = Method(this, &TfmRs232Document::FormKeyDown),
           .OnResize = Method(this, &TfmRs232Document::FormResize)});
    sbDocument = Add<TScrollBox>("sbDocument", {0, 0, width, height},
                                 {.Color = clWindow, .OnMouseWheel = Method(this, &TfmRs232Document::BoxMouseWheel),
                                  .OnKeyDown = Method(this, &TfmRs232Document::FormKeyDown)});
    const Words& w = wordsOf(language);
    // The texts are set and laid out when the window is first shown: no menu
    // the user sees opens it, and the layout of its rich text cost more than
    // building any other window.
    auto paragraph = [&](const std::string& name, const std::string& rich) {
        // The order of these pushes matters: FormShow gives entry 0 to RTFLabel and entry i + 1 to
        // Paragraphs[i]. The labels start with height 0.
        FRichTexts.push_back(rich);
        return sbDocument->Add<TRTFLabel>(name, {50, 0, kColumnWidth, 0}, {.Font = kTextFont, .WordWrap = true});
    };
    RTFLabel = paragraph("RTFLabel", std::string("<h2>") + w.title + "</h2><p>" + w.intro + "</p><h3>" + w.formatHeading +
                                         "</h3><p>" + w.formatText + "</p>");
    // k counts from 0 in the array, while the control's name counts from 1.
    auto picture = [&](int k, int h, std::function<void(TCanvas&)> paint) {
        AdvOfficeImage[static_cast<size_t>(k)] = sbDocument->Add<TPaintBox>(
            "AdvOfficeImage" + std::to_string(k + 1), {50, 0, kColumnWidth, h},
            {.OnPaint = [paint = std::move(paint)](TObject*, TCanvas& c) { paint(c); }});
    };
    picture(0, kPictureHeight, [this](TCanvas& c) { PaintFormat(c); });
    picture(1, kLegendHeight, [this](TCanvas& c) { PaintLegend(c); });
    const auto& commands = rs232doc::Commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", commands[i].code);
        std::string rich = std::string("<h3>") + code + "  " + w.names[i] + "</h3><p>" + w.texts[i] +
                           "<br><tt>" + exampleText(commands[i]) + "</tt></p>";
        // The heading of section 2 has no label of its own; it leads the first command's text.
        if (i == 0) rich = std::string("<h3>") + w.commandsHeading + "</h3>" + rich;
        Paragraphs.push_back(paragraph("RTFLabel" + std::to_string(i + 2), rich));
        // A copy for the paint handler to capture by value, since the handler runs long after this
        // loop has ended.
        const rs232doc::Command command = commands[i];
        picture(static_cast<int>(i) + 2, kPictureHeight, [this, command](TCanvas& c) { PaintCommand(c, command); });
    }
}

// Must run after the labels have their texts, because it reads their heights. With a first label
// of height H, the format picture lands at H + 28, the legend at H + 108 and the first command's
// text at H + 260.
void TfmRs232Document::LayOut() {
    int y = 20;
    auto place = [&](TControl* c, int gapAfter) {
        c->SetTop(y);
        y += c->Height() + gapAfter;
    };
    place(RTFLabel, 8);
    place(AdvOfficeImage[0], 16);
    place(AdvOfficeImage[1], 16);
    for (size_t i = 0; i < Paragraphs.size(); ++i) {
        place(Paragraphs[i], 6);
        place(AdvOfficeImage[i + 2], 18);
    }
    FContentHeight = y + 20;
    sbDocument->SetContentSize(kColumnWidth + 100, FContentHeight);
}

void TfmRs232Document::PaintFormat(TCanvas& c) {
    paintCells(c, wordsOf(FLanguage).cells, {"7B", "7D", "ID", "CMD", "D1", "D2", "D3", "7D", "7B"});
}

void TfmRs232Document::PaintLegend(TCanvas& c) {
    const Words& w = wordsOf(FLanguage);
    c.Brush = {clWhite, bsSolid};
    c.FillRect({0, 0, kColumnWidth, kLegendHeight});
    const int row = kLegendHeight / 5;
    for (int k = 0; k < 5; ++k) {
        const TRect r{0, k * row, kColumnWidth, (k + 1) * row};
        c.Brush = {k % 2 == 0 ? kHeadFill : clWhite, bsSolid};
        c.FillRect(r);
        c.Font = kCellFont;
        c.Brush.Style = bsClear;
        // The height of "Ag" rather than of the row's own text puts every row's text at the same
        // offset.
        c.TextOut(14, r.Top + (row - c.TextHeight("Ag")) / 2, w.legend[static_cast<size_t>(k)]);
    }
    c.Brush = {kCellLine, bsSolid};
    c.FrameRect({0, 0, kColumnWidth, kLegendHeight});
}

void TfmRs232Document::PaintCommand(TCanvas& c, const rs232doc::Command& command) {
    std::array<std::string, 9> values;
    for (size_t k = 0; k < 9; ++k) values[k] = hex(command.example[k]);
    paintCells(c, wordsOf(FLanguage).cells, values);
}

void TfmRs232Document::FormShow(TObject*) {
    // The texts are emptied after the first show, so a later show stops here and keeps the
    // finished layout.
    if (FRichTexts.empty()) return;
    RTFLabel->SetRichText(FRichTexts[0]);
    for (size_t i = 0; i < Paragraphs.size(); ++i) Paragraphs[i]->SetRichText(FRichTexts[i + 1]);
    FRichTexts.clear();
    LayOut();
    // Comes after LayOut because it passes FContentHeight on to the scroll box.
    FormResize(this);
}

// The labels keep their width, so the text does not wrap anew and the tops set by LayOut stay
// valid. In a narrow window the content stays 50 + 630 + 50 = 730 pixels wide.
void TfmRs232Document::FormResize(TObject*) {
    sbDocument->SetBounds(0, 0, ClientWidth(), ClientHeight());
    const int x = rs232doc::ColumnLeft(Width());
    RTFLabel->SetLeft(x);
    for (TRTFLabel* p : Paragraphs) p->SetLeft(x);
    for (TPaintBox* image : AdvOfficeImage) image->SetLeft(x);
    sbDocument->SetContentSize(x + kColumnWidth + 50, FContentHeight);
}

void TfmRs232Document::ScrollBy(int dx, int dy) {
    sbDocument->SetHorzPosition(sbDocument->HorzPosition() + dx);
    sbDocument->SetVertPosition(sbDocument->VertPosition() + dy);
}

void TfmRs232Document::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    switch (Key) {
    case VK_PRIOR: ScrollBy(0, -Height()); break;
    case VK_NEXT: ScrollBy(0, Height()); break;
    case VK_UP: ScrollBy(0, -kScrollStep); break;
    case VK_DOWN: ScrollBy(0, kScrollStep); break;
    case VK_LEFT: ScrollBy(-kScrollStep, 0); break;
    case VK_RIGHT: ScrollBy(kScrollStep, 0); break;
    default: return;
    }
    // The form and the scroll box share this handler. Zeroing a used key marks it as dealt with,
    // while other keys return above unchanged.
    Key = 0;
}

void TfmRs232Document::FormMouseWheelUp(TObject*) { ScrollBy(0, -kScrollStep); }
void TfmRs232Document::FormMouseWheelDown(TObject*) { ScrollBy(0, kScrollStep); }

// Just the sign of WheelDelta counts: a turn of 120 or 240 moves the same 30 pixels. The event is
// marked handled even for 0, so the box adds no scrolling of its own.
void TfmRs232Document::BoxMouseWheel(TObject* Sender, TShiftState, int WheelDelta, TPoint, bool& Handled) {
    if (WheelDelta > 0) FormMouseWheelUp(Sender);
    else if (WheelDelta < 0) FormMouseWheelDown(Sender);
    Handled = true;
}

// Next time the window opens at its usual size, not maximised.
void TfmRs232Document::FormClose(TObject*, TCloseAction&) {
    // The state goes back to normal first, so that the size below applies to the normal window and
    // not to a maximised one.
    SetWindowState(wsNormal);
    SetClientSize(755, 666);
}

// The two windows differ in language, caption and first size; the behaviour is in the base class.
// After a close both take the size set in FormClose.
TfmRs232CodeEnglish::TfmRs232CodeEnglish(TComponent* owner)
    : TfmRs232Document(owner, Language::English, "RS232 Protocal Code", 754, 662) {}

TfmRs232Code::TfmRs232Code(TComponent* owner) : TfmRs232Document(owner, Language::Chinese, "232通讯协议控制代码", 745, 671) {}
