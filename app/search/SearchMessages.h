#pragma once

#include <QString>

// What the search pages tell the user when a search finds nothing.
inline QString NoRecordsMessage()
{
    return QStringLiteral("对不起，没有搜索到记录！");
}
// The first-letter page after a major-category change: half-width punctuation.
inline QString NoRecordsHalfWidthMessage()
{
    return QStringLiteral("对不起,没有搜索到记录!");
}
// After "搜索".
inline QString ZeroRecordsMessage()
{
    return QStringLiteral("0条记录！");
}
