#pragma once

#include <QByteArray>

// The path file "%d.ccj": the 32-bit length L of the path data, then the L
// bytes exactly as the engine gave them.
namespace pathfile {
// Far beyond any route the engine plans; bounds what a damaged file costs.
constexpr int kMaxDataBytes = 64 * 1024 * 1024;
} // namespace pathfile

QByteArray EncodePath(const QByteArray& data);
// The path data of a path file: a length beyond the file's end or below zero
// gives only the bytes the file holds.
QByteArray DecodePath(const QByteArray& file);
