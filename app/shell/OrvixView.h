#pragma once

#include "engine/EngineFactory.h"

class CommandTable;

#include <QPoint>
#include <QWidget>
#include <vector>

class CKeldaMap;

// One 32-byte waypoint of a route line: number, position in 1/360000 degree
// and a 20-byte GBK name.
struct RouteLinePoint
{
    int number = 0;
    int longitude = 0;
    int latitude = 0;
    QString name;
};

// The map view: hosts the engine control, which fills it, and turns the user's
// map commands, keys and mouse gestures into engine operations.
class COrvixView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kEngineControlId = 10111;

    COrvixView(QString programFolder, EngineFactory factory, CommandTable& commands,
               QWidget* parent = nullptr);
    ~COrvixView() override;

    CKeldaMap* Engine() const { return engine_; }
    bool EngineCreated() const { return engineCreated; }
    const QString& ProgramFolder() const { return programFolder_; }

    // State shared with the navigation, route-line and path pages.
    int mouseTool = 1;
    int simulatedSpeed = 80;
    short northUpSelected = 0;
    short headingUpSelected = 0;
    short birdsEyeSelected = 0;
    short daySelected = 0;
    short nightSelected = 0;
    QPoint clickPoint;
    double clickLongitude = 0.0;
    double clickLatitude = 0.0;
    int routeLineEditing = 0;
    std::vector<RouteLinePoint> waypoints;
    int loadedRouteLine = 0;
    int savedPathNumber = 0;

signals:
    // The engine control exists (emitted once).
    void EngineReady(CKeldaMap* engine);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateEngine();

    QString programFolder_;
    EngineFactory factory_;
    CommandTable& commands_;
    QWidget* engineWidget_ = nullptr;
    CKeldaMap* engine_ = nullptr;
    bool engineCreated = false;
    int lastWidth = 0;
    int lastHeight = 0;
};
