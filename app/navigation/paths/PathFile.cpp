/*
 * Puts a four-byte length in front of path data and takes it off again.
 */
#include "navigation/paths/PathFile.h"

#include "common/LittleEndian.h"

#include <algorithm>

QByteArray EncodePath(const QByteArray& data)
{
    QByteArray file;
    file.reserve(4 + data.size());
    le::AppendInt32(file, static_cast<std::int32_t>(data.size()));
    file.append(data);
    return file;
}

QByteArray DecodePath(const QByteArray& file)
{
    if (file.size() < 4)
        return {};
    // Over 3 data bytes, a stored length of 1000 is cut to 3 and -5 becomes 0.
    const qsizetype length =
        std::clamp<qsizetype>(le::ReadInt32(file.constData()), 0,
                              std::min<qsizetype>(file.size() - 4, pathfile::kMaxDataBytes));
    return file.mid(4, length);
}
