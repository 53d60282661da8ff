#include "shell/view/LayerControlDlg.h"

#include "interface/KeldaMap.h"
#include "widgets/FadeOut.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kNameColumn = 0;
constexpr int kStatusColumn = 1;
constexpr int kStatusWidth = 80;
constexpr int kVisibleRows = 12;
constexpr int kIndexRole = Qt::UserRole;

QString StatusText(bool visible)
{
    return visible ? QStringLiteral("显示") : QStringLiteral("隐藏");
}

} // namespace

CLayerControlDlg::CLayerControlDlg(CKeldaMap& engine, QWidget* parent)
    : QDialog(parent), engine_(engine), groups_(new QComboBox(this)),
      layers_(new QTableWidget(0, 2, this)), show_(new QPushButton(QStringLiteral("显示"), this)),
      hide_(new QPushButton(QStringLiteral("隐藏"), this)),
      ok_(new QPushButton(QStringLiteral("确定"), this))
{
    setWindowTitle(QStringLiteral("图层控制"));
    groups_->setObjectName(QStringLiteral("layerGroups"));
    layers_->setObjectName(QStringLiteral("layers"));
    layers_->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("状态")});
    layers_->setFixedWidth(kListWidth);
    layers_->horizontalHeader()->resizeSection(kNameColumn, kListWidth - 100);
    layers_->horizontalHeader()->resizeSection(kStatusColumn, kStatusWidth);
    layers_->verticalHeader()->hide();
    layers_->setShowGrid(true);
    layers_->setSelectionBehavior(QAbstractItemView::SelectRows);
    layers_->setSelectionMode(QAbstractItemView::SingleSelection);
    layers_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layers_->setMinimumHeight(kVisibleRows * layers_->verticalHeader()->defaultSectionSize() +
                              layers_->horizontalHeader()->sizeHint().height() +
                              2 * layers_->frameWidth());

    const int groupCount = engine_.GetLayerGroupCount();
    for (int group = 0; group < groupCount; ++group)
        groups_->addItem(engine_.GetLayerGroupName(group), group);
    if (groupCount > 0) {
        groups_->setCurrentIndex(0);
        FillList(0);
        shownGroup = 0;
    }
    ClickList();

    connect(groups_, &QComboBox::activated, this, &CLayerControlDlg::ChooseGroup);
    connect(layers_, &QTableWidget::cellClicked, this, &CLayerControlDlg::ClickList);
    connect(layers_, &QTableWidget::itemSelectionChanged, this, &CLayerControlDlg::ClickList);
    connect(show_, &QPushButton::clicked, this, &CLayerControlDlg::ShowLayer);
    connect(hide_, &QPushButton::clicked, this, &CLayerControlDlg::HideLayer);
    connect(ok_, &QPushButton::clicked, this, &CLayerControlDlg::Ok);
    ok_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(show_);
    buttons->addWidget(hide_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groups_);
    layout->addWidget(layers_);
    layout->addLayout(buttons);
}

void CLayerControlDlg::FillList(int group)
{
    layers_->setRowCount(0);
    const int count = engine_.GetLayerCount(group);
    for (int layer = 0; layer < count; ++layer) {
        int visible = 0;
        const QString name = engine_.GetLayerInfo(group, layer, visible);
        layers_->insertRow(layer);
        auto* nameItem = new QTableWidgetItem(name);
        nameItem->setData(kIndexRole, layer);
        layers_->setItem(layer, kNameColumn, nameItem);
        layers_->setItem(layer, kStatusColumn, new QTableWidgetItem(StatusText(visible != 0)));
    }
}

int CLayerControlDlg::SelectedGroup() const
{
    const int index = groups_->currentIndex();
    return index < 0 ? -1 : groups_->itemData(index).toInt();
}

int CLayerControlDlg::SelectedRow() const
{
    const QList<QTableWidgetItem*> selected = layers_->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->row();
}

void CLayerControlDlg::ChooseGroup()
{
    const int group = SelectedGroup();
    if (group < 0 || group == shownGroup)
        return;
    FillList(group);
    shownGroup = group;
    ClickList();
}

void CLayerControlDlg::ClickList()
{
    const int group = SelectedGroup();
    const int row = SelectedRow();
    if (group < 0 || row < 0) {
        // Nothing to switch.
        show_->setEnabled(false);
        hide_->setEnabled(false);
        return;
    }
    int visible = 0;
    engine_.GetLayerInfo(group, layers_->item(row, kNameColumn)->data(kIndexRole).toInt(), visible);
    OfferOtherState(visible != 0);
}

void CLayerControlDlg::OfferOtherState(bool visible)
{
    hide_->setEnabled(visible);
    show_->setEnabled(!visible);
}

void CLayerControlDlg::SwitchSelectedLayer(bool visible)
{
    const int group = SelectedGroup();
    const int row = SelectedRow();
    if (group < 0 || row < 0)
        return;
    layers_->item(row, kStatusColumn)->setText(StatusText(visible));
    engine_.SetLayerVisible(group, layers_->item(row, kNameColumn)->data(kIndexRole).toInt(),
                            visible ? 1 : 0);
    engine_.RefreshLayers();
    OfferOtherState(visible);
}

void CLayerControlDlg::Ok()
{
    for (int entry = 0; entry < groups_->count(); ++entry)
        engine_.CommitLayerGroup(groups_->itemData(entry).toInt());
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}
