#pragma once

#include <QString>

namespace kelda {

// A free name beside `path` for a damaged file that is kept for the user:
// "<path>.damaged", then ".damaged-2" and on, so an earlier copy is never replaced.
QString AsideName(const QString& path);

} // namespace kelda
