#pragma once

#include <QString>
#include <functional>

class CKeldaMap;
class QWidget;

// A created engine control: the widget and the engine operations it offers.
struct EngineControl
{
    QWidget* widget = nullptr;
    CKeldaMap* engine = nullptr;
};

// Creates the engine control as a child of `parent`; an empty control on failure.
using EngineFactory = std::function<EngineControl(QWidget* parent)>;

// The product's engine: the map control over the program folder's map sheets.
EngineFactory MapEngineFactory(const QString& programFolder);
