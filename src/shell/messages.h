// The saver window's own private messages: input asks to close, the
// password check answers.
#pragma once

#include "platform/kernel.h"
#include "player/messages.h"

constexpr UINT WM_CLOSEREQUEST = WM_USER + 200;    // user input asks to end the saver
constexpr UINT WM_PASSWORDFAILED = WM_USER + 201;  // the password was refused

static_assert(WM_CLOSEREQUEST == 0x4C8 && WM_PASSWORDFAILED == 0x4C9);
