#pragma once
// The routing and mixing windows, as the main window reaches them.

#include "windows/routing/AuxWindow.h"
#include "windows/routing/ChannelNameDialogs.h"
#include "windows/routing/EffWindow.h"
#include "windows/routing/LinkSelDialog.h"
#include "windows/routing/MatrixWindow.h"
