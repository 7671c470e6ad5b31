#pragma once
// The owner of a test's windows and controls: frees them when the test ends.

#include "platform/ui/Forms.h"

struct Owner : TComponent {
    Owner() : TComponent(nullptr) {}
};
