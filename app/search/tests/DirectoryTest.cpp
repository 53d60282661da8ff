/*
 * Tests the address book page and its entry dialog. The page runs against an engine that records
 * each command and then applies it to a book in memory, so a test can compare both the calls made
 * and what the page reads back. The fixture fills three entries and installs the engine before a
 * page is built, because the page reads the book through it. The dialog tests need no engine; they
 * click a button and then wait in an event loop for the dialog to finish.
 */
#include "interface/AddressBookTypeTable.h"
#include "search/DirectoryDlg.h"
#include "search/tests/SearchTestSupport.h"
#include "widgets/testing/ShortFades.h"

#include <QAction>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <vector>

namespace {

// The recording engine with an address book behind it.
class AddressBookEngine : public RecordingKeldaMap
{
public:
    // One stored entry. The setters choose what to write through pointers to these members.
    struct Entry
    {
        QString name;
        QString phone;
        QString address;
        QString note;
        int type;
        double longitude;
        double latitude;
    };
    std::vector<Entry> entries;
    mutable int bookReads = 0; // reads of the count: the recorder keeps commands only

    int GetAddressBookCount() const override
    {
        // One read of the count marks one reading of the book, which lets the edit test tell a
        // reload from none.
        ++bookReads;
        return static_cast<int>(entries.size());
    }
    QString GetAddressBookName(int i) const override { return At(i).name; }
    QString GetAddressBookPhone(int i) const override { return At(i).phone; }
    QString GetAddressBookAddress(int i) const override { return At(i).address; }
    QString GetAddressBookNote(int i) const override { return At(i).note; }
    int GetAddressBookType(int i) const override { return At(i).type; }
    double GetAddressBookLongitude(int i) const override { return At(i).longitude; }
    double GetAddressBookLatitude(int i) const override { return At(i).latitude; }
    bool SetAddressBookName(int i, const QString& v) override
    {
        // Recorded before the index is checked, so a call with a bad index still shows up in the
        // trace. The result comes from Set(), not from the recorder; the other setters work the
        // same way.
        RecordingKeldaMap::SetAddressBookName(i, v);
        return Set(i, &Entry::name, v);
    }
    bool SetAddressBookPhone(int i, const QString& v) override
    {
        RecordingKeldaMap::SetAddressBookPhone(i, v);
        return Set(i, &Entry::phone, v);
    }
    bool SetAddressBookAddress(int i, const QString& v) override
    {
        RecordingKeldaMap::SetAddressBookAddress(i, v);
        return Set(i, &Entry::address, v);
    }
    bool SetAddressBookNote(int i, const QString& v) override
    {
        RecordingKeldaMap::SetAddressBookNote(i, v);
        return Set(i, &Entry::note, v);
    }
    bool SetAddressBookType(int i, int v) override
    {
        RecordingKeldaMap::SetAddressBookType(i, v);
        return Set(i, &Entry::type, v);
    }
    bool DeleteAddressBookEntry(int i) override
    {
        RecordingKeldaMap::DeleteAddressBookEntry(i);
        if (!Valid(i))
            return false;
        // Later entries move down by one: after deleting 0, the old entry 1 answers to index 0.
        // Rows listed before the delete no longer match until the page reads the book again.
        entries.erase(entries.begin() + i);
        return true;
    }
    void ClearAddressBook() override
    {
        RecordingKeldaMap::ClearAddressBook();
        entries.clear();
    }

private:
    bool Valid(int i) const { return i >= 0 && i < static_cast<int>(entries.size()); }
    // An index outside the book gives a value-initialised entry: empty texts, type 0 and
    // coordinates 0.0.
    Entry At(int i) const { return Valid(i) ? entries[static_cast<std::size_t>(i)] : Entry{}; }
    // T is deduced from both the field and the value, so the two must have exactly the same type,
    // such as QString with QString.
    template <typename T> bool Set(int i, T Entry::*field, const T& value)
    {
        if (!Valid(i))
            return false;
        entries[static_cast<std::size_t>(i)].*field = value;
        return true;
    }
};

// Narrows the trace of an edit to the writing calls; the order of the names here is not the
// expected order of the calls.
const QStringList kSetters = {"SetAddressBookPhone", "SetAddressBookAddress", "SetAddressBookNote",
                              "SetAddressBookName", "SetAddressBookType"};

class AddressBook : public ::testing::Test
{
protected:
    // Assigns the whole list instead of appending, so the edit test can call this again to undo
    // what the previous case wrote.
    void SetUp() override
    {
        engine.entries = {
            {U("公司"), "010-1", U("中关村"), U("三楼"), 5, 116.31, 39.98},
            {U("加油"), "010-2", U("北四环"), "", 12, 116.40, 39.99},
            {U("机场"), "010-3", U("顺义"), U("T3"), 13, 116.60, 40.08},
        };
        SetEngine(&engine);
    }
    // The engine is a member of the fixture and must be withdrawn before it is destroyed. Pages
    // local to a test body are gone by now, so their destructors still found it.
    void TearDown() override { SetEngine(nullptr); }

    QTableWidget* List(const QWidget& page) { return Child<QTableWidget>(page, "entryList"); }

    // Selecting a row from code does not emit clicked(), so the signal a mouse click would bring
    // is emitted by hand.
    void Click(const QWidget& page, int row)
    {
        QTableWidget* list = List(page);
        list->selectRow(row);
        emit list->clicked(list->model()->index(row, 0));
    }

    // Triggers a menu entry by its text without opening the menu. An unknown text is a test
    // failure but does not stop the test.
    void Command(const QWidget& page, const char* text)
    {
        for (QAction* action : Child<QMenu>(page, "entryMenu")->actions()) {
            if (action->text() == U(text)) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no command " << text;
    }

    // Returns the listed names and checks on the way that each row carries its own number under
    // Qt::UserRole, also after a delete has moved the rows. EXPECT is used because ASSERT needs a
    // function that returns void.
    QStringList Names(const QWidget& page)
    {
        QStringList names;
        QTableWidget* list = List(page);
        for (int row = 0; row < list->rowCount(); ++row) {
            EXPECT_EQ(list->item(row, 0)->data(Qt::UserRole).toInt(), row);
            names << list->item(row, 0)->text();
        }
        return names;
    }

    AddressBookEngine engine;
    ScriptedPrompts prompts;
};

TEST_F(AddressBook, ListsTheBookAndShowsTheClickedEntry)
{
    CDirectoryDlg page;
    EXPECT_EQ(Names(page), QStringList({U("公司"), U("加油"), U("机场")}));
    // A separator is an action with an empty text, so the two empty strings below mark the borders
    // between the menu's groups.
    QStringList texts;
    for (QAction* action : Child<QMenu>(page, "entryMenu")->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({U("编辑"), U("删除"), U("清空"), "", U("定位"), U("起点"),
                                  U("终点"), "", U("标注所有"), U("不显示所有")}));

    // Entry 1 has type 12, shown as its label and not as a number, and an empty note.
    Click(page, 1);
    EXPECT_EQ(Child<QLineEdit>(page, "phoneView")->text(), QString("010-2"));
    EXPECT_EQ(Child<QPlainTextEdit>(page, "addressView")->toPlainText(), U("北四环"));
    EXPECT_EQ(Child<QLineEdit>(page, "typeView")->text(), U("加油站"));
    EXPECT_EQ(Child<QPlainTextEdit>(page, "noteView")->toPlainText(), QString());
}

// Runs the edit command on entry 1 with an editor that plays the user. Only fields that differ
// from the stored entry may be written, in a fixed order, and a cancelled edit writes nothing even
// though its fields were changed.
TEST_F(AddressBook, EditWritesOnlyWhatChangedInOrder)
{
    // `edit` changes the offered fields, `confirmed` is the editor's answer and `setters` is the
    // complete list of writes expected from it.
    struct Case
    {
        const char* title;
        std::function<void(AddressBookEntry&)> edit;
        bool confirmed;
        QStringList setters;
    };
    const Case cases[] = {
        {"only the note",
         [](AddressBookEntry& f) { f.note = "new"; },
         true,
         {"SetAddressBookNote(1, \"new\")"}},
        {"only the type",
         [](AddressBookEntry& f) { f.type = 14; },
         true,
         {"SetAddressBookType(1, 14)"}},
        {"everything",
         [](AddressBookEntry& f) {
             // The members run name, phone, address, note, type, so "p" is the phone. The writes
             // come in another order: phone, address, note, name, type.
             f = {"n", "p", "a", "o", 3};
         },
         true,
         {"SetAddressBookPhone(1, \"p\")", "SetAddressBookAddress(1, \"a\")",
          "SetAddressBookNote(1, \"o\")", "SetAddressBookName(1, \"n\")",
          "SetAddressBookType(1, 3)"}},
        {"nothing changed", [](AddressBookEntry&) {}, true, {}},
        {"cancelled", [](AddressBookEntry& f) { f.type = 1; }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Restores the three entries, since the case before may have changed entry 1.
        SetUp();
        CDirectoryDlg page;
        AddressBookEntry offered;
        page.SetEntryEditor([&](AddressBookEntry& fields) {
            // Copied before the edit, so the checks below see what the page offered and not what
            // the case made of it.
            offered = fields;
            c.edit(fields);
            return c.confirmed;
        });
        List(page)->selectRow(1);
        // Building the page already called the engine and read the count; both records start again
        // so that only the command is measured.
        engine.ClearCalls();
        engine.bookReads = 0;
        Command(page, "编辑");
        EXPECT_EQ(offered.name, U("加油"));
        EXPECT_EQ(offered.phone, QString("010-2"));
        EXPECT_EQ(offered.type, 12);
        EXPECT_EQ(engine.Trace(kSetters), c.setters);
        // Confirmed edits re-read the book and show the entry again.
        EXPECT_EQ(engine.bookReads, c.confirmed ? 1 : 0);
        if (c.confirmed) {
            // The expected label comes from the engine's entry, so the view must show the type as
            // stored after the edit, for instance that of 14 in the second case.
            EXPECT_EQ(Child<QLineEdit>(page, "typeView")->text(),
                      AddressBookTypeTable::Label(engine.entries[1].type));
        }
    }
}

TEST_F(AddressBook, DeleteAndClear)
{
    CDirectoryDlg page;
    List(page)->selectRow(0);
    Command(page, "删除");
    EXPECT_EQ(engine.Trace({"DeleteAddressBookEntry"}), QStringList{"DeleteAddressBookEntry(0)"});
    EXPECT_EQ(Names(page), QStringList({U("加油"), U("机场")}));

    // After the delete, row 1 is the entry that stood at index 2, with type 13. Its label is the
    // one the details must still show once the book is empty.
    Click(page, 1);
    Command(page, "清空");
    EXPECT_EQ(engine.CallCount("ClearAddressBook"), 1);
    EXPECT_EQ(List(page)->rowCount(), 0);
    // The details keep what they showed.
    EXPECT_EQ(Child<QLineEdit>(page, "typeView")->text(), U("飞机场"));
}

TEST_F(AddressBook, RoutePointsLocateAndMarks)
{
    CDirectoryDlg page;
    List(page)->selectRow(2);
    engine.ClearCalls();
    Command(page, "起点");
    Command(page, "终点");
    Command(page, "定位");
    Command(page, "标注所有");
    Command(page, "不显示所有");
    // The filtered trace keeps the order of the calls. Each route point takes the longitude,
    // latitude and name of entry 2 and is followed by a call that shows the entry with 1 as second
    // argument; the locate command passes 5 instead.
    EXPECT_EQ(engine.Trace({"SetStartPoint", "SetEndPoint", "ShowAddressBookEntry",
                            "SetAddressBookMarksVisible"}),
              QStringList({U("SetStartPoint(116.6, 40.08, 0, 1, \"机场\")"),
                           "ShowAddressBookEntry(2, 1, 0)",
                           U("SetEndPoint(116.6, 40.08, 0, 1, \"机场\")"),
                           "ShowAddressBookEntry(2, 1, 0)", "ShowAddressBookEntry(2, 5, 0)",
                           "SetAddressBookMarksVisible(1)", "ShowAddressBookEntry(0, 0, 0)",
                           "SetAddressBookMarksVisible(0)"}));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

// Five commands run without a selected row, but only two of them tell the user; the other three
// return silently. None may open the editor or reach the engine.
TEST_F(AddressBook, CommandsWithoutASelection)
{
    CDirectoryDlg page;
    bool edited = false;
    // Sets the flag and returns true, so an editor opened by mistake would also confirm its edit.
    page.SetEntryEditor([&edited](AddressBookEntry&) { return edited = true; });
    engine.ClearCalls();
    for (const char* command : {"编辑", "删除", "定位", "起点", "终点"})
        Command(page, command);
    EXPECT_FALSE(edited);
    EXPECT_TRUE(engine.Trace().isEmpty());
    EXPECT_EQ(prompts.messages, QStringList(2, U("没有选中")));
}

// A page built without an engine ignores its commands and fills its list when it is first shown
// with one.
TEST_F(AddressBook, WaitsForTheEngineAndReleasesTheBook)
{
    SetEngine(nullptr);
    auto page = std::make_unique<CDirectoryDlg>();
    Command(*page, "清空");
    EXPECT_TRUE(engine.Trace().isEmpty());
    SetEngine(&engine);
    page->show();
    EXPECT_EQ(List(*page)->rowCount(), 3);
    // Destroyed while the engine is still set, since the release is a call to the engine; it must
    // be the last one recorded.
    page.reset();
    EXPECT_EQ(engine.Trace().last(), QString("ReleaseAddressBook()"));
}

// Returns the code the dialog finished with, or -1 on a timeout, which is neither Accepted (1) nor
// Rejected (0). The signal is connected only here, so a dialog that had already finished during
// the click would be missed and also give -1.
int RunUntilFinished(QDialog& dialog)
{
    int result = -1;
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    // Ends the wait after five seconds so that a dialog that never finishes fails the test instead
    // of hanging it. With the loop as context, the timer does nothing once the loop is gone.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

TEST(DirectoryEntryDlg, ShowsTheFieldsAndTakesTheEditsOnOk)
{
    const ShortFades shortFades;
    CDirectoryEntryDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), U("地址簿"));
    dialog.SetFields({U("加油"), "010-2", U("北四环"), U("备注"), 12});
    auto* types = Child<QComboBox>(dialog, "typeBox");
    ASSERT_EQ(types->count(), 16);
    EXPECT_EQ(types->currentText(), U("加油站"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "nameEdit")->text(), U("加油"));
    EXPECT_EQ(Child<QPlainTextEdit>(dialog, "addressEdit")->toPlainText(), U("北四环"));

    Child<QLineEdit>(dialog, "phoneEdit")->setText("010-9");
    Child<QPlainTextEdit>(dialog, "noteEdit")->setPlainText(U("新备注"));
    // Rows count from 0 and types from 1, so row 13 carries type 14.
    Choose(types, 13);
    EXPECT_EQ(dialog.Fields().type, 14); // set as soon as it is picked
    dialog.open();
    Child<QPushButton>(dialog, "okButton")->click();
    // Read right after the click and before waiting for the dialog to finish: the OK press itself
    // has to take over the edited texts.
    const AddressBookEntry fields = dialog.Fields();
    EXPECT_EQ(fields.phone, QString("010-9"));
    EXPECT_EQ(fields.note, U("新备注"));
    EXPECT_EQ(fields.name, U("加油"));
    EXPECT_EQ(fields.address, U("北四环"));
    EXPECT_EQ(RunUntilFinished(dialog), QDialog::Accepted);
}

// Type 0 belongs to no row, so the box stays at -1 and the type must come back as 0. The name
// typed before the cancel must not reach the fields.
TEST(DirectoryEntryDlg, CancelKeepsTheTextsAndUnknownTypesSelectNothing)
{
    const ShortFades shortFades;
    CDirectoryEntryDlg dialog;
    dialog.SetFields({"n", "p", "a", "o", 0});
    EXPECT_EQ(Child<QComboBox>(dialog, "typeBox")->currentIndex(), -1);
    Child<QLineEdit>(dialog, "nameEdit")->setText("changed");
    dialog.open();
    Child<QPushButton>(dialog, "cancelButton")->click();
    EXPECT_EQ(RunUntilFinished(dialog), QDialog::Rejected);
    EXPECT_EQ(dialog.Fields().name, QString("n"));
    EXPECT_EQ(dialog.Fields().type, 0);
}

} // namespace
