#pragma once

#include <QDialog>
#include <functional>

class QTableWidget;

// Dialog 236 "一键导航": the five place kinds; a double-click on one navigates
// to the nearest place of that kind and closes the dialog when the engine
// found a route. Otherwise the dialog stays open and says nothing.
class COneKeyNavigationDlg : public QDialog
{
    Q_OBJECT
public:
    // The kinds in list order: 0 hospital, 1 fuel station, 2 car park,
    // 3 expressway entrance, 4 supermarket.
    static constexpr int kKindCount = 5;
    static const char* KindLabel(int kind);

    // `navigate` (kind) -> true when a route to the nearest place is running.
    using Navigate = std::function<bool(int kind)>;
    explicit COneKeyNavigationDlg(Navigate navigate, QWidget* parent = nullptr);

    QTableWidget* List() const { return list_; }
    // A double-click on `row`.
    void ChooseRow(int row);

private:
    Navigate navigate_;
    QTableWidget* list_;
};
