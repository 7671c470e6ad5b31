#pragma once
// Small windows declared the way the editor's forms are, for the tests of
// the layer: each with an OK that ends its modal show, a Close, an Act that
// counts its clicks and a field; its shows and close requests counted, and
// a close it may veto.

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/ui/Owner.h"

#include <string>
#include <vector>

namespace uitest {

class TfmWindow : public TForm {
public:
    struct Place {
        int left = 0, top = 0, width = 240, height = 120;
    };
    TfmWindow(TComponent* owner, const std::string& name, Place place, TFormRole role = frWindow) : TForm(owner) {
        Apply({.Caption = name, .ClientWidth = place.width, .ClientHeight = place.height, .BorderStyle = bsDialog,
               .Role = role, .OnShow = [this](TObject*) { ++shows; },
               .OnClose = [this](TObject*, TCloseAction& action) {
                   ++closeQueries;
                   if (veto) action = caNone;
               }});
        SetName(name);
        SetLeft(place.left);
        SetTop(place.top);
        btnOK = Add<TButton>("btnOK", {20, 80, 60, 25}, {.Caption = "OK", .ModalResult = mrOk});
        btnClose = Add<TButton>("btnClose", {90, 80, 60, 25}, {.Caption = "Close", .OnClick = [this](TObject*) { Close(); }});
        btnAct = Add<TButton>("btnAct", {160, 80, 60, 25}, {.Caption = "Act", .OnClick = [this](TObject*) { ++acted; }});
        edText = Add<TEdit>("edText", {10, 10, 120, 22});
    }
    TButton* btnOK;
    TButton* btnClose;
    TButton* btnAct;
    TEdit* edText;
    int shows = 0;
    int acted = 0;
    int closeQueries = 0;
    bool veto = false;
};

using ::Owner;

// Notes the window operations the layer refuses while it lives.
class RefusalCatcher {
public:
    RefusalCatcher() : FSaved(SetModalRefusalHandler([this](const std::string& what) { refused.push_back(what); })) {}
    ~RefusalCatcher() { SetModalRefusalHandler(FSaved); }
    RefusalCatcher(const RefusalCatcher&) = delete;
    RefusalCatcher& operator=(const RefusalCatcher&) = delete;
    std::vector<std::string> refused;

private:
    ModalRefusalHandler FSaved;
};

} // namespace uitest
