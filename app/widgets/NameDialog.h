#pragma once

#include <QDialog>

class QLineEdit;

// The small modal prompt "请输入名称:" with one text field and an "OK" button,
// used to name route lines, waypoints and stored paths.
class NameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NameDialog(const QString& proposal, QWidget* parent = nullptr);

    QString Name() const;

private:
    QLineEdit* edit_;
};
