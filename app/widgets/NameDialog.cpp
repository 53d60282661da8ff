/*
 * Builds a one-field prompt with the proposal preselected, so typing replaces it. The name is
 * returned as it stands, untrimmed and even after a dismissal, so callers must go by the dialog's
 * result.
 */
#include "widgets/NameDialog.h"

#include "widgets/FadeOut.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NameDialog::NameDialog(const QString& proposal, QWidget* parent)
    : QDialog(parent), edit_(new QLineEdit(proposal, this))
{
    setWindowTitle(QStringLiteral("Orvix2009"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入名称:"), this));
    layout->addWidget(edit_, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    edit_->selectAll();
}

QString NameDialog::Name() const
{
    return edit_->text();
}
