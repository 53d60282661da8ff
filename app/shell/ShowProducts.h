#pragma once

#include <QWidget>

// The information page: the product page shipped beside the program, shown in
// a browser view that fills the page.
class CShowProducts : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 100;

    CShowProducts(const QString& programFolder, QWidget* parent = nullptr);
};
