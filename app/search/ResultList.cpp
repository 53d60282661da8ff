/*
 * Builds and reads single-selection tables whose rows each carry an integer in the Qt::UserRole
 * data of their first cell. AppendReportRow stores that integer, and ReportRowValue and
 * SelectedRowValue hand it back, so callers can go from a selected row to their own item without
 * parsing its text.
 */
#include "search/ResultList.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

constexpr int kPopupOffsetX = 100;
constexpr int kRowPadding = 6;

} // namespace

QTableWidget* CreateReportList(const QStringList& columns, QWidget* parent)
{
    auto* list = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    list->setHorizontalHeaderLabels(columns);
    list->verticalHeader()->hide();
    // Report-view rows: one line of text each.
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + kRowPadding);
    list->horizontalHeader()->setHighlightSections(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

void AppendReportRow(QTableWidget* list, const QStringList& cells, int value)
{
    const int row = list->rowCount();
    list->insertRow(row);
    // Cells beyond the last column are dropped, and columns without a cell get no item. With an
    // empty `cells` the row would have no first item, so its value would be lost and read back as
    // -1.
    for (int column = 0; column < cells.size() && column < list->columnCount(); ++column) {
        auto* item = new QTableWidgetItem(cells.at(column));
        if (column == 0)
            item->setData(Qt::UserRole, value);
        list->setItem(row, column, item);
    }
}

int ReportRowValue(const QTableWidget* list, int row)
{
    const QTableWidgetItem* item = row >= 0 ? list->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

int FirstSelectedRow(const QTableWidget* list)
{
    int first = -1;
    // Selecting a row selects every item in it, so the same row can come up several times. The
    // loop takes the smallest row number and does not depend on the order of the items.
    for (const QTableWidgetItem* item : list->selectedItems()) {
        if (first < 0 || item->row() < first)
            first = item->row();
    }
    return first;
}

int SelectedRowValue(const QTableWidget* list)
{
    return ReportRowValue(list, FirstSelectedRow(list));
}

QPoint ReportListPopupPosition(const QTableWidget* list, const QPoint& clickPosition)
{
    const int row = FirstSelectedRow(list);
    if (row < 0)
        return list->viewport()->mapToGlobal(clickPosition);
    const QRect rowRect = list->visualRect(list->model()->index(row, 0));
    // visualRect gives viewport coordinates, hence the mapping through the viewport rather than
    // the list, whose header would shift the result. A row starting at (0, 40) opens the menu at
    // viewport point (100, 40).
    return list->viewport()->mapToGlobal(rowRect.topLeft() + QPoint(kPopupOffsetX, 0));
}
