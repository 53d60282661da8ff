#pragma once

#include <QWidget>

class QVBoxLayout;

// A column of pages, each under a header button that expands or collapses it.
class Rollup : public QWidget
{
    Q_OBJECT
public:
    explicit Rollup(QWidget* parent = nullptr);

    // Appends a page under `label`; the rollup owns it. Pages start expanded.
    int AddPage(const QString& label, QWidget* page);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    QWidget* Page(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    QString PageLabel(int index) const;
    void SetExpanded(int index, bool expanded);
    bool IsExpanded(int index) const;

private:
    QVBoxLayout* column_;
    std::vector<QWidget*> pages_;
    std::vector<class QToolButton*> headers_;
};
