#pragma once

#include "widgets/FadeOut.h"

// While it lives, every dialog fade takes a few milliseconds, so a test that closes a
// fading dialog does not wait the program's second for it.
class ShortFades
{
public:
    static constexpr int kFadeMs = 10;

    ShortFades() { SetFadeTimeOverride(kFadeMs); }
    ~ShortFades() { SetFadeTimeOverride(-1); }
    ShortFades(const ShortFades&) = delete;
    ShortFades& operator=(const ShortFades&) = delete;
};
