#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cuts the text read from a receiver, chunk after chunk, into sentences. A line
// ends at CR or LF (so CR LF, LF and CR endings all work) and empty lines are
// skipped. The unfinished line at the end of a chunk is kept and completed by
// the next chunk, so a sentence is never lost or seen twice because of where a
// read happened to stop.
class NmeaLineSplitter
{
public:
    // An unfinished line longer than this is no sentence; it is dropped up to
    // its end so that a stream without line ends cannot grow the buffer.
    static constexpr std::size_t kMaxLineLength = 4096;

    // Calls `onSentence(std::string_view)` for every line completed by `chunk`.
    template <typename OnSentence> void Feed(std::string_view chunk, OnSentence&& onSentence);

    // Forgets the unfinished line: the text that would complete it was lost.
    void DropPartial()
    {
        partial_.clear();
        overlong_ = false;
    }

private:
    void KeepPartial(std::string_view tail);

    std::string partial_;
    bool overlong_ = false;
};

template <typename OnSentence>
void NmeaLineSplitter::Feed(std::string_view chunk, OnSentence&& onSentence)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c != '\r' && c != '\n')
            continue;
        const std::string_view line = chunk.substr(start, i - start);
        start = i + 1;
        if (overlong_) {
            overlong_ = false;
        } else if (!partial_.empty()) {
            partial_.append(line);
            onSentence(std::string_view(partial_));
            partial_.clear();
        } else if (!line.empty()) {
            onSentence(line);
        }
    }
    KeepPartial(chunk.substr(start));
}
