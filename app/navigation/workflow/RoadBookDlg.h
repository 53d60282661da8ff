#pragma once

#include <QDialog>
#include <QString>

class CKeldaMap;
class QTableWidget;

// The label of a road-book turn code; every code without a label of its own,
// negative ones included, reads "直行".
QString TurnLabel(int turnCode);

// Dialog 235 "行程路书": one row per manoeuvre of the planned route (turn,
// distance in the engine's unit, road name). OK releases the engine's road
// book and fades out; other closes keep it. It opens showing at least
// kVisibleRows rows and grows with the dialog: turn and distance take a fifth
// and a third of the list's width, the name the rest, so nothing scrolls
// sideways.
class CRoadBookDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kListWidth = 480;
    static constexpr int kVisibleRows = 10;

    explicit CRoadBookDlg(CKeldaMap& engine, QWidget* parent = nullptr);

    QTableWidget* List() const { return list_; }
    void Ok();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitColumns();

    CKeldaMap& engine_;
    QTableWidget* list_;
};
