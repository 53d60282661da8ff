#pragma once

#include <QString>

// Every modal question the program asks goes through this interface, so tests
// can answer with a script instead of blocking on a dialog. The Qt dialogs and
// the process-wide service are in widgets/UserPrompts.h.
class UserPrompts
{
public:
    enum class Icon
    {
        Information,
        Exclamation,
        Warning,
        Question
    };

    virtual ~UserPrompts() = default;

    // A message box with one OK button.
    virtual void Message(const QString& text, Icon icon = Icon::Information) = 0;
    // The name dialog "请输入名称:" proposing `name`; true with the typed text on OK.
    virtual bool AskName(QString& name) = 0;
    // A yes/no question; true for yes.
    virtual bool Confirm(const QString& text) = 0;
};
