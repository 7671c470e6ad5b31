#include "windows/common/ModelWindow.h"

void TModelWindow::SetupForm(const std::string& caption, int clientWidth, int clientHeight, TPosition position) {
    Apply({.Caption = caption,
           .ClientWidth = clientWidth,
           .ClientHeight = clientHeight,
           .BorderStyle = bsSingle,
           .BorderIcons = biSystemMenu,
           .Position = position});
}
