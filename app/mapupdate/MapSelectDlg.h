#pragma once

#include "mapupdate/CatalogueReload.h"
#include "mapupdate/MapSheetCatalogue.h"
#include "mapupdate/SheetSyncOperations.h"
#include "mapupdate/VersionCheck.h"

#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>

class QTreeWidget;

// The map-sheet page, first page of the side panel: the catalogue as a tree
// of regions and sheets. Double-clicking a current sheet moves the map onto
// it; any other sheet opens the download dialog. Handles WM_SHEETS_RELOAD and
// WM_SHEETS_CHECK.
class CMapSelectDlg : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 214;
    static constexpr int kTreeId = 1133;
    static constexpr int kMargin = 8;
    // Item data: the region code or sheet number; and the state image cell.
    static constexpr int kItemDataRole = Qt::UserRole;
    static constexpr int kStateImageRole = Qt::UserRole + 1;

    using DownloadOpener = std::function<void(const MapSheetEntry& entry)>;

    explicit CMapSelectDlg(const QString& programFolder, QWidget* parent = nullptr);
    ~CMapSelectDlg() override;

    // Replace the sheet store and the modal download dialog (tests).
    void SetSheetSyncFactory(SheetSyncFactory factory);
    void SetDownloadOpener(DownloadOpener opener);

    QTreeWidget* Tree() const { return tree_; }
    const MapSheetCatalogue& Catalogue() const { return catalogue_; }
    bool IsVersionCheckRunning() const { return versionCheck_.IsRunning(); }
    // Whether a catalogue reload has yet to reach the tree.
    bool IsCatalogueReloading() const { return reloadsPending_ > 0; }

protected:
    bool event(QEvent* event) override;

private:
    // Reads the catalogue again on the reload's thread, then applies it here;
    // announcePending raises the notice of sheets to download.
    void ReloadCatalogue(bool announcePending);
    // Takes a finished reload (none when it failed) and rebuilds the tree.
    void ApplyCatalogue(std::optional<MapSheetCatalogue> catalogue, bool announcePending);
    void RebuildTree();
    void StartVersionCheck();
    void OnTreeDoubleClick();
    void ShowSheet(int sheet);
    void OpenDownloadDialog(const MapSheetEntry& entry);

    std::filesystem::path programFolder_;
    QTreeWidget* tree_;
    MapSheetCatalogue catalogue_;
    SheetSyncFactory sheetSyncFactory_;
    DownloadOpener downloadOpener_;
    int reloadsPending_ = 0;
    CatalogueReload catalogueReload_;
    // Last member: its thread is stopped before anything else goes.
    VersionCheck versionCheck_;
};
