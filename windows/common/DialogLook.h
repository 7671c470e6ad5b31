#pragma once
// The face shared by the editor's dialogs: the dark ground of its windows
// and its picture buttons.

#include "platform/ui/Graphics.h"
#include "platform/ui/Vendor.h"

#include <string>

namespace dialoglook {

inline constexpr TColor kFormColour = RGBColor(24, 26, 30);
inline constexpr TColor kPanelColour = RGBColor(34, 37, 43);
inline constexpr TColor kEditFace = RGBColor(44, 48, 57);
inline constexpr TColor kValueText = RGBColor(232, 236, 242);
inline constexpr TColor kKeyText = RGBColor(120, 200, 230);

inline const TFont kCaptionFont{.Name = "Tahoma", .Height = -15, .Color = RGBColor(230, 234, 240), .Style = fsBold};
inline const TFont kLabelFont{.Name = "Tahoma", .Height = -12, .Color = RGBColor(200, 206, 216), .Style = fsBold};
inline const TFont kButtonFont{.Name = "Tahoma", .Height = -12, .Color = clWhite, .Style = fsBold};
inline const TFont kEditFont{.Name = "Tahoma", .Height = -13, .Color = kValueText};

// A push button of the editor's pictures.
inline TRzBmpButton::Props Button(const std::string& caption, TNotifyEvent onClick) {
    return {.Font = kButtonFont, .Caption = caption, .PictureUp = ":/art/button_up.png",
            .PictureDown = ":/art/button_down.png", .PictureDisabled = ":/art/button_disabled.png",
            .OnClick = std::move(onClick)};
}

// A toggle of its own: a group of one that may be raised again.
inline TRzBmpButton::Props Toggle(const std::string& caption, int tag, int groupIndex, TNotifyEvent onClick) {
    TRzBmpButton::Props p = Button(caption, std::move(onClick));
    p.Tag = tag;
    p.GroupIndex = groupIndex;
    p.AllowAllUp = true;
    return p;
}

} // namespace dialoglook
