#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cuts the text read from a receiver, chunk after chunk, into sentences. A
// sentence starts at its "$" wherever it stands and ends at CR or LF (so CR LF,
// LF and CR endings all work). Whatever precedes a "$" (line noise, a binary
// frame, the head of a sentence cut off by a new "$") is dropped, and zero
// bytes are skipped. The unfinished sentence at the end of a chunk is kept and
// completed by the next chunk, so a sentence is never lost or seen twice
// because of where a read happened to stop.
class NmeaLineSplitter
{
public:
    // An unfinished sentence longer than this is no sentence; it is dropped so
    // that a stream without line ends cannot grow the buffer.
    static constexpr std::size_t kMaxLineLength = 4096;

    // Calls `onSentence(std::string_view)` for every sentence completed by
    // `chunk`; each starts with "$".
    template <typename OnSentence> void Feed(std::string_view chunk, OnSentence&& onSentence);

    // Forgets the unfinished sentence: the text that would complete it was lost.
    void DropPartial()
    {
        partial_.clear();
        inSentence_ = false;
    }

private:
    // Adds `piece` to the unfinished sentence; false (and the sentence
    // dropped) when that makes it too long.
    bool KeepPartial(std::string_view piece);

    std::string partial_;
    // Between a "$" and the end of its line.
    bool inSentence_ = false;
};

namespace nmea_detail {

// The characters the splitter stops at: "$", CR, LF and the zero byte.
struct StopCharacters
{
    bool table[256] = {};
    constexpr StopCharacters()
    {
        table[static_cast<unsigned char>('$')] = true;
        table[static_cast<unsigned char>('\r')] = true;
        table[static_cast<unsigned char>('\n')] = true;
        table[0] = true;
    }
};
inline constexpr StopCharacters kStopCharacters{};

} // namespace nmea_detail

template <typename OnSentence>
void NmeaLineSplitter::Feed(std::string_view chunk, OnSentence&& onSentence)
{
    const std::size_t size = chunk.size();
    // [start, i) is the part of the current sentence inside this chunk.
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        while (i < size &&
               !nmea_detail::kStopCharacters.table[static_cast<unsigned char>(chunk[i])])
            ++i;
        if (i == size)
            break;
        const char c = chunk[i];
        if (c == '$') {
            partial_.clear();
            inSentence_ = true;
            start = i;
        } else if (!inSentence_) {
            continue;
        } else if (c == '\r' || c == '\n') {
            inSentence_ = false;
            const std::string_view piece = chunk.substr(start, i - start);
            if (partial_.empty()) {
                onSentence(piece);
            } else {
                partial_.append(piece);
                onSentence(std::string_view(partial_));
                partial_.clear();
            }
        } else {
            inSentence_ = KeepPartial(chunk.substr(start, i - start));
            start = i + 1;
        }
    }
    if (inSentence_)
        inSentence_ = KeepPartial(chunk.substr(start));
}
