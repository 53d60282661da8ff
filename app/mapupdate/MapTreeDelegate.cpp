/*
 * Paints a row in two steps when it has a state image: first the background and the image, then
 * the normal item shifted to the right. A row without one goes straight to the base class.
 * sizeHint adds the same width that paint takes away, so the text keeps its room.
 */
#include "mapupdate/MapTreeDelegate.h"

#include "mapupdate/MapTreeImages.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int kGap = 2;

} // namespace

MapTreeDelegate::MapTreeDelegate(int stateRole, QObject* parent)
    : QStyledItemDelegate(parent), stateRole_(stateRole)
{
}

int MapTreeDelegate::StateCell(const QModelIndex& index) const
{
    return index.data(stateRole_).toInt();
}

void MapTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const QPixmap state = MapTreeStatePixmap(StateCell(index));
    if (state.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background runs under the state image too.
    QStyleOptionViewItem background(option);
    // Fills in the index's own background and other item data, which the plain option lacks.
    initStyleOption(&background, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // Centred vertically: a row 20 high puts the 16-pixel image 2 below its top.
    const QRect cell(option.rect.left(),
                     option.rect.top() + (option.rect.height() - kMapTreeImageSize) / 2,
                     kMapTreeImageSize, kMapTreeImageSize);
    painter->drawPixmap(cell, state);
    QStyleOptionViewItem rest(option);
    // QRect::right() is the last column inside, hence the 1: with the row at 0 the cell ends at 15
    // and the rest starts at 18.
    rest.rect.setLeft(cell.right() + 1 + kGap);
    QStyledItemDelegate::paint(painter, rest, index);
}

QSize MapTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (StateCell(index) != kNoStateImage)
        size.setWidth(size.width() + kMapTreeImageSize + kGap);
    return size;
}
