#pragma once

// The engine's log for places, the address book and tracks: what was skipped and why.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcKeldaPlaces)

namespace kelda {

void LogPlacesProblem(const QString& message);

} // namespace kelda
