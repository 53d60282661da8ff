/*
 * Shows the engine's address book as a list with a details form below it and a pop-up menu of
 * actions. Each row carries its entry's index in the book; handlers read it back with
 * SelectedRowValue, where a negative value means no selection, and pass it to the engine. The
 * engine is fetched anew in each handler and may be null, in which case nothing is done. Editing,
 * deleting and clearing end in FillList, so that the rows and their indexes match the book again.
 */
#include "search/DirectoryDlg.h"

#include "engine/EngineHandle.h"
#include "interface/AddressBookTypeTable.h"
#include "interface/KeldaMap.h"
#include "search/ResultList.h"
#include "widgets/UserPrompts.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 8;
constexpr int kDetailLines = 2;

QPlainTextEdit* CreateMultiLineView(const QString& name, QWidget* parent)
{
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    const QFontMetrics metrics(view->font());
    const QMargins margins = view->contentsMargins();
    // Room for exactly kDetailLines lines of text plus the document margin and the widget's
    // margins above and below. With a line spacing of 16, a document margin of 4 and widget
    // margins of 1 this gives 2 * 16 + 2 * 4 + 1 + 1 = 42.
    view->setFixedHeight(kDetailLines * metrics.lineSpacing() +
                         2 * static_cast<int>(view->document()->documentMargin()) + margins.top() +
                         margins.bottom());
    return view;
}

QLineEdit* CreateLineView(const QString& name, QWidget* parent)
{
    auto* view = new QLineEdit(parent);
    view->setObjectName(name);
    view->setReadOnly(true);
    return view;
}

} // namespace

CDirectoryDlg::CDirectoryDlg(QWidget* parent)
    : QWidget(parent), list_(CreateReportList({QStringLiteral("名称")}, this)),
      addressView_(CreateMultiLineView(QStringLiteral("addressView"), this)),
      phoneView_(CreateLineView(QStringLiteral("phoneView"), this)),
      typeView_(CreateLineView(QStringLiteral("typeView"), this)),
      noteView_(CreateMultiLineView(QStringLiteral("noteView"), this))
{
    list_->setObjectName(QStringLiteral("entryList"));
    list_->horizontalHeader()->setStretchLastSection(true);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("地址:"), addressView_);
    details->addRow(QStringLiteral("电话:"), phoneView_);
    details->addRow(QStringLiteral("类型:"), typeView_);
    details->addRow(QStringLiteral("备注:"), noteView_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    // The stretch of 1 gives spare height to the list; the multi-line details have a fixed height.
    layout->addWidget(list_, 1);
    layout->addLayout(details);

    CreateMenu();
    connect(list_, &QTableWidget::clicked, this, &CDirectoryDlg::OnEntryClicked);
    connect(list_, &QWidget::customContextMenuRequested, this, &CDirectoryDlg::OpenMenu);
    // Leaves the list empty if there is no engine yet; showEvent fills it later.
    FillList();
}

CDirectoryDlg::~CDirectoryDlg()
{
    // The engine may already be gone when the page is destroyed, and then there is nothing to
    // release.
    if (CKeldaMap* engine = GetEngine())
        engine->ReleaseAddressBook();
}

void CDirectoryDlg::SetEntryEditor(EntryEditor editor)
{
    editor_ = std::move(editor);
}

// Rebuilds all rows from the book. Without an engine it returns before clearing, so existing rows
// stay. Dropping the rows also drops the selection, so a caller that needs the index afterwards
// must have read it before.
void CDirectoryDlg::FillList()
{
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    list_->setRowCount(0);
    const int count = engine->GetAddressBookCount();
    // Painting is held back while rows are appended, so a long book is drawn once rather than row
    // by row.
    list_->setUpdatesEnabled(false);
    for (int index = 0; index < count; ++index)
        AppendReportRow(list_, {engine->GetAddressBookName(index)}, index);
    list_->setUpdatesEnabled(true);
}

void CDirectoryDlg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page exists before the map view has created the engine, and entries saved from the
    // map or the search pages meanwhile belong in the list.
    FillList();
}

void CDirectoryDlg::CreateMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("entryMenu"));
    connect(menu_->addAction(QStringLiteral("编辑")), &QAction::triggered, this,
            &CDirectoryDlg::OnEdit);
    connect(menu_->addAction(QStringLiteral("删除")), &QAction::triggered, this,
            &CDirectoryDlg::OnDelete);
    connect(menu_->addAction(QStringLiteral("清空")), &QAction::triggered, this,
            &CDirectoryDlg::OnClear);
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("定位")), &QAction::triggered, this,
            &CDirectoryDlg::OnLocate);
    // The lambda supplies the start flag. Connected directly, OnRoutePoint(bool) would receive the
    // checked state that triggered carries, which is false for a plain action.
    connect(menu_->addAction(QStringLiteral("起点")), &QAction::triggered, this,
            [this] { OnRoutePoint(true); });
    connect(menu_->addAction(QStringLiteral("终点")), &QAction::triggered, this,
            [this] { OnRoutePoint(false); });
    menu_->addSeparator();
    connect(menu_->addAction(QStringLiteral("标注所有")), &QAction::triggered, this,
            &CDirectoryDlg::OnMarkAll);
    connect(menu_->addAction(QStringLiteral("不显示所有")), &QAction::triggered, this,
            &CDirectoryDlg::OnHideAll);
}

void CDirectoryDlg::OpenMenu(const QPoint& position)
{
    // The position arrives relative to the list while popup() wants screen coordinates. popup()
    // returns at once; the choice comes later through the action's triggered signal.
    menu_->popup(ReportListPopupPosition(list_, position));
}

void CDirectoryDlg::ShowEntry(CKeldaMap& engine, int index)
{
    phoneView_->setText(engine.GetAddressBookPhone(index));
    addressView_->setPlainText(engine.GetAddressBookAddress(index));
    noteView_->setPlainText(engine.GetAddressBookNote(index));
    typeView_->setText(AddressBookTypeTable::Label(engine.GetAddressBookType(index)));
}

void CDirectoryDlg::OnEntryClicked()
{
    const int index = SelectedRowValue(list_);
    CKeldaMap* engine = GetEngine();
    if (index >= 0 && engine)
        ShowEntry(*engine, index);
}

// Reads the entry into before, lets the user change a copy, and compares the two field by field.
// Changing just the phone number leads to a single SetAddressBookPhone call; cancelling writes
// nothing and leaves the list as it is.
void CDirectoryDlg::OnEdit()
{
    const int index = SelectedRowValue(list_);
    CKeldaMap* engine = GetEngine();
    if (index < 0 || !engine)
        return;
    AddressBookEntry before;
    before.phone = engine->GetAddressBookPhone(index);
    before.address = engine->GetAddressBookAddress(index);
    before.note = engine->GetAddressBookNote(index);
    before.name = engine->GetAddressBookName(index);
    before.type = engine->GetAddressBookType(index);
    AddressBookEntry after = before;
    if (!EditEntry(after))
        return;
    // Only what the user changed is written.
    if (after.phone != before.phone)
        engine->SetAddressBookPhone(index, after.phone);
    if (after.address != before.address)
        engine->SetAddressBookAddress(index, after.address);
    if (after.note != before.note)
        engine->SetAddressBookNote(index, after.note);
    if (after.name != before.name)
        engine->SetAddressBookName(index, after.name);
    if (after.type != before.type)
        engine->SetAddressBookType(index, after.type);
    FillList();
    // Uses the index read at the start, since refilling the list has cleared the selection.
    ShowEntry(*engine, index);
}

bool CDirectoryDlg::EditEntry(AddressBookEntry& fields)
{
    // An empty editor_ selects the standard entry dialog, so passing an empty function to
    // SetEntryEditor restores it.
    return editor_ ? editor_(fields) : AskAddressBookEntry(fields, this);
}

void CDirectoryDlg::OnDelete()
{
    const int index = SelectedRowValue(list_);
    CKeldaMap* engine = GetEngine();
    if (index < 0 || !engine)
        return;
    engine->DeleteAddressBookEntry(index);
    // The rows still hold the indexes from before the deletion until this refill.
    FillList();
}

void CDirectoryDlg::OnClear()
{
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    engine->ClearAddressBook();
    FillList();
}

void CDirectoryDlg::OnLocate()
{
    const int index = SelectedRowValue(list_);
    CKeldaMap* engine = GetEngine();
    if (index < 0 || !engine)
        return;
    engine->ShowAddressBookEntry(index, ShowMode::CentreAndMark, 0);
}

// Unlike the other entry actions, this one tells the user when no row is selected, and does so
// even without an engine. Otherwise it hands the entry's coordinates and name to the engine as
// start or end, snapped to a road, and centres the map on the entry.
void CDirectoryDlg::OnRoutePoint(bool start)
{
    const int index = SelectedRowValue(list_);
    if (index < 0) {
        Prompts().Message(QStringLiteral("没有选中"));
        return;
    }
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    const double longitude = engine->GetAddressBookLongitude(index);
    const double latitude = engine->GetAddressBookLatitude(index);
    const QString name = engine->GetAddressBookName(index);
    if (start)
        engine->SetStartPoint(longitude, latitude, 0, SnapMode::ToRoad, name);
    else
        engine->SetEndPoint(longitude, latitude, 0, SnapMode::ToRoad, name);
    engine->ShowAddressBookEntry(index, ShowMode::Centre, 0);
}

void CDirectoryDlg::OnMarkAll()
{
    CKeldaMap* engine = GetEngine();
    if (!engine)
        return;
    engine->SetAddressBookMarksVisible(1);
    engine->ShowAddressBookEntry(0, ShowMode::RemoveMark, 0);
}

// Needs no selection, as it switches the marks of the whole book; 0 reverses the 1 sent by
// OnMarkAll.
void CDirectoryDlg::OnHideAll()
{
    if (CKeldaMap* engine = GetEngine())
        engine->SetAddressBookMarksVisible(0);
}
