/*
 * Feeds a callback from one reused buffer, so it sees a full-size record even at a truncated end.
 */
#include "navigation/storeditems/CountedRecords.h"

#include "common/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <vector>

void ReadCountedRecords(const QByteArray& file, int recordSize, int maxCount,
                        const std::function<void(const char* record)>& record)
{
    if (file.size() < 4)
        return;
    const qsizetype body = file.size() - 4;
    // Rounds up so a partial last record counts: 117 body bytes at 56 each give 3.
    const qsizetype present = (body + recordSize - 1) / recordSize;
    // A negative count wins the minimum and the loop never runs.
    const qsizetype count =
        std::min<qsizetype>({le::ReadInt32(file.constData()), present, maxCount});
    std::vector<char> buffer(static_cast<std::size_t>(recordSize));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype offset = 4 + i * recordSize;
        const qsizetype available = std::min<qsizetype>(recordSize, file.size() - offset);
        std::fill(buffer.begin(), buffer.end(), '\0');
        std::memcpy(buffer.data(), file.constData() + offset, static_cast<std::size_t>(available));
        // The pointer is valid only during the call; the next record overwrites the buffer.
        record(buffer.data());
    }
}
