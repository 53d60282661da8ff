/*
 * Finds a free name for a damaged file: "book.db.damaged" first, then "book.db.damaged-2", "-3"
 * and so on.
 */
#include "keldamap/places/AsideName.h"

#include <QFileInfo>

namespace kelda {

QString AsideName(const QString& path)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    return aside;
}

} // namespace kelda
