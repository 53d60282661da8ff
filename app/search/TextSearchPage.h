#pragma once

#include "search/SearchPage.h"

class QLineEdit;
class QPushButton;

// A search page with a text field and a "搜索" button (first letters or a
// keyword). The page searches with the text as read last, exactly as typed.
class CTextSearchPage : public CSearchPage
{
    Q_OBJECT

protected:
    CTextSearchPage(const Setup& setup, QWidget* parent);

    // Takes the field's text into the kept text; false when it is empty.
    bool ReadText();
    // Shows the kept text in the field again.
    void ShowKeptText();
    const QString& KeptText() const { return keptText_; }

    void WriteKeptValues() override;

private:
    void OnSearchPressed();

    QLineEdit* text_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QString keptText_;
};
