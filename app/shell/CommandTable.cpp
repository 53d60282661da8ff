/*
 * Routes menu and toolbar clicks to registered handlers by integer id. An action made here carries
 * its id as a property; a trigger goes through Execute, while the update methods read the id back
 * and apply State to the action.
 */
#include "shell/CommandTable.h"

#include <QAction>
#include <QMenu>

namespace {
const char* const kCommandProperty = "orvixCommand";
}

CommandTable::CommandTable(QObject* parent) : QObject(parent) {}

void CommandTable::SetHandler(int id, Handler handler)
{
    // QHash::emplace overwrites an existing value, so the last registration for an id wins.
    handlers_.emplace(id, std::move(handler));
}

void CommandTable::SetUpdateRule(int id, UpdateRule rule)
{
    rules_.emplace(id, std::move(rule));
}

void CommandTable::SetCheckable(int id)
{
    checkable_.insert(id);
    // An action made earlier is updated here; one made later reads the set in Action().
    if (QAction* action = actions_.value(id))
        action->setCheckable(true);
}

void CommandTable::Execute(int id)
{
    const auto handler = handlers_.constFind(id);
    // The rule runs again at the click, since the displayed state may be stale.
    if (handler == handlers_.constEnd() || !State(id).enabled)
        return;
    (*handler)();
}

CommandState CommandTable::State(int id) const
{
    CommandState state;
    if (!handlers_.contains(id)) {
        state.enabled = false;
        return state;
    }
    if (const auto rule = rules_.constFind(id); rule != rules_.constEnd())
        (*rule)(state);
    return state;
}

QAction* CommandTable::Action(int id, const QString& text)
{
    QAction*& action = actions_[id];
    // Later callers get the existing action, and their text is ignored.
    if (!action) {
        action = new QAction(text, this);
        action->setProperty(kCommandProperty, id);
        action->setCheckable(checkable_.contains(id));
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    }
    return action;
}

int CommandTable::CommandOf(const QAction* action)
{
    // Separators and foreign actions lack the property, whose invalid QVariant converts to 0.
    return action ? action->property(kCommandProperty).toInt() : 0;
}

void CommandTable::UpdateActions(const QList<QAction*>& actions) const
{
    for (QAction* action : actions) {
        const int id = CommandOf(action);
        if (id == 0)
            continue;
        const CommandState state = State(id);
        action->setEnabled(state.enabled);
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

void CommandTable::UpdateMenu(QMenu* menu) const
{
    UpdateActions(menu->actions());
}

void CommandTable::UpdateOnShow(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
}
