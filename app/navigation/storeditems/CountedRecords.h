#pragma once

#include <QByteArray>
#include <functional>

// Reads the stored layout "32-bit count, then count records of a fixed size".
// The count is bounded by what the file holds and by `maxCount`; a record cut
// short by the end of the file reads as zeros past the end, and a negative
// count reads as none. Calls `record` with each record's bytes in order.
void ReadCountedRecords(const QByteArray& file, int recordSize, int maxCount,
                        const std::function<void(const char* record)>& record);
