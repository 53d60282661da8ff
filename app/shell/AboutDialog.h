#pragma once

#include <QDialog>

// The About box (dialog 100); OK fades it out over 500 ms before it closes.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
