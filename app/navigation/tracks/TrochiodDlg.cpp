/*
 * Lists the engine's tracks in a one-column table and runs context-menu commands on the selected
 * one. A choice goes from OpenContextMenu to RunCommand, which fetches the engine afresh, takes
 * the track number from the selected item and passes both on. The numbers in the items hold only
 * while the engine's list stays the same, so deleting and clearing end by filling the table again.
 * The edit dialog and the menu can each be replaced by a callback.
 */
#include "navigation/tracks/TrochiodDlg.h"

#include "engine/EngineHandle.h"
#include "interface/KeldaMap.h"
#include "navigation/tracks/TrochiodEditDlg.h"
#include "navigation/workflow/PlaybackKind.h"
#include "shell/FrameServices.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Overview and replay: draw the track and fit the view to it, keep the
// replayed vehicle in view at real-time speed.
constexpr int kShow = 1;
constexpr int kFit = 1;
constexpr int kFollow = 1;
constexpr int kRealTime = 1;

// Runs the dialog modally and overwrites the values only when it is accepted, so a cancelled edit
// leaves them untouched.
bool RunEditDialog(TrackEdit& edit, QWidget* parent)
{
    CTrochiodEditDlg dialog(edit.name, edit.red, edit.green, edit.blue, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    edit = {dialog.Name(), dialog.Red(), dialog.Green(), dialog.Blue()};
    return true;
}

} // namespace

CTrochiodDlg::CTrochiodDlg(const QString& /*programFolder*/, QWidget* parent)
    : QWidget(parent), list_(new QTableWidget(0, 1, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(list_);

    list_->setHorizontalHeaderLabels({QStringLiteral("名称")});
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names change only through the edit command, which writes them to the engine as well; typing
    // in a cell would alter just the table.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is dropped, since the menu is placed by the selected row.
    connect(list_, &QWidget::customContextMenuRequested, this, [this] { OpenContextMenu(); });

    FillTrackList();
}

void CTrochiodDlg::SetTrackEditor(TrackEditor editor)
{
    editor_ = std::move(editor);
}

void CTrochiodDlg::SetMenuPresenter(MenuPresenter presenter)
{
    menuPresenter_ = std::move(presenter);
}

void CTrochiodDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The side panel's pages exist before the map view has created the engine, and tracks
    // recorded meanwhile belong in the list.
    FillTrackList();
}

void CTrochiodDlg::FillTrackList()
{
    // Clearing comes before the engine check, so without an engine the page is empty and shows no
    // stale rows. It also drops the selection.
    list_->setRowCount(0);
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    const int count = engine->GetTrackCount();
    for (int track = 0; track < count; ++track) {
        auto* item = new QTableWidgetItem(engine->GetTrackName(track));
        // SelectedTrack reads the number from here and not from the row index.
        item->setData(kTrackRole, track);
        list_->insertRow(track);
        // The table takes ownership of the item.
        list_->setItem(track, 0, item);
    }
}

// Single selection in a one-column table gives at most one item, so the first is the whole answer.
int CTrochiodDlg::SelectedTrack() const
{
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(kTrackRole).toInt();
}

void CTrochiodDlg::OpenContextMenu()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("TROCHIOD"));
    // Command 0 stands for a separator, which splits the menu into edit, then overview and replay,
    // then delete and clear.
    const std::pair<int, const char*> items[] = {
        {kEdit, "编辑"}, {0, nullptr},      {kOverview, "概览"}, {kReplay, "回放"},
        {0, nullptr},    {kDelete, "删除"}, {kClear, "清空"},
    };
    for (const auto& [command, text] : items) {
        if (command == 0)
            menu.addSeparator();
        else
            menu.addAction(QString::fromUtf8(text))->setData(command);
    }
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    // Without a selection the menu opens from the list's own top left corner. A row whose corner
    // is at (0, 60) puts it at (100, 60) within the viewport, before mapping to the screen.
    const QPoint corner =
        selected.isEmpty() ? QPoint() : list_->visualItemRect(selected.first()).topLeft();
    const QPoint position = list_->viewport()->mapToGlobal(corner + QPoint(kMenuShift, 0));
    QAction* chosen = menuPresenter_ ? menuPresenter_(menu, position) : menu.exec(position);
    // Null means the menu was dismissed. The actions belong to the local menu, so the command has
    // to be read before this method returns.
    if (chosen)
        RunCommand(chosen->data().toInt());
}

void CTrochiodDlg::RunCommand(int command)
{
    // Overview and replay name what the playback toolbar controls, with or
    // without a track.
    if (command == kOverview)
        playbackKind = playback::kTrackOverview;
    else if (command == kReplay)
        playbackKind = playback::kTrackReplay;

    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    const int track = SelectedTrack();
    switch (command) {
    case kEdit:
        if (track >= 0)
            EditTrack(*engine, track);
        break;
    case kOverview:
        if (track >= 0)
            OverviewTrack(*engine, track);
        break;
    case kReplay:
        if (track >= 0)
            ReplayTrack(*engine, track);
        break;
    case kDelete:
        // Deleting can shift the numbers of the other tracks, so all rows are read again instead
        // of taking out just one.
        if (track >= 0) {
            engine->DeleteTrack(track);
            FillTrackList();
        }
        break;
    case kClear:
        // Clearing needs no selection, and an engine without tracks is left alone.
        if (engine->GetTrackCount() != 0) {
            engine->ClearTracks();
            FillTrackList();
        }
        break;
    default:
        break;
    }
}

void CTrochiodDlg::EditTrack(CKeldaMap& engine, int track)
{
    // The colour is packed as 0xRRGGBB: 0xFF8020 splits into red 255, green 128 and blue 32.
    const std::uint32_t colour = engine.GetTrackColor(track);
    TrackEdit edit{engine.GetTrackName(track), static_cast<int>((colour >> 16) & 0xFF),
                   static_cast<int>((colour >> 8) & 0xFF), static_cast<int>(colour & 0xFF)};
    const bool accepted = editor_ ? editor_(edit) : RunEditDialog(edit, window());
    if (!accepted)
        return;
    engine.SetTrackColor(track, edit.red, edit.green, edit.blue);
    engine.SetTrackName(track, edit.name);
    // Only this cell's text is replaced, which keeps the selection where a refill would lose it.
    // The lookup gives null if the row is gone.
    if (QTableWidgetItem* item = list_->item(track, 0))
        item->setText(edit.name);
}

void CTrochiodDlg::OverviewTrack(CKeldaMap& engine, int track)
{
    FrameServices* frame = Frame();
    // Without a frame nothing changes, neither the engine nor the playback track.
    if (!frame)
        return;
    frame->HidePlaybackToolbar();
    engine.PrepareOverview();
    playbackTrack = track;
    engine.SetTrackOverview(track, kShow, kFit);
}

void CTrochiodDlg::ReplayTrack(CKeldaMap& engine, int track)
{
    FrameServices* frame = Frame();
    if (!frame)
        return;
    frame->ShowPlaybackToolbar();
    // Set before the replay starts, so code reading it from then on finds this track.
    playbackTrack = track;
    engine.StartTrackReplay(track, kFollow, kRealTime);
}
