/*
 * Answers the program's prompts with modal Qt dialogs unless another service is set. Prompts()
 * chooses anew on each call, so a replacement counts from the next call on. The parent window is
 * stored in the Qt service even while a replacement is active.
 */
#include "widgets/UserPrompts.h"

#include "widgets/NameDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

const char* const kCaption = "Orvix2009";

class QtUserPrompts : public UserPrompts
{
public:
    // Becomes null when the window is destroyed, so later dialogs open without a parent instead of
    // using a dangling pointer.
    QPointer<QWidget> parent;

    void Message(const QString& text, Icon icon) override
    {
        QMessageBox box(ToQtIcon(icon), kCaption, text, QMessageBox::Ok, parent);
        box.exec();
    }

    // name carries the proposal in and the answer out; it is assigned only after the dialog was
    // accepted.
    bool AskName(QString& name) override
    {
        NameDialog dialog(name, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        name = dialog.Name();
        return true;
    }

    bool Confirm(const QString& text) override
    {
        // Closing the box without choosing counts as no, since only Yes compares equal.
        return QMessageBox::question(parent, kCaption, text) == QMessageBox::Yes;
    }

private:
    // Qt has one warning icon, so Exclamation and Warning share it. Information leaves the switch
    // for the final return, which also covers a value outside the enum.
    static QMessageBox::Icon ToQtIcon(Icon icon)
    {
        switch (icon) {
        case Icon::Exclamation:
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Information:
            break;
        }
        return QMessageBox::Information;
    }
};

QtUserPrompts& QtPrompts()
{
    static QtUserPrompts prompts;
    return prompts;
}

// Not owned: the object must outlive its use here, until SetPrompts is called with another one or
// nullptr.
UserPrompts* g_prompts = nullptr;

} // namespace

UserPrompts& Prompts()
{
    return g_prompts ? *g_prompts : QtPrompts();
}

void SetPrompts(UserPrompts* prompts)
{
    g_prompts = prompts;
}

void SetPromptParent(QWidget* parent)
{
    QtPrompts().parent = parent;
}
