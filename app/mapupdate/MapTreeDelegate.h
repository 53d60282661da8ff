#pragma once

#include <QStyledItemDelegate>

// Draws an item's state image (its cell number in `stateRole`) in front of
// its normal image, as a tree with two image lists shows it.
class MapTreeDelegate : public QStyledItemDelegate
{
public:
    MapTreeDelegate(int stateRole, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int StateCell(const QModelIndex& index) const;

    int stateRole_;
};
