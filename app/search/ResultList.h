#pragma once

#include <QStringList>

class QPoint;
class QTableWidget;
class QWidget;

// The report-view lists of the search and address-book pages: one row per
// item, whole-row single selection, grid lines, not editable. Each row's
// first cell carries the row's attached value (a result or entry index).
QTableWidget* CreateReportList(const QStringList& columns, QWidget* parent);

// Appends a row with `cells` whose attached value is `value`.
void AppendReportRow(QTableWidget* list, const QStringList& cells, int value);
// The attached value of the row at `row`; -1 for a row that does not exist.
int ReportRowValue(const QTableWidget* list, int row);
// The first selected row, -1 when none is selected.
int FirstSelectedRow(const QTableWidget* list);
// The attached value of the first selected row; -1 when none is selected.
int SelectedRowValue(const QTableWidget* list);

// Where a list's pop-up menu opens (screen coordinates): 100 pixels right of
// the first selected row's top-left corner, or at `clickPosition` (viewport
// coordinates) when no row is selected.
QPoint ReportListPopupPosition(const QTableWidget* list, const QPoint& clickPosition);
