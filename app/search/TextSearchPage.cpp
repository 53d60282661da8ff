/*
 * Adds a text field with a button to the common search page. A press sends the selections to the
 * engine, reads the field into the kept text and searches with that copy; Return in the field
 * clicks the button and takes the same path.
 */
#include "search/TextSearchPage.h"

#include "engine/EngineHandle.h"
#include "search/SearchMessages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

CTextSearchPage::CTextSearchPage(const Setup& setup, QWidget* parent)
    : CSearchPage(setup, parent), text_(new QLineEdit(this)),
      searchButton_(new QPushButton(QStringLiteral("搜索"), this))
{
    text_->setObjectName(QStringLiteral("textEdit"));
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    auto* row = new QHBoxLayout;
    row->addWidget(text_, 1);
    row->addWidget(searchButton_);
    AddFieldRow(row);
    connect(searchButton_, &QPushButton::clicked, this, &CTextSearchPage::OnSearchPressed);
    connect(text_, &QLineEdit::returnPressed, searchButton_, &QPushButton::click);
}

bool CTextSearchPage::ReadText()
{
    // An empty field replaces the kept text too.
    keptText_ = text_->text();
    return !keptText_.isEmpty();
}

void CTextSearchPage::ShowKeptText()
{
    text_->setText(keptText_);
}

void CTextSearchPage::WriteKeptValues()
{
    ShowKeptText();
}

void CTextSearchPage::OnSearchPressed()
{
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    // The selections go out before the text is checked, so an empty field still updates them but
    // leaves the result list as it was.
    ApplySelections(*engine);
    if (!ReadText())
        return;
    RunSearch(*engine, ZeroRecordsMessage());
}
