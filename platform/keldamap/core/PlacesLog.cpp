/*
 * Logs messages as kelda.places warnings, passed through "%s" so percent signs stay literal.
 */
#include "keldamap/core/PlacesLog.h"

Q_LOGGING_CATEGORY(lcKeldaPlaces, "kelda.places")

namespace kelda {

void LogPlacesProblem(const QString& message)
{
    qCWarning(lcKeldaPlaces, "%s", qUtf8Printable(message));
}

} // namespace kelda
