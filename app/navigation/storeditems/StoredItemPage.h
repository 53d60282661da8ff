#pragma once

#include "navigation/storeditems/StoredItemIndex.h"
#include "navigation/storeditems/StoredItemShare.h"
#include "shell/PageDirectory.h"

#include <QString>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QTableWidget;

// The design the route-line page and the planned-path page share: a report
// list "次序" / "名称" of the stored items, a pop-up to rename, load, delete and
// clear them, and the index kept in step with the list. The page learns of a
// save by its "saved" message and tells the map view of a load or a deletion
// by message.
class StoredItemPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNumberColumnWidth = 30;
    static constexpr int kMargin = 8;
    // Each row's attached value: row + 1 when the list is built from the
    // index, the item's number when the row is added after a save.
    static constexpr int kAttachedRole = Qt::UserRole;

    // Pop-up commands, in menu order.
    enum class Command
    {
        Rename,
        Load,
        Delete,
        Clear
    };

    struct Setup
    {
        PageRole role;
        QString indexFile;  // "index.fci"
        QString dataSuffix; // ".fci"
        int savedMessage;
        int loadMessage;
        int deletedMessage;
        QString menuTexts[4]; // in Command order
        QString savedText;
        QString saveFailedText;
        QString renameFailedText;
        QString deleteFailedText;
        QString clearFailedText;
        QString unreadableText;
    };

    ~StoredItemPage() override;

    const StoredItemIndex& Index() const { return index_; }
    QTableWidget* List() const { return list_; }

    // Shows the pop-up at a global position and returns the chosen action;
    // the default runs it modally. Tests script the choice.
    using MenuPresenter = std::function<QAction*(QMenu& menu, const QPoint& globalPosition)>;
    void SetMenuPresenter(MenuPresenter presenter);

    // Runs a pop-up command on the item whose row carries `attached`.
    void RunCommand(Command command, int attached);

protected:
    StoredItemPage(const QString& programFolder, Setup setup, StoredItemShare& share,
                   QWidget* parent);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList();
    void ResizeColumns();
    void OpenPopup();
    void OnSaved(int number);
    void RenameItem(int position);
    void LoadItem(int position);
    void DeleteItem(int position);
    void ClearItems();

    const Setup setup_;
    StoredItemShare& share_;
    StoredItemIndex index_;
    QTableWidget* list_;
    MenuPresenter menuPresenter_;
};
