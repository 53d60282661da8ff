/*
 * Checks that a command's state comes from its handler and its update rule together. Without a
 * handler a command is disabled, and a rule that disables it also keeps Execute from running the
 * handler. Rules are asked again at each Execute, and for a menu when it is about to open.
 */
#include "shell/CommandTable.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

TEST(CommandTable, CommandsWithoutHandlerAreDisabled)
{
    CommandTable table;
    EXPECT_FALSE(table.State(32823).enabled);
    table.SetHandler(32863, [] {});
    EXPECT_TRUE(table.State(32863).enabled);
}

TEST(CommandTable, RulesDecideStateAndGateExecution)
{
    CommandTable table;
    int runs = 0;
    bool allowed = false;
    table.SetHandler(1, [&] { ++runs; });
    table.SetUpdateRule(1, [&](CommandState& s) {
        s.enabled = allowed;
        s.checked = allowed;
    });
    table.Execute(1);
    EXPECT_EQ(runs, 0);
    allowed = true;
    table.Execute(1);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(table.State(1).checked);
}

TEST(CommandTable, MenusApplyRulesWhenTheyOpen)
{
    CommandTable table;
    bool on = false;
    table.SetHandler(7, [] {});
    table.SetCheckable(7);
    table.SetUpdateRule(7, [&](CommandState& s) { s.checked = on; });
    QMenu menu;
    QAction* action = table.Action(7, "seven");
    menu.addAction(action);
    table.UpdateOnShow(&menu);
    on = true;
    EXPECT_FALSE(action->isChecked());
    // The signal applies the rule; changing `on` alone left the action unchecked.
    emit menu.aboutToShow();
    EXPECT_TRUE(action->isChecked());
    EXPECT_EQ(CommandTable::CommandOf(action), 7);
    // One action per command, shared by menus and toolbars.
    EXPECT_EQ(table.Action(7), action);
}
