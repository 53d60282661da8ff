#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class QAction;
class QMenu;

// What an update rule decides for a command's menu item or button.
struct CommandState
{
    bool enabled = true;
    bool checked = false;
};

// The one table of commands: id -> handler and id -> update rule. Menus run the
// rules when they are about to show, toolbars on a short idle timer; context
// menus compute their state once when they open. A command without a handler
// is shown disabled.
class CommandTable : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CommandState&)>;

    explicit CommandTable(QObject* parent = nullptr);

    void SetHandler(int id, Handler handler);
    void SetUpdateRule(int id, UpdateRule rule);
    // Items of this command show a check mark when the rule says so.
    void SetCheckable(int id);
    bool HasHandler(int id) const { return handlers_.contains(id); }

    // Runs the handler of `id` if it has one and its rule enables it.
    void Execute(int id);
    // The state the rule gives now; disabled when there is no handler.
    CommandState State(int id) const;

    // The action that triggers `id`, created on first use; menus and toolbars
    // that show the same command share it.
    QAction* Action(int id, const QString& text = {});
    // The command id an action of this table stands for, 0 for others.
    static int CommandOf(const QAction* action);

    // Applies the rules to the actions (and submenus) of `menu` now.
    void UpdateMenu(QMenu* menu) const;
    void UpdateActions(const QList<QAction*>& actions) const;
    // Makes `menu` apply the rules every time it is about to show.
    void UpdateOnShow(QMenu* menu);

private:
    QHash<int, Handler> handlers_;
    QHash<int, UpdateRule> rules_;
    QHash<int, QAction*> actions_;
    QSet<int> checkable_;
};
