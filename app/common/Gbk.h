#pragma once

#include <QByteArray>
#include <QString>

// Conversion between the program's text (QString) and GBK, the encoding of
// every stored, measured or compared text. Characters GBK lacks become '?'.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& gbk);

// The GBK bytes of `gbk` cut to at most `maxBytes`, never inside a two-byte character.
QByteArray CutGbk(const QByteArray& gbk, int maxBytes);

// Reads a zero-filled fixed GBK field: the text up to the first zero byte.
QString FromGbkField(const char* field, int size);
