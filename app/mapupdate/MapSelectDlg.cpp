/*
 * Lists the map sheets by region in a tree; a double-click shows a sheet that is current and
 * downloads one that is not. A version check or a closed download dialog leads to ReloadCatalogue,
 * whose result comes back as a queued call to ApplyCatalogue, which replaces catalogue_ and
 * rebuilds the tree from it. Tree items carry region and sheet numbers rather than pointers into
 * the catalogue, so a double-click looks its sheet up afresh and a replaced catalogue leaves no
 * item dangling.
 */
#include "mapupdate/MapSelectDlg.h"

#include "engine/EngineHandle.h"
#include "interface/KeldaMap.h"
#include "interface/RegionTable.h"
#include "mapupdate/MapDownloadDlg.h"
#include "mapupdate/MapDownloadWorker.h"
#include "mapupdate/MapServer.h"
#include "mapupdate/MapTreeDelegate.h"
#include "mapupdate/MapTreeImages.h"
#include "mapupdate/SheetSyncAdapter.h"
#include "shell/FrameServices.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"

#include <QIcon>
#include <QMetaObject>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The selected pixmap is set explicitly because Qt would otherwise derive a tinted one from the
// normal pixmap. Passing the same cell twice, as for the root, keeps the picture unchanged on
// selection.
QIcon CellIcon(int normalCell, int selectedCell)
{
    QIcon icon;
    icon.addPixmap(MapTreeNormalPixmap(normalCell), QIcon::Normal);
    icon.addPixmap(MapTreeNormalPixmap(selectedCell), QIcon::Selected);
    return icon;
}

} // namespace

// The factory and the opener start with working defaults, which the two setters can replace.
CMapSelectDlg::CMapSelectDlg(const QString& programFolder, QWidget* parent)
    : QWidget(parent), programFolder_(programFolder.toStdString()), tree_(new QTreeWidget(this)),
      sheetSyncFactory_(&MakeSheetSync),
      downloadOpener_([this](const MapSheetEntry& entry) { OpenDownloadDialog(entry); }),
      catalogueReload_(programFolder_), versionCheck_(programFolder_)
{
    setObjectName(QStringLiteral("CMapSelectDlg"));
    tree_->setObjectName(QStringLiteral("tree%1").arg(kTreeId));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(kMapTreeImageSize, kMapTreeImageSize));
    // The delegate gets the role under which RebuildTree stores each item's state image, so both
    // must use the same one.
    tree_->setItemDelegate(new MapTreeDelegate(kStateImageRole, tree_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(tree_);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { OnTreeDoubleClick(); });
    PublishPage(PageRole::MapSheets, this);
    // Runs while the page is being built, before a double-click on it can start a download whose
    // files this would delete.
    RemoveDownloadLeftovers(programFolder_);
}

CMapSelectDlg::~CMapSelectDlg() = default;

// The factory serves later reloads and is handed to each download dialog. ReloadCatalogue calls it
// without a test, so it must be callable, though it may return null.
void CMapSelectDlg::SetSheetSyncFactory(SheetSyncFactory factory)
{
    sheetSyncFactory_ = std::move(factory);
}

// The opener must return only when the download is over, since the double-click handler reloads
// the catalogue straight after it.
void CMapSelectDlg::SetDownloadOpener(DownloadOpener opener)
{
    downloadOpener_ = std::move(opener);
}

bool CMapSelectDlg::event(QEvent* event)
{
    if (const PrivateMessage* message = AsPrivateMessage(event)) {
        switch (message->Message()) {
        case WM_SHEETS_RELOAD:
            ReloadCatalogue(true);
            return true;
        case WM_SHEETS_CHECK:
            StartVersionCheck();
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

// Without a sheet library the tree is redrawn from the catalogue already held, and no reload is
// counted as pending.
void CMapSelectDlg::ReloadCatalogue(bool announcePending)
{
    std::unique_ptr<SheetSyncOperations> sheetSync = sheetSyncFactory_();
    if (!sheetSync) {
        RebuildTree();
        return;
    }
    // Balanced by the decrement in ApplyCatalogue, which comes before its test for an empty
    // result, so a failed reload is counted off too.
    ++reloadsPending_;
    catalogueReload_.Start(std::move(sheetSync), [this, announcePending](
                                                     std::optional<MapSheetCatalogue> catalogue) {
        // The inner lambda is not mutable, so a catalogue captured by value would be const and
        // could not be moved out; through the shared pointer it can.
        auto finished = std::make_shared<std::optional<MapSheetCatalogue>>(std::move(catalogue));
        // Queued to this page: a page already gone drops the call with it.
        QMetaObject::invokeMethod(
            this,
            [this, announcePending, finished] {
                ApplyCatalogue(std::move(*finished), announcePending);
            },
            Qt::QueuedConnection);
    });
}

// An empty result keeps the previous catalogue. At most one notice appears: damaged sheets take
// precedence over pending downloads, and announcePending set to false silences both.
void CMapSelectDlg::ApplyCatalogue(std::optional<MapSheetCatalogue> catalogue, bool announcePending)
{
    --reloadsPending_;
    if (!catalogue) {
        RebuildTree();
        return;
    }
    catalogue_ = std::move(*catalogue);
    RebuildTree();
    FrameServices* frame = Frame();
    if (frame == nullptr || !announcePending)
        return;
    if (!catalogue_.DamagedSheetNames().empty())
        frame->ShowNotifier(DamagedSheetsNotice(catalogue_.DamagedSheetNames()));
    else if (catalogue_.DownloadPending())
        frame->ShowNotifier(QStringLiteral("存在可下载的地图!"));
}

void CMapSelectDlg::RebuildTree()
{
    // The user's open regions stay open across reloads.
    QSet<int> expandedRegions;
    // Regions are remembered by number because clear() deletes the items. On the first build there
    // is no old root, so every region starts closed.
    if (QTreeWidgetItem* oldRoot = tree_->topLevelItem(0)) {
        for (int i = 0; i < oldRoot->childCount(); ++i) {
            if (oldRoot->child(i)->isExpanded())
                expandedRegions.insert(oldRoot->child(i)->data(0, kItemDataRole).toInt());
        }
    }
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("地图")});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setIcon(0, CellIcon(kRootImage, kRootImage));

    const QIcon layers = CellIcon(kLayersImage, kLayersSelectedImage);
    for (const auto& [region, sheets] : catalogue_.SheetsByRegion()) {
        auto* regionItem = new QTreeWidgetItem(root, {RegionTable::DistrictLabel(region)});
        regionItem->setIcon(0, layers);
        regionItem->setData(0, kItemDataRole, region);
        bool anyCurrent = false;
        for (const auto& [sheet, entry] : sheets) {
            auto* sheetItem = new QTreeWidgetItem(regionItem, {entry.name});
            sheetItem->setIcon(0, layers);
            sheetItem->setData(0, kItemDataRole, sheet);
            sheetItem->setData(0, kStateImageRole,
                               entry.current ? kSheetCurrent : kSheetToDownload);
            // One current sheet is enough to mark the region: with sheets current, missing,
            // missing it gets kRegionSomethingCurrent.
            anyCurrent = anyCurrent || entry.current;
        }
        regionItem->setData(0, kStateImageRole,
                            anyCurrent ? kRegionSomethingCurrent : kRegionNothingCurrent);
        regionItem->setExpanded(expandedRegions.contains(region));
    }
    root->setExpanded(true);
}

// The server setting is read again for each request. The reload is posted as a message, so it
// arrives through event() and announces its findings; the failure notice is likewise queued to run
// from the page's event loop.
void CMapSelectDlg::StartVersionCheck()
{
    // A check already under way is left to finish; this one is dropped.
    // A silent failure would read as "no updates".
    versionCheck_.Start(
        ReadMapServerSetting(programFolder_),
        [this] { PostPrivateMessage(this, WM_SHEETS_RELOAD); },
        [this] {
            QMetaObject::invokeMethod(
                this,
                [] {
                    if (FrameServices* frame = Frame())
                        frame->ShowNotifier(QStringLiteral("连接地图服务器失败!"));
                },
                Qt::QueuedConnection);
        });
}

void CMapSelectDlg::OnTreeDoubleClick()
{
    // The handler works from the selection, not from the item the signal passes, and the selection
    // may be empty.
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.front();
    // The root and the regions carry no sheet.
    if (item == nullptr || item->parent() == nullptr || item->childCount() > 0)
        return;
    // The lookup can fail, as the number comes from the tree and not from the catalogue itself;
    // the double-click is then ignored.
    const MapSheetEntry* entry = catalogue_.FindSheet(item->data(0, kItemDataRole).toInt());
    if (entry == nullptr)
        return;
    if (entry->current) {
        ShowSheet(entry->sheet);
        return;
    }
    // A copy: a reload while the dialog runs rebuilds the catalogue.
    const MapSheetEntry chosen = *entry;
    // The default opener runs a nested event loop, in which a queued ApplyCatalogue can replace
    // catalogue_ and leave entry dangling; neither may be used after this call.
    downloadOpener_(chosen);
    // The tree shows what the download changed; the sheets still to download
    // were announced already.
    ReloadCatalogue(false);
}

// The search pages are told only after the engine has been given the sheet; without an engine
// nothing is sent.
void CMapSelectDlg::ShowSheet(int sheet)
{
    CKeldaMap* engine = GetEngine();
    if (engine == nullptr)
        return;
    engine->ShowMapSheet(sheet);
    for (PageRole role : {PageRole::CategorySearch, PageRole::KeywordSearch,
                          PageRole::InitialsSearch, PageRole::NearbySearch})
        SendPrivateMessage(FindPage(role), WM_MAP_SHEET_SHOWN);
}

// exec() blocks until the dialog closes. Its result is not needed, because the caller reloads the
// catalogue after success, failure and dismissal alike. Using window() as parent places the dialog
// over the whole top-level window rather than this page.
void CMapSelectDlg::OpenDownloadDialog(const MapSheetEntry& entry)
{
    CMapDownloadDlg dialog(QString::fromStdString(programFolder_.string()),
                           {entry.sheet, entry.region, entry.name},
                           ReadMapServerSetting(programFolder_), sheetSyncFactory_, window());
    dialog.exec();
}
