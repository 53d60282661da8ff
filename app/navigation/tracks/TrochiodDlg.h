#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class CKeldaMap;
class QAction;
class QMenu;
class QTableWidget;

// What the track edit dialog shows and gives back.
struct TrackEdit
{
    QString name;
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The track history page "历史航迹": one row per track of the engine, row i
// carrying track i, and the context menu "TROCHIOD" to edit, overview,
// replay, delete and clear tracks. The engine holds the tracks; the page
// reaches it through the global engine handle. Overview and replay drive the
// playback toolbar through the process-wide playbackKind.
class CTrochiodDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 221;
    static constexpr int kMargin = 8;
    static constexpr int kMenuShift = 100;
    static constexpr int kTrackRole = Qt::UserRole;

    // Context-menu commands.
    static constexpr int kEdit = 32841;
    static constexpr int kOverview = 32842;
    static constexpr int kReplay = 32843;
    static constexpr int kDelete = 32844;
    static constexpr int kClear = 32845;

    // The track keeps no files: the program folder is taken for the side
    // panel's common page signature.
    explicit CTrochiodDlg(const QString& programFolder, QWidget* parent = nullptr);

    QTableWidget* List() const { return list_; }

    // Deletes all rows and lists the engine's tracks again.
    void FillTrackList();
    void RunCommand(int command);

    // Shows the edit dialog with `edit` and waits; true on "确定" with the
    // values as the user left them. Tests script it.
    using TrackEditor = std::function<bool(TrackEdit& edit)>;
    void SetTrackEditor(TrackEditor editor);
    // Shows the context menu at a global position and returns the chosen
    // action; the default runs it modally. Tests script the choice.
    using MenuPresenter = std::function<QAction*(QMenu& menu, const QPoint& globalPosition)>;
    void SetMenuPresenter(MenuPresenter presenter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The track of the selected row, -1 without one.
    int SelectedTrack() const;
    void OpenContextMenu();
    void EditTrack(CKeldaMap& engine, int track);
    void OverviewTrack(CKeldaMap& engine, int track);
    void ReplayTrack(CKeldaMap& engine, int track);

    QTableWidget* list_;
    TrackEditor editor_;
    MenuPresenter menuPresenter_;
};
