/*
 * Shows a one-column table of destination kinds and turns a double-click on a row into a call of
 * the navigate callback. The kind number travels as item data, so the choice does not depend on
 * the label text. ChooseRow lets the callback's result decide whether the dialog closes, and a
 * refused choice can be followed by another.
 */
#include "navigation/workflow/OneKeyNavigationDlg.h"

#include "widgets/FadeOut.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kKindRole = Qt::UserRole;
}

const char* COneKeyNavigationDlg::KindLabel(int kind)
{
    static const char* const labels[kKindCount] = {"医    院", "加 油 站", "停 车 场", "高速入口",
                                                   "超级市场"};
    // Kinds run from 0 to 4; -1 or 5 gives an empty string instead of a read past the array.
    return kind >= 0 && kind < kKindCount ? labels[kind] : "";
}

COneKeyNavigationDlg::COneKeyNavigationDlg(Navigate navigate, QWidget* parent)
    : QDialog(parent), navigate_(std::move(navigate)), list_(new QTableWidget(kKindCount, 1, this))
{
    setWindowTitle(QStringLiteral("一键导航"));
    list_->setObjectName(QStringLiteral("destinations"));
    list_->setHorizontalHeaderLabels({QStringLiteral("目的地")});
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    list_->verticalHeader()->hide();
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int kind = 0; kind < kKindCount; ++kind) {
        auto* item = new QTableWidgetItem(QString::fromUtf8(KindLabel(kind)));
        item->setTextAlignment(Qt::AlignCenter);
        item->setData(kKindRole, kind);
        list_->setItem(kind, 0, item);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    connect(list_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { ChooseRow(row); });
}

void COneKeyNavigationDlg::ChooseRow(int row)
{
    // item() is null for a row outside the table, so ChooseRow(5) returns without calling
    // navigate_, as it does when the callback is empty.
    const QTableWidgetItem* item = list_->item(row, 0);
    if (!item || !navigate_)
        return;
    if (navigate_(item->data(kKindRole).toInt()))
        FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}
