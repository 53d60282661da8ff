#pragma once

#include <QString>

class QWidget;

// Every modal question the program asks goes through this service, so tests can
// answer with a script instead of blocking on a dialog.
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

// The process-wide prompt service: the Qt dialogs unless a test replaced them.
UserPrompts& Prompts();
// Replaces the service (tests); nullptr restores the Qt dialogs.
void SetPrompts(UserPrompts* prompts);
// Parent window of the Qt dialogs.
void SetPromptParent(QWidget* parent);
