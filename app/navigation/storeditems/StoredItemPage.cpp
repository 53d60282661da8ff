/*
 * Shows the index as a table and lets the index lead: a change goes to index_ first, and the table
 * follows only if that succeeded; otherwise a message is shown. Saves arrive as a private message
 * carrying the item number, while the name comes from the shared state. Pop-up choices go through
 * RunCommand, which turns a row's attached value into a zero-based position. The page lends its
 * index to others through share_ from the end of construction until it is destroyed.
 */
#include "navigation/storeditems/StoredItemPage.h"

#include "shell/PrivateMessage.h"
#include "widgets/UserPrompts.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;

// The attached value sits on the number cell, where OpenPopup reads it back.
void SetRow(QTableWidget* list, int row, int number, int attached, const QString& name)
{
    auto* numberItem = new QTableWidgetItem(QString::number(number));
    numberItem->setData(StoredItemPage::kAttachedRole, attached);
    list->setItem(row, kNumberColumn, numberItem);
    list->setItem(row, kNameColumn, new QTableWidgetItem(name));
}

} // namespace

// index_ is built from setup_, not from the moved-from parameter, so setup_ must stay declared
// before index_.
StoredItemPage::StoredItemPage(const QString& programFolder, Setup setup, StoredItemShare& share,
                               QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), share_(share),
      index_(programFolder, setup_.indexFile, setup_.dataSuffix),
      list_(new QTableWidget(0, 2, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(list_);

    list_->setHorizontalHeaderLabels({QStringLiteral("次序"), QStringLiteral("名称")});
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_, &QWidget::customContextMenuRequested, this, [this] { OpenPopup(); });
    ResizeColumns();

    // A missing index just gives an empty list without a message. After Unreadable the list is
    // empty too, and the index refuses changes.
    if (index_.Load() == StoredItemIndex::LoadResult::Unreadable)
        Prompts().Message(setup_.unreadableText, UserPrompts::Icon::Exclamation);
    FillList();
    // Shared and published last, once the index is loaded and the list filled.
    share_.index = &index_;
    PublishPage(setup_.role, this);
}

StoredItemPage::~StoredItemPage()
{
    // Clears the pointer only while it is still this page's, so an index shared later by another
    // page is kept.
    if (share_.index == &index_)
        share_.index = nullptr;
}

void StoredItemPage::SetMenuPresenter(MenuPresenter presenter)
{
    menuPresenter_ = std::move(presenter);
}

void StoredItemPage::FillList()
{
    list_->setUpdatesEnabled(false);
    // Dropping all rows first discards the old cells, so no stale attached values survive.
    list_->setRowCount(0);
    const std::vector<IndexEntry>& entries = index_.Entries();
    list_->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const IndexEntry& entry = entries[static_cast<std::size_t>(row)];
        SetRow(list_, row, entry.number, row + 1, entry.name);
    }
    list_->setUpdatesEnabled(true);
}

void StoredItemPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

void StoredItemPage::ResizeColumns()
{
    // "名称" takes what "次序" leaves; the header stretches it on every resize.
    list_->setColumnWidth(kNumberColumn, kNumberColumnWidth);
}

bool StoredItemPage::event(QEvent* event)
{
    const PrivateMessage* message = AsPrivateMessage(event);
    if (message && message->Message() == setup_.savedMessage) {
        OnSaved(static_cast<int>(message->WParam()));
        return true;
    }
    return QWidget::event(event);
}

void StoredItemPage::OnSaved(int number)
{
    if (number <= 0)
        return;
    // Must be worked out before RecordSave, which raises the count. With 3 items, number 4
    // appends, 2 renames, and 5 is refused by RecordSave.
    const bool appended = number > index_.Count();
    if (!index_.RecordSave(number, share_.currentName)) {
        Prompts().Message(setup_.saveFailedText, UserPrompts::Icon::Exclamation);
        return;
    }
    // Read back because RecordSave may have cut the name to fit its field.
    const QString name = index_.NameOf(number);
    if (appended) {
        const int row = std::min(number - 1, list_->rowCount());
        list_->insertRow(row);
        SetRow(list_, row, number, number, name);
    } else if (QTableWidgetItem* item = list_->item(number - 1, kNameColumn)) {
        item->setText(name);
    }
    Prompts().Message(setup_.savedText);
}

void StoredItemPage::OpenPopup()
{
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || index_.Count() == 0)
        return;
    const int row = selected.first()->row();
    const int attached = list_->item(row, kNumberColumn)->data(kAttachedRole).toInt();

    QMenu menu(this);
    const Command commands[] = {Command::Rename, Command::Load, Command::Delete, Command::Clear};
    for (Command command : commands) {
        QAction* action = menu.addAction(setup_.menuTexts[static_cast<int>(command)]);
        // The command travels in the action's data, so the choice does not depend on the menu
        // text.
        action->setData(static_cast<int>(command));
    }
    // The pop-up opens level with the top of the row, two thirds of the list's width along: 200
    // pixels in for a width of 300.
    const QRect rowRect = list_->visualItemRect(list_->item(row, kNumberColumn));
    const QPoint position = list_->viewport()->mapToGlobal(
        QPoint(rowRect.left() + list_->width() * 2 / 3, rowRect.top()));
    // A dismissed menu gives null and nothing runs. The actions belong to the local menu, so the
    // chosen one must be used before this method returns.
    QAction* chosen = menuPresenter_ ? menuPresenter_(menu, position) : menu.exec(position);
    if (chosen)
        RunCommand(static_cast<Command>(chosen->data().toInt()), attached);
}

void StoredItemPage::RunCommand(Command command, int attached)
{
    const int position = attached - 1;
    // Clear needs no item, so only the others are checked; an attached value of 0 gives position
    // -1 and is refused. The item methods below index Entries() unchecked and rely on this.
    if (command != Command::Clear && (position < 0 || position >= index_.Count()))
        return;
    switch (command) {
    case Command::Rename:
        RenameItem(position);
        break;
    case Command::Load:
        LoadItem(position);
        break;
    case Command::Delete:
        DeleteItem(position);
        break;
    case Command::Clear:
        ClearItems();
        break;
    }
}

void StoredItemPage::RenameItem(int position)
{
    const QString old = index_.Entries()[static_cast<std::size_t>(position)].name;
    QString name = old;
    // The prompt edits `name` in place; an unchanged name skips rewriting the index.
    if (!Prompts().AskName(name) || name == old)
        return;
    if (!index_.Rename(position, name)) {
        Prompts().Message(setup_.renameFailedText, UserPrompts::Icon::Exclamation);
        return;
    }
    if (QTableWidgetItem* item = list_->item(position, kNameColumn))
        item->setText(index_.Entries()[static_cast<std::size_t>(position)].name);
}

void StoredItemPage::LoadItem(int position)
{
    const int number = index_.Entries()[static_cast<std::size_t>(position)].number;
    // The map view gets the item's number, which names its data file, not the row position.
    SendPrivateMessage(FindPage(PageRole::MapView), setup_.loadMessage, number);
}

void StoredItemPage::DeleteItem(int position)
{
    // Taken before Remove, after which this position holds the next item or, for the last one,
    // nothing.
    const int number = index_.Entries()[static_cast<std::size_t>(position)].number;
    if (!index_.Remove(position)) {
        Prompts().Message(setup_.deleteFailedText, UserPrompts::Icon::Exclamation);
        return;
    }
    // Later items move down one number, so their rows are rebuilt: after deleting item 2 of 3, the
    // old third row shows number 2 and carries 2.
    FillList();
    SendPrivateMessage(FindPage(PageRole::MapView), setup_.deletedMessage, number);
}

void StoredItemPage::ClearItems()
{
    // On failure the index keeps its entries in memory, so the rows stay as well.
    if (!index_.Clear()) {
        Prompts().Message(setup_.clearFailedText, UserPrompts::Icon::Exclamation);
        return;
    }
    list_->setRowCount(0);
}
