/*
 * Keeps one QPointer per role, so a lookup gives nullptr for a role nobody published or whose page
 * was destroyed.
 */
#include "shell/PageDirectory.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<int, QPointer<QObject>>& Directory()
{
    static QHash<int, QPointer<QObject>> directory;
    return directory;
}
} // namespace

void PublishPage(PageRole role, QObject* page)
{
    Directory().insert(static_cast<int>(role), page);
}

QObject* FindPage(PageRole role)
{
    return Directory().value(static_cast<int>(role)).data();
}
