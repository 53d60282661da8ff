/*
 * Edits a copy of one address-book entry in a modal dialog. SetFields stores the whole entry in
 * fields_ and shows it in the widgets. A pick in the type box writes its code to fields_ at once,
 * while the four texts stay in their edits until accept reads them. AskAddressBookEntry runs the
 * full sequence and writes to the caller's entry only after acceptance, so a cancelled dialog
 * leaves that entry as it was.
 */
#include "search/DirectoryEntryDlg.h"

#include "interface/AddressBookTypeTable.h"
#include "search/SearchCombos.h"
#include "widgets/FadeOut.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* CreateTwoLineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    const QFontMetrics metrics(edit->font());
    const QMargins margins = edit->contentsMargins();
    // Height of two text lines plus the document margin and the widget margins, each counted at
    // top and bottom. With a line spacing of 16, a document margin of 4 and widget margins of 1,
    // this is 32 + 8 + 2 = 42 pixels.
    edit->setFixedHeight(2 * metrics.lineSpacing() +
                         2 * static_cast<int>(edit->document()->documentMargin()) + margins.top() +
                         margins.bottom());
    return edit;
}

} // namespace

CDirectoryEntryDlg::CDirectoryEntryDlg(QWidget* parent)
    : QDialog(parent), nameEdit_(new QLineEdit(this)), phoneEdit_(new QLineEdit(this)),
      addressEdit_(CreateTwoLineEdit(QStringLiteral("addressEdit"), this)),
      typeBox_(new QComboBox(this)), noteEdit_(CreateTwoLineEdit(QStringLiteral("noteEdit"), this))
{
    setWindowTitle(QStringLiteral("地址簿"));
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    phoneEdit_->setObjectName(QStringLiteral("phoneEdit"));
    typeBox_->setObjectName(QStringLiteral("typeBox"));
    FillAddressBookTypeBox(typeBox_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("名称："), nameEdit_);
    form->addRow(QStringLiteral("电话："), phoneEdit_);
    form->addRow(QStringLiteral("地址："), addressEdit_);
    form->addRow(QStringLiteral("类型："), typeBox_);
    form->addRow(QStringLiteral("备注："), noteEdit_);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CDirectoryEntryDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CDirectoryEntryDlg::reject);
    // QComboBox emits activated for a user's pick, not for setCurrentIndex. SetFields can
    // therefore show no selection for an unknown type code without losing it: the code stays in
    // fields_ and is returned unless the user picks another.
    connect(typeBox_, &QComboBox::activated, this,
            [this] { fields_.type = SelectedCode(typeBox_); });
}

void CDirectoryEntryDlg::SetFields(const AddressBookEntry& fields)
{
    // Copying the whole entry first also keeps the members that no widget edits.
    fields_ = fields;
    nameEdit_->setText(fields.name);
    phoneEdit_->setText(fields.phone);
    addressEdit_->setPlainText(fields.address);
    noteEdit_->setPlainText(fields.note);
    typeBox_->setCurrentIndex(AddressBookTypeTable::PositionOf(fields.type));
}

void CDirectoryEntryDlg::accept()
{
    fields_.name = nameEdit_->text();
    fields_.phone = phoneEdit_->text();
    fields_.address = addressEdit_->toPlainText();
    fields_.note = noteEdit_->toPlainText();
    // The texts are already in fields_ when the fade starts, so Fields() is complete by the time
    // exec() returns.
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}

void CDirectoryEntryDlg::reject()
{
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Rejected);
}

bool AskAddressBookEntry(AddressBookEntry& fields, QWidget* parent)
{
    CDirectoryEntryDlg dialog(parent);
    dialog.SetFields(fields);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields = dialog.Fields();
    return true;
}
