/*
 * Lays out a scrolling column in which header buttons and pages alternate. headers_ and pages_ run
 * in parallel, so one index addresses a page and its header. A click on a header and a call from
 * code both go through SetExpanded, which keeps button, arrow and page in step.
 */
#include "widgets/Rollup.h"

#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Rollup::Rollup(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(2, 2, 2, 2);
    column_->setSpacing(2);
    // Takes up the spare height, so the pages stay at the top when some are collapsed.
    column_->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

int Rollup::AddPage(const QString& label, QWidget* page)
{
    auto* header = new QToolButton(this);
    header->setText(label);
    header->setCheckable(true);
    header->setChecked(true);
    header->setArrowType(Qt::DownArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setObjectName(QStringLiteral("rollupHeader"));
    // Taken before the push_back calls below, so it is the position this page is about to get. The
    // lambda keeps it by value, which stays right because pages are only ever appended.
    const int index = PageCount();
    connect(header, &QToolButton::toggled, this,
            [this, index](bool expanded) { SetExpanded(index, expanded); });
    // Keep the stretch last.
    column_->insertWidget(column_->count() - 1, header);
    // count() has grown by the header: for the first page the header goes to 0, the page to 1 and
    // the stretch moves to 2.
    column_->insertWidget(column_->count() - 1, page);
    pages_.push_back(page);
    headers_.push_back(header);
    return index;
}

// An index out of range, negative ones included, makes at() throw std::out_of_range.
QString Rollup::PageLabel(int index) const
{
    return headers_.at(static_cast<std::size_t>(index))->text();
}

void Rollup::SetExpanded(int index, bool expanded)
{
    QToolButton* header = headers_.at(static_cast<std::size_t>(index));
    // When this changes the state, toggled calls SetExpanded again; that inner call finds the
    // state already set, so no further signal follows.
    header->setChecked(expanded);
    header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    pages_.at(static_cast<std::size_t>(index))->setVisible(expanded);
}

bool Rollup::IsExpanded(int index) const
{
    return headers_.at(static_cast<std::size_t>(index))->isChecked();
}
