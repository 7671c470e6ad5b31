#pragma once
// The two read-only documents of the unit's own RS-232 remote-control codes
// (the short packages an external control system sends the unit), one in
// English and one in Chinese. The editor never sends these codes itself.
// Each window shows one column of text and frame pictures that stays centred
// as the window widens, and scrolls by keys and by the wheel.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/ScrollBox.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rs232doc {

// Left edge of the column for a window `width` pixels wide.
int ColumnLeft(int width);

// One command of the document: its code, and the example package.
struct Command {
    std::uint8_t code;
    std::array<std::uint8_t, 9> example;
};
// The eight commands in the order the document lists them.
const std::vector<Command>& Commands();

enum class Language { English, Chinese };

} // namespace rs232doc

class TfmRs232Document : public TForm {
public:
    TfmRs232Document(TComponent* owner, rs232doc::Language language, const std::string& caption, int width, int height);

    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormMouseWheelUp(TObject* Sender);
    void FormMouseWheelDown(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    TScrollBox* sbDocument;
    // The document text: the title and section 1 here, one further label
    // before each command's picture.
    TRTFLabel* RTFLabel;
    std::vector<TRTFLabel*> Paragraphs;
    // Picture 1 the package format, 2 the meaning of its bytes, 3..10 one
    // per command.
    std::array<TPaintBox*, 10> AdvOfficeImage{};

private:
    void PaintFormat(TCanvas& c);
    void PaintLegend(TCanvas& c);
    void PaintCommand(TCanvas& c, const rs232doc::Command& command);
    // Stacks the text and the pictures down the column.
    void LayOut();
    void ScrollBy(int dx, int dy);
    void BoxMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

    rs232doc::Language FLanguage;
    int FContentHeight = 0;
    // The texts of RTFLabel and Paragraphs until the window is first shown.
    std::vector<std::string> FRichTexts;
};

class TfmRs232CodeEnglish : public TfmRs232Document {
public:
    explicit TfmRs232CodeEnglish(TComponent* owner);
};

class TfmRs232Code : public TfmRs232Document {
public:
    explicit TfmRs232Code(TComponent* owner);
};
