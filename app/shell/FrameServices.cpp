/*
 * Holds the single frame pointer without owning it or locking access.
 */
#include "shell/FrameServices.h"

namespace {
FrameServices* g_frame = nullptr;
}

FrameServices* Frame()
{
    return g_frame;
}

void SetFrame(FrameServices* frame)
{
    g_frame = frame;
}
