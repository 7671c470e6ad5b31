#pragma once
// A label that shows formatted text: headings, bold and fixed-pitch runs,
// paragraphs, given in the small markup of the text engine (<h2>, <b>, <p>,
// <tt>, <br>). With AutoSize it takes the height its text needs at its width.

#include "platform/ui/Controls.h"

class TRTFLabel : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        std::string RichText;
        bool AutoSize = true;
        bool WordWrap = false;
        TIRO_CONTROL_EVENTS
    };
    TRTFLabel(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string RichText() const;
    void SetRichText(const std::string& text);
    // The text as it reads, without its markup.
    std::string PlainText() const;

private:
    bool FAutoSize = true;
};
