#pragma once
// What the gate and compressor window tests share: typing into a field as
// the user does, watching the End key a refused entry sends, and reading the
// frames the main window hands to its link.

#include "app/Globals.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace apptest {

using Bytes = std::vector<std::uint8_t>;

// The model and every window back to the built-in defaults, flags cleared.
inline void resetDynamics() {
    fmMain->SetLoading(1);
    fmMain->FUnitControl->LoadDefaults();
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(fmMain->FUnitControl.get());
    for (auto* w : fmGateIn) w->FNeedReload = 0;
    for (auto* w : fmCompOut) w->FNeedReload = 0;
    fmCompAux->FNeedReload = 0;
}

// Replaces the field's text as the user does: what the keyboard can type is
// typed, anything else (a blank or a letter in a digits-only field) is
// pasted; then Enter.
inline void typeAndEnter(TEdit* edit, const std::string& text) {
    TestDriver::Focus(edit);
    edit->SetText("");
    bool typeable = true;
    if (edit->NumbersOnly())
        for (char c : text) typeable = typeable && c >= '0' && c <= '9';
    if (typeable) TestDriver::TypeText(edit, text);
    else edit->SetText(text);
    TestDriver::KeyDown(edit, VK_RETURN);
}

// Counts the End keys that reach a field's own key handler, where a refused
// entry's caret move passes.
class EndKeys {
public:
    explicit EndKeys(TEdit* edit) : FEdit(edit), FHandler(edit->OnKeyDown) {
        edit->OnKeyDown = [this](TObject* sender, std::uint16_t& key, TShiftState shift) {
            if (key == VK_END) ++FCount;
            if (FHandler) FHandler(sender, key, shift);
        };
    }
    ~EndKeys() { FEdit->OnKeyDown = FHandler; }
    EndKeys(const EndKeys&) = delete;
    EndKeys& operator=(const EndKeys&) = delete;
    int Count() const { return FCount; }

private:
    TEdit* FEdit;
    TKeyEvent FHandler;
    int FCount = 0;
};

// The payload of a caught frame: after start, address, length and code.
inline Bytes payloadOf(const Bytes& frame) {
    if (frame.size() < 6) return {};
    const std::size_t length = frame[4];
    if (length == 0 || frame.size() < 5 + length) return {};
    return Bytes(frame.begin() + 6, frame.begin() + 5 + static_cast<std::ptrdiff_t>(length));
}

// Payloads of the caught frames with one command code, in order.
inline std::vector<Bytes> payloadsWith(const LinkRecorder& link, std::uint8_t code) {
    std::vector<Bytes> out;
    for (const Bytes& f : link.frames)
        if (f.size() > 5 && f[5] == code) out.push_back(payloadOf(f));
    return out;
}

} // namespace apptest
