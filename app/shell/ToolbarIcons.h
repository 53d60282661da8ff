#pragma once

#include <QIcon>

// The 32 x 32 picture of a toolbar button, drawn for its command.
QIcon ToolbarIcon(int command);
