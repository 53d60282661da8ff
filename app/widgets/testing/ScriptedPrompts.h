#pragma once

#include "widgets/UserPrompts.h"

#include <QStringList>
#include <deque>
#include <optional>

// Answers the program's questions from a script and records what was asked.
// Installs itself as the prompt service for its lifetime.
class ScriptedPrompts : public UserPrompts
{
public:
    ScriptedPrompts() { SetPrompts(this); }
    ~ScriptedPrompts() override { SetPrompts(nullptr); }

    QStringList messages;      // texts of the message boxes, in order
    QStringList nameProposals; // names the name dialog proposed
    QStringList questions;     // texts of the yes/no questions
    // Answers of the name dialog: a text for OK, nullopt for closing it. Empty
    // script = OK with the proposal.
    std::deque<std::optional<QString>> names;
    std::deque<bool> confirmations; // empty script = yes

    void Message(const QString& text, Icon) override { messages << text; }

    bool AskName(QString& name) override
    {
        nameProposals << name;
        if (names.empty())
            return true;
        const std::optional<QString> answer = names.front();
        names.pop_front();
        if (!answer)
            return false;
        name = *answer;
        return true;
    }

    bool Confirm(const QString& text) override
    {
        questions << text;
        if (confirmations.empty())
            return true;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
};
