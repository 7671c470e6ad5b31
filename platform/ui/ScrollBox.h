#pragma once
// A scrolling area: controls placed on it lie on a content surface of the
// size SetContentSize gives, and scroll bars appear where it is larger than
// the box. Keys and wheel turns reach the box's OnKeyDown and OnMouseWheel
// first; one that the handler takes (Key set to 0, Handled set) does not
// scroll by itself.

#include "platform/ui/Controls.h"

class TScrollBox : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        int ContentWidth = 0;
        int ContentHeight = 0;
        TIRO_WINCONTROL_EVENTS
    };
    TScrollBox(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);

    void SetContentSize(int width, int height);
    // Scroll positions in pixels, kept within the content.
    int VertPosition() const;
    void SetVertPosition(int pos);
    int VertRange() const;
    int HorzPosition() const;
    void SetHorzPosition(int pos);
    int HorzRange() const;
};
