/*
 * Stores an unfinished line, or drops it once too long and has Feed skip the rest.
 */
#include "gps/NmeaLineSplitter.h"

void NmeaLineSplitter::KeepPartial(std::string_view tail)
{
    if (tail.empty() || overlong_)
        return;
    if (partial_.size() + tail.size() > kMaxLineLength) {
        partial_.clear();
        overlong_ = true;
        return;
    }
    partial_.append(tail);
}
