#pragma once

class QObject;

// Pages that others address by private message publish themselves here when
// they are created; a destroyed page is found no more.
enum class PageRole
{
    MapSheets,
    InitialsSearch,
    CategorySearch,
    KeywordSearch,
    NearbySearch,
    GpsStatus,
    SkyPlot,
    PlannedPaths,
    RouteLines,
    MapView,
};

void PublishPage(PageRole role, QObject* page);
QObject* FindPage(PageRole role);
