#pragma once

#include <QWidget>

// The information page: the product page shipped beside the program, shown in
// a browser view that fills the page.
class CShowProducts : public QWidget
{
    Q_OBJECT
public:
    CShowProducts(const QString& programFolder, QWidget* parent = nullptr);
};
