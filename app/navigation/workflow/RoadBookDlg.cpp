/*
 * Copies the engine's road book into a three-column table when the dialog is built, translating
 * turn codes to text on the way. The table keeps its own texts, so it does not go back to the
 * engine afterwards. Column widths follow the list's viewport through an event filter, and OK
 * hands the road book back to the engine before the dialog fades.
 */
#include "navigation/workflow/RoadBookDlg.h"

#include "interface/KeldaMap.h"
#include "widgets/FadeOut.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

QString TurnLabel(int turnCode)
{
    switch (turnCode) {
    case 1:
        return QStringLiteral("左转");
    case 2:
        return QStringLiteral("右转");
    case 3:
        return QStringLiteral("左前方转");
    case 4:
        return QStringLiteral("右前方转");
    case 5:
        return QStringLiteral("左方调头");
    case 6:
        return QStringLiteral("右方调头");
    case 7:
        return QStringLiteral("进入主道");
    case 8:
        return QStringLiteral("进入辅道");
    // Codes 9 and 10 have no case, so they take the default label, as 0 does.
    case 11:
        return QStringLiteral("左向偏离轨道");
    case 12:
        return QStringLiteral("右向偏离轨道");
    case 13:
        return QStringLiteral("前方驶入隧道");
    case 14:
        return QStringLiteral("前方驶出隧道");
    case 15:
        return QStringLiteral("前方到达途经点");
    case 16:
        return QStringLiteral("前方到达目的地");
    case 17:
        return QStringLiteral("偏离轨道(需重新调整)");
    case 18:
        return QStringLiteral("调头行驶");
    default:
        return QStringLiteral("直行");
    }
}

CRoadBookDlg::CRoadBookDlg(CKeldaMap& engine, QWidget* parent)
    : QDialog(parent), engine_(engine), list_(new QTableWidget(this))
{
    setWindowTitle(QStringLiteral("行程路书"));
    list_->setObjectName(QStringLiteral("roadBook"));
    list_->setColumnCount(3);
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("转弯"), QStringLiteral("距离"), QStringLiteral("名称")});
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The name column takes what the other two leave; those stay resizable in code, which
    // FitColumns relies on.
    list_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    list_->verticalHeader()->hide();
    // The minimum height is the header, ten default rows and the frame's top and bottom edges;
    // with 30-pixel rows the rows alone take 300.
    list_->setMinimumSize(kListWidth,
                          list_->horizontalHeader()->sizeHint().height() +
                              kVisibleRows * list_->verticalHeader()->defaultSectionSize() +
                              2 * list_->frameWidth());
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const int count = engine_.GetRoadBookCount();
    for (int row = 0; row < count; ++row) {
        int turnCode = 0;
        int distance = 0;
        // The call returns the name and fills turnCode and distance by reference.
        const QString name = engine_.GetRoadBookItem(row, turnCode, distance);
        list_->insertRow(row);
        list_->setItem(row, 0, new QTableWidgetItem(TurnLabel(turnCode)));
        list_->setItem(row, 1, new QTableWidgetItem(QString::number(distance)));
        list_->setItem(row, 2, new QTableWidgetItem(name));
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRoadBookDlg::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    // The width left beside a vertical scroll bar is known only when the list lays it out.
    list_->viewport()->installEventFilter(this);
}

bool CRoadBookDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    // The resize is only observed here; passing it to the base class lets the list still handle
    // it.
    return QDialog::eventFilter(watched, event);
}

void CRoadBookDlg::FitColumns()
{
    // A viewport 480 wide gives 96 for the turn and 160 for the distance, which leaves 224 for the
    // name.
    const int width = list_->viewport()->width();
    list_->horizontalHeader()->resizeSection(0, width / 5);
    list_->horizontalHeader()->resizeSection(1, width / 3);
}

void CRoadBookDlg::Ok()
{
    // The rows stay readable during the fade because their texts are copies.
    engine_.ReleaseRoadBook();
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}
