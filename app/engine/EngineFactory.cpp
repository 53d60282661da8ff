/*
 * Makes a factory that creates the map control on demand; the lambda keeps its own copy of the
 * folder.
 */
#include "engine/EngineFactory.h"

#include "keldamap/control/KeldaMapControl.h"

EngineFactory MapEngineFactory(const QString& programFolder)
{
    return [programFolder](QWidget* parent) {
        auto* control =
            new KeldaMapControl(programFolder, programFolder + QStringLiteral("map/"), parent);
        // One object fills both fields, as widget and as engine.
        return EngineControl{control, control};
    };
}
