#pragma once

#include <vector>

// One row of the main menu, in order: a top-level menu, a submenu with its
// items, an item or a separator.
struct MainMenuEntry
{
    enum class Kind
    {
        Menu,
        Submenu,
        SubmenuEnd,
        Item,
        Separator
    };
    Kind kind;
    const char* caption; // UTF-8; empty for separators and submenu ends
    int command;         // 0 unless an item
};

const std::vector<MainMenuEntry>& MainMenuTable();

// The main toolbar in order; 0 marks a separator.
const std::vector<int>& MainToolbarCommands();
// Tool tip of a main-toolbar button.
const char* ToolbarToolTip(int command);
