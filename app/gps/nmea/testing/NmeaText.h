#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// "$" + body + "*hh" with the right checksum.
inline std::string Sentence(std::string_view body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "*%02X", sum & 0xFFu);
    return "$" + std::string(body) + checksum;
}

// A sentence as a receiver sends it, with its line end.
inline std::string Line(std::string_view body)
{
    return Sentence(body) + "\r\n";
}
