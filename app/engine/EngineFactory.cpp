#include "engine/EngineFactory.h"

EngineFactory MapEngineFactory(const QString&)
{
    return [](QWidget*) { return EngineControl{}; };
}
