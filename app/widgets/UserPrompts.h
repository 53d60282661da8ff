#pragma once

#include "common/UserPrompts.h"

class QWidget;

// The process-wide prompt service: the Qt dialogs unless a test replaced them.
UserPrompts& Prompts();
// Replaces the service (tests); nullptr restores the Qt dialogs.
void SetPrompts(UserPrompts* prompts);
// Parent window of the Qt dialogs.
void SetPromptParent(QWidget* parent);
