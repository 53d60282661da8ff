#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

// One page of the side panel: its label, dialog template number, page class
// and how to create it as a child of its tab or rollup control.
struct SidePanelPage
{
    const char* label;
    int dialogId;
    const char* className;
    std::function<QWidget*(QWidget* parent)> create;
};

// The nine tab pages of "地图操作" and the three rollup pages of "状态信息", in order.
std::vector<SidePanelPage> MapOperationsPages(const QString& programFolder);
std::vector<SidePanelPage> StatusInfoPages(const QString& programFolder);
