#pragma once

#include "interface/AddressBookEntry.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The modal dialog "地址簿" that edits one address-book entry: name, phone,
// address, type and note. "确定" and "取消" fade the dialog out before it
// closes.
//
//     CDirectoryEntryDlg dialog(parent);
//     dialog.SetFields(fields);
//     if (dialog.exec() == QDialog::Accepted)
//         fields = dialog.Fields();
class CDirectoryEntryDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDirectoryEntryDlg(QWidget* parent = nullptr);

    // Shows the fields; the type drop-down selects the entry's type, none for a code
    // outside the type table.
    void SetFields(const AddressBookEntry& fields);
    // The texts as taken on "确定" and the type as picked last.
    AddressBookEntry Fields() const { return fields_; }

    void accept() override;
    void reject() override;

private:
    QLineEdit* nameEdit_ = nullptr;
    QLineEdit* phoneEdit_ = nullptr;
    QPlainTextEdit* addressEdit_ = nullptr;
    QComboBox* typeBox_ = nullptr;
    QPlainTextEdit* noteEdit_ = nullptr;
    AddressBookEntry fields_;
};

// Opens the entry dialog on `fields`; true with the edited fields on "确定".
bool AskAddressBookEntry(AddressBookEntry& fields, QWidget* parent);
