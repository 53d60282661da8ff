#pragma once

#include "search/DirectoryEntryDlg.h"

#include <QWidget>
#include <functional>

class CKeldaMap;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;

// The address-book page (tab "地址簿"): lists the engine's address book, shows
// the details of the entry clicked last, and edits, deletes, locates and
// routes to entries from the list's pop-up menu.
//
// The page reads the book when it is created (or, if the engine does not
// exist yet, when it is first shown) and again after each of its own edits,
// deletions and clearings.
class CDirectoryDlg : public QWidget
{
    Q_OBJECT

public:
    explicit CDirectoryDlg(QWidget* parent = nullptr);
    ~CDirectoryDlg() override;

    // How "编辑" lets the user change an entry: true with the new fields when
    // confirmed. The entry dialog unless replaced.
    using EntryEditor = std::function<bool(AddressBookEntry& fields)>;
    void SetEntryEditor(EntryEditor editor);

    // Re-reads the book into the list.
    void FillList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateMenu();
    void OpenMenu(const QPoint& position);
    void ShowEntry(CKeldaMap& engine, int index);
    void OnEntryClicked();
    void OnEdit();
    void OnDelete();
    void OnClear();
    void OnLocate();
    // "起点" or "终点" at the entry, labelled with its name.
    void OnRoutePoint(bool start);
    void OnMarkAll();
    void OnHideAll();
    bool EditEntry(AddressBookEntry& fields);

    QTableWidget* list_ = nullptr;
    QPlainTextEdit* addressView_ = nullptr;
    QLineEdit* phoneView_ = nullptr;
    QLineEdit* typeView_ = nullptr;
    QPlainTextEdit* noteView_ = nullptr;
    QMenu* menu_ = nullptr;
    EntryEditor editor_;
};
