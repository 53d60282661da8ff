/*
 * Holds an unfinished sentence between chunks and drops it whole when it grows too long.
 */
#include "gps/nmea/NmeaLineSplitter.h"

bool NmeaLineSplitter::KeepPartial(std::string_view piece)
{
    if (partial_.size() + piece.size() > kMaxLineLength) {
        partial_.clear();
        return false;
    }
    partial_.append(piece);
    return true;
}
