/*
 * Runs the same checks over the four search pages: category, initials, keyword and nearby. A test
 * scripts the engine's answers, builds a page, acts on its boxes, buttons or menu as a user would,
 * and compares the recorded engine calls, the messages and the listed rows. Small helpers map a
 * page kind to its class, its name and its search operation, so one loop can cover the pages.
 * Setup calls the engine too, so the record is cleared before the action under test.
 */
#include "navigation/workflow/testing/FakeFrameServices.h"
#include "search/ClassQuery.h"
#include "search/KeyWordQueryDlg.h"
#include "search/QuickQueryDlg.h"
#include "search/ScopeQueryDlg.h"
#include "search/SearchMessages.h"
#include "search/tests/SearchTestSupport.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace {

// The values also index arrays of pages, roles and release calls below, so those arrays must keep
// this order.
enum class Page
{
    Category,
    Initials,
    Keyword,
    Nearby
};

// Names the page in failure messages. The last kind leaves the switch and is returned after it, so
// the switch covers each enumerator without a default and the function still returns on every
// path.
const char* PageName(Page page)
{
    switch (page) {
    case Page::Category:
        return "category";
    case Page::Initials:
        return "initials";
    case Page::Keyword:
        return "keyword";
    case Page::Nearby:
        break;
    }
    return "nearby";
}

// The page looks for the engine while it is being built, so whether one is set at this moment
// decides if the region is selected now or only when the page is shown.
std::unique_ptr<CSearchPage> CreatePage(Page page)
{
    switch (page) {
    case Page::Category:
        return std::make_unique<CClassQuery>();
    case Page::Initials:
        return std::make_unique<CQuickQueryDlg>();
    case Page::Keyword:
        return std::make_unique<CKeyWordQueryDlg>();
    case Page::Nearby:
        break;
    }
    return std::make_unique<CScopeQueryDlg>();
}

// The name serves twice: as the key for scripting how many results the search finds, and as a
// filter for finding the search in the trace.
const char* SearchOperation(Page page)
{
    switch (page) {
    case Page::Category:
        return "SearchByCategory";
    case Page::Initials:
        return "SearchByInitials";
    case Page::Keyword:
        return "SearchByKeyword";
    case Page::Nearby:
        break;
    }
    return "SearchNearby";
}

const Page kAllPages[] = {Page::Category, Page::Initials, Page::Keyword, Page::Nearby};

// Limits the trace of a trigger to selecting and searching, so other recorded commands do not
// disturb the comparison.
const QStringList kSearchCalls = {"SetSearchRegion",  "SetSearchCategory", "GetCityCount",
                                  "SearchByCategory", "SearchByInitials",  "SearchByKeyword",
                                  "SearchNearby"};

int Rows(const QWidget& page)
{
    return Child<QTableWidget>(page, "resultList")->rowCount();
}

class SearchPages : public EngineFixture
{
protected:
    // The page after a search that listed two results; for the text pages
    // with "bj" as the kept text.
    std::unique_ptr<CSearchPage> PrimedPage(Page page)
    {
        std::unique_ptr<CSearchPage> created = CreatePage(page);
        engine.SetResult(SearchOperation(page), 2);
        // Has to happen before the text is typed, because a major choice writes the kept text back
        // into the field. Afterwards the initials page stands on category 0 with subcategory 2
        // like the other pages, so they can share their expected calls.
        if (page == Page::Initials) // from "全部" to the first category
            Choose(Child<QComboBox>(*created, "majorBox"), 1);
        if (page == Page::Initials || page == Page::Keyword) {
            Child<QLineEdit>(*created, "textEdit")->setText("bj");
            Child<QPushButton>(*created, "searchButton")->click();
        } else {
            // These pages have no text to type; choosing a city is enough to start their search.
            Choose(Child<QComboBox>(*created, "cityBox"), 1);
        }
        EXPECT_EQ(Rows(*created), 2);
        // Forgets the calls and messages of the preparation, so a test sees only what it causes
        // itself.
        engine.ClearCalls();
        prompts.messages.clear();
        return created;
    }
};

// Building a page selects region 19, the one reported for the map centre, and the engine's current
// city. It may set the region in the engine but neither the category nor a search, and the list
// stays empty.
TEST_F(SearchPages, InitialisationSelectsTheRegionUnderTheMapCentreWithoutSearching)
{
    engine.SetResult("FindRegionAt", 19);
    for (Page kind : kAllPages) {
        SCOPED_TRACE(PageName(kind));
        engine.ClearCalls();
        const std::unique_ptr<CSearchPage> page = CreatePage(kind);
        const QStringList trace = engine.Trace();
        ASSERT_FALSE(trace.isEmpty());
        EXPECT_EQ(trace.first(), "SetSearchRegion(19)");
        EXPECT_TRUE(engine.Trace({"SetSearchCategory", SearchOperation(kind)}).isEmpty());

        auto* regions = Child<QComboBox>(*page, "regionBox");
        EXPECT_EQ(regions->count(), 32);
        EXPECT_EQ(regions->currentText(), U("广东省"));
        EXPECT_EQ(Child<QComboBox>(*page, "cityBox")->currentText(), U("密云县"));
        // The first-letter page starts on every category.
        const bool every = kind == Page::Initials;
        EXPECT_EQ(Child<QComboBox>(*page, "majorBox")->currentText(),
                  every ? U("全部") : U("政府机关"));
        EXPECT_EQ(Child<QComboBox>(*page, "subBox")->currentText(),
                  every ? U("全部") : U("省政府机关"));
        EXPECT_EQ(Rows(*page), 0);
        // Scripts the city names afresh for the next page, which reads them again while it is
        // built.
        engine.SetResults("GetCityName", {U("北京市区"), U("密云县")});
    }
}

TEST_F(SearchPages, RegionOutsideTheTableFallsBackToBeijing)
{
    // Valid regions run from 1 to 32, so these are the values just outside at both ends and a
    // negative one.
    for (int found : {0, -1, 33}) {
        engine.SetResult("FindRegionAt", found);
        engine.ClearCalls();
        CClassQuery page;
        EXPECT_EQ(engine.Trace({"SetSearchRegion"}), QStringList{"SetSearchRegion(1)"}) << found;
        EXPECT_EQ(Child<QComboBox>(page, "regionBox")->currentText(), U("北京市"));
    }
}

// The four pages exist side by side and have results before the region changes, so only the
// message can bring the new region into them. The refresh must set the region once, start no
// search and keep the rows.
TEST_F(SearchPages, MapSheetShownRefreshesTheRegionOfEveryPage)
{
    std::unique_ptr<CSearchPage> pages[4];
    for (Page kind : kAllPages)
        pages[static_cast<int>(kind)] = PrimedPage(kind);
    engine.SetResult("FindRegionAt", 12);
    engine.SetResult("GetMapCenterLongitude", 117.0);
    engine.SetResult("GetCurrentCityIndex", 0);
    // In the order of Page, which is used as the index below.
    const PageRole roles[] = {PageRole::CategorySearch, PageRole::InitialsSearch,
                              PageRole::KeywordSearch, PageRole::NearbySearch};
    for (Page kind : kAllPages) {
        SCOPED_TRACE(PageName(kind));
        const CSearchPage& page = *pages[static_cast<int>(kind)];
        engine.ClearCalls();
        engine.SetResults("GetCityName", {U("北京市区"), U("密云县")});
        // The page is looked up by its role, as a sender without a pointer to it would do; the
        // check makes sure it is the very page built above.
        QObject* published = FindPage(roles[static_cast<int>(kind)]);
        ASSERT_EQ(published, &page);
        SendPrivateMessage(published, WM_MAP_SHEET_SHOWN);
        EXPECT_EQ(Child<QComboBox>(page, "regionBox")->currentText(), U("山东省"));
        EXPECT_EQ(Child<QComboBox>(page, "cityBox")->currentText(), U("北京市区"));
        EXPECT_EQ(engine.Trace({"SetSearchRegion"}), QStringList{"SetSearchRegion(12)"});
        EXPECT_TRUE(engine.Trace({"SetSearchCategory", SearchOperation(kind)}).isEmpty());
        EXPECT_EQ(Rows(page), 2); // the results stay listed
    }
    // The neighbourhood page takes the new map centre as its search point.
    const CSearchPage& nearby = *pages[static_cast<int>(Page::Nearby)];
    // The centre was scripted as 117.0 after the page was built, and the field shows six decimals.
    EXPECT_EQ(Child<QLineEdit>(nearby, "longitudeEdit")->text(), QString("117.000000"));
}

// The choices a user can make. Search exists only on the two pages with a text field and Radius
// only on the nearby page.
enum class Trigger
{
    Region,
    City,
    Major,
    Subcategory,
    Search,
    Radius
};

// One row of the trigger table. The calls and messages are complete lists, so an additional call
// or message fails the case just as a missing one does.
struct TriggerCase
{
    const char* title;
    Page page;
    Trigger trigger;
    bool primed;      // two results listed and "bj" kept before the trigger
    const char* text; // typed into the text field before the trigger
    int count;        // results the search finds
    QStringList calls;
    QStringList messages;
    int rows; // listed afterwards
};

// Makes one choice on the page. The rows are picked so that the new values differ from the
// starting ones and can be recognised in the trace.
void Fire(CSearchPage& page, Trigger trigger)
{
    switch (trigger) {
    case Trigger::Region:
        Choose(Child<QComboBox>(page, "regionBox"), 1); // 上海市
        break;
    case Trigger::City:
        Choose(Child<QComboBox>(page, "cityBox"), 1);
        break;
    case Trigger::Major: {
        auto* majors = Child<QComboBox>(page, "majorBox");
        // Looked up by code and not by row: the initials page has an additional first row, so its
        // row 3 would be category 2.
        Choose(majors, majors->findData(3)); // 交通服务, default 1
    } break;
    case Trigger::Subcategory:
        Choose(Child<QComboBox>(page, "subBox"), 3);
        break;
    case Trigger::Search:
        Child<QPushButton>(page, "searchButton")->click();
        break;
    case Trigger::Radius:
        Choose(Child<QComboBox>(page, "radiusBox"), 3); // 1公里
        break;
    }
}

// An empty field means different things. On a city or region choice the initials page keeps its
// list while the keyword page empties it. A major choice uses the kept text instead of the field;
// if that is empty as well, the initials page still searches and the keyword page does not call
// the engine at all.
TEST_F(SearchPages, TriggersCallTheEngineAndTellTheUser)
{
    // The region is set twice: first to fetch its cities, then again together with the category
    // before the search. The new region starts on its first city, so the searches in these cases
    // use city 0.
    const QStringList region = {"SetSearchRegion(2)", "SetSearchRegion(2)",
                                "SetSearchCategory(0, 2)"};
    // Nothing else was changed: region 1 with category 0 and subcategory 2, which are the starting
    // selections.
    const QStringList city = {"SetSearchRegion(1)", "SetSearchCategory(0, 2)"};
    // A new major category brings its own default subcategory, which is 1 for category 3.
    const QStringList major = {"SetSearchRegion(1)", "SetSearchCategory(3, 1)"};
    const QStringList sub = {"SetSearchRegion(1)", "SetSearchCategory(0, 3)"};
    const QString sorry = NoRecordsMessage();
    // An example: "initials major uses the kept text, not the field" starts with two rows and "bj"
    // kept, types "xx" and changes the category to 3. The engine gets region 1, category 3 with
    // subcategory 1 and a search for "bj" in city 1. It finds 0 results, so the half-width message
    // appears and the list goes from two rows to none.
    const TriggerCase cases[] = {
        {"category region",
         Page::Category,
         Trigger::Region,
         true,
         "",
         0,
         region + QStringList{"SearchByCategory(0)"},
         {sorry},
         0},
        {"category city",
         Page::Category,
         Trigger::City,
         true,
         "",
         3,
         city + QStringList{"SearchByCategory(1)"},
         {},
         3},
        {"category major",
         Page::Category,
         Trigger::Major,
         true,
         "",
         0,
         major + QStringList{"SearchByCategory(1)"},
         {sorry},
         0},
        {"category subcategory is silent",
         Page::Category,
         Trigger::Subcategory,
         true,
         "",
         0,
         sub + QStringList{"SearchByCategory(1)"},
         {},
         0},

        {"initials city, empty field keeps the list",
         Page::Initials,
         Trigger::City,
         true,
         "",
         0,
         city,
         {},
         2},
        {"initials city",
         Page::Initials,
         Trigger::City,
         true,
         "bj",
         0,
         city + QStringList{"SearchByInitials(1, \"bj\")"},
         {sorry},
         0},
        {"initials region, empty field",
         Page::Initials,
         Trigger::Region,
         true,
         "",
         0,
         region,
         {},
         2},
        {"initials subcategory passes the text as typed",
         Page::Initials,
         Trigger::Subcategory,
         true,
         " Bj ",
         1,
         sub + QStringList{"SearchByInitials(1, \" Bj \")"},
         {},
         1},
        {"initials major, empty kept text still searches",
         Page::Initials,
         Trigger::Major,
         false,
         "",
         0,
         major + QStringList{"SearchByInitials(1, \"\")"},
         {NoRecordsHalfWidthMessage()},
         0},
        {"initials major uses the kept text, not the field",
         Page::Initials,
         Trigger::Major,
         true,
         "xx",
         0,
         major + QStringList{"SearchByInitials(1, \"bj\")"},
         {NoRecordsHalfWidthMessage()},
         0},
        {"initials search, empty field does nothing",
         Page::Initials,
         Trigger::Search,
         true,
         "",
         0,
         city,
         {},
         2},
        {"initials search finds nothing",
         Page::Initials,
         Trigger::Search,
         true,
         "zz",
         0,
         city + QStringList{"SearchByInitials(1, \"zz\")"},
         {ZeroRecordsMessage()},
         0},

        {"keyword city, empty field empties the list",
         Page::Keyword,
         Trigger::City,
         true,
         "",
         0,
         city,
         {},
         0},
        {"keyword city",
         Page::Keyword,
         Trigger::City,
         true,
         "kw",
         0,
         city + QStringList{"SearchByKeyword(1, \"kw\")"},
         {sorry},
         0},
        {"keyword region, empty field", Page::Keyword, Trigger::Region, true, "", 0, region, {}, 0},
        {"keyword subcategory",
         Page::Keyword,
         Trigger::Subcategory,
         true,
         "kw",
         2,
         sub + QStringList{"SearchByKeyword(1, \"kw\")"},
         {},
         2},
        {"keyword major uses the kept text",
         Page::Keyword,
         Trigger::Major,
         true,
         "",
         0,
         major + QStringList{"SearchByKeyword(1, \"bj\")"},
         {sorry},
         0},
        {"keyword major, nothing kept: no engine call",
         Page::Keyword,
         Trigger::Major,
         false,
         "",
         0,
         {},
         {},
         0},
        {"keyword search, empty field does nothing",
         Page::Keyword,
         Trigger::Search,
         true,
         "",
         0,
         city,
         {},
         2},
        {"keyword search finds nothing",
         Page::Keyword,
         Trigger::Search,
         true,
         "kw",
         0,
         city + QStringList{"SearchByKeyword(1, \"kw\")"},
         {ZeroRecordsMessage()},
         0},

        {"nearby region",
         Page::Nearby,
         Trigger::Region,
         true,
         "",
         0,
         region + QStringList{"SearchNearby(0, 116.4, 39.9, 500)"},
         {sorry},
         0},
        {"nearby subcategory is not silent",
         Page::Nearby,
         Trigger::Subcategory,
         true,
         "",
         0,
         sub + QStringList{"SearchNearby(1, 116.4, 39.9, 500)"},
         {sorry},
         0},
        {"nearby major",
         Page::Nearby,
         Trigger::Major,
         true,
         "",
         1,
         major + QStringList{"SearchNearby(1, 116.4, 39.9, 500)"},
         {},
         1},
        {"nearby radius",
         Page::Nearby,
         Trigger::Radius,
         true,
         "",
         2,
         city + QStringList{"SearchNearby(1, 116.4, 39.9, 1000)"},
         {},
         2},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.title);
        engine.SetResult(SearchOperation(c.page), 2);
        // An unprimed page is fresh from its constructor: no rows and an empty kept text.
        std::unique_ptr<CSearchPage> page = c.primed ? PrimedPage(c.page) : CreatePage(c.page);
        // Needed for the fresh pages, whose construction has just set the region; a primed page
        // has already cleared its calls.
        engine.ClearCalls();
        // The category and nearby pages have no such field, so findChild() returns null for them.
        // Setting the text does not start a search by itself.
        if (auto* text = page->findChild<QLineEdit*>("textEdit"))
            text->setText(U(c.text));
        // Set only after the page is primed, so the list starts with two rows whatever the case
        // finds later.
        engine.SetResult(SearchOperation(c.page), c.count);
        Fire(*page, c.trigger);
        EXPECT_EQ(engine.Trace(kSearchCalls), c.calls);
        EXPECT_EQ(prompts.messages, c.messages);
        EXPECT_EQ(Rows(*page), c.rows);
        // A fresh page does not clear the messages, so those of this case would otherwise count
        // for the next one.
        prompts.messages.clear();
        engine.SetResults("GetCityName", {U("北京市区"), U("密云县")});
    }
}

TEST_F(SearchPages, MajorChangeShowsTheKeptTextAgain)
{
    for (Page kind : {Page::Initials, Page::Keyword}) {
        std::unique_ptr<CSearchPage> page = PrimedPage(kind);
        auto* text = Child<QLineEdit>(*page, "textEdit");
        // Typed but never searched with, so the kept text is still "bj" and must replace it in the
        // field when the major category changes.
        text->setText("typed");
        Choose(Child<QComboBox>(*page, "majorBox"), 5);
        EXPECT_EQ(text->text(), QString("bj")) << PageName(kind);
    }
}

// Follows the bar while three results are listed, then searches again without a result.
TEST_F(SearchPages, ResultsFillTheListWithProgress)
{
    CClassQuery page;
    engine.SetResult("SearchByCategory", 3);
    engine.SetResults("GetCategoryResultName", {U("天安门"), U("故宫"), U("景山")});
    auto* progress = Child<QProgressBar>(page, "progressBar");
    EXPECT_EQ(progress->value(), 0);
    // The signal comes only when the value really changes, so a reset to 0 from 0 would leave no
    // trace here.
    std::vector<int> steps;
    QObject::connect(progress, &QProgressBar::valueChanged,
                     [&steps](int value) { steps.push_back(value); });
    Choose(Child<QComboBox>(page, "cityBox"), 0);
    // One step for each row listed: 1000 / 3 truncated, 2000 / 3 truncated, then the full 1000.
    EXPECT_EQ(steps, (std::vector<int>{333, 666, 1000}));
    EXPECT_EQ(progress->maximum(), 1000);

    auto* list = Child<QTableWidget>(page, "resultList");
    ASSERT_EQ(list->rowCount(), 3);
    // The first cell holds the index of the result in the engine, which here equals the row.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(list->item(row, 0)->data(Qt::UserRole).toInt(), row);
    EXPECT_EQ(list->item(1, 0)->text(), U("故宫"));

    // Nothing found: the bar keeps its position and the list is empty.
    engine.SetResult("SearchByCategory", 0);
    Choose(Child<QComboBox>(page, "cityBox"), 1);
    EXPECT_EQ(progress->value(), 1000);
    EXPECT_EQ(list->rowCount(), 0);
}

// The nearby page searches with the point and radius it keeps, and after a search with results it
// writes them back over whatever stands in the fields.
TEST_F(SearchPages, NearbyListsDistancesAndWritesItsKeptValuesBack)
{
    CScopeQueryDlg page;
    auto* radius = Child<QComboBox>(page, "radiusBox");
    auto* longitude = Child<QLineEdit>(page, "longitudeEdit");
    // The field shows the bare number, not the list's entry text with its unit.
    EXPECT_EQ(radius->currentText(), QString("500"));
    EXPECT_EQ(longitude->text(), QString("116.400000"));
    EXPECT_EQ(Child<QLineEdit>(page, "latitudeEdit")->text(), QString("39.900000"));

    engine.SetResult("SearchNearby", 2);
    engine.SetResults("GetNearbyResultName", {U("加油站"), U("停车场")});
    // One distance on each side of the unit change: the first stays in metres and rounds up to
    // 1000.00, the second turns into kilometres.
    engine.SetResults("GetNearbyResultDistance", {999.996, 1500.0});
    longitude->setText("120"); // never read back
    // Row 4 stands for 2000 metres; the search must take it together with the kept longitude
    // 116.4, not the 120 typed above.
    Choose(radius, 4);
    EXPECT_EQ(engine.Trace({"SearchNearby"}), QStringList{"SearchNearby(1, 116.4, 39.9, 2000)"});
    auto* list = Child<QTableWidget>(page, "resultList");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), U("加油站"));
    EXPECT_EQ(list->item(0, 1)->text(), QString("1000.00m"));
    EXPECT_EQ(list->item(1, 1)->text(), QString("1.50km"));
    EXPECT_EQ(longitude->text(), QString("116.400000"));
    EXPECT_EQ(radius->currentText(), QString("2000"));
}

// The engine calls one page's menu must make when its actions are triggered in the order of
// kActions.
struct ActionCase
{
    Page page;
    QStringList calls; // 定位, 存入地址簿, 起点, 途经点, 终点 on row 1
};

// Triggers an action of the result menu by its text without opening the menu. A text that is not
// there fails the test but lets it go on.
void TriggerMenu(const QWidget& page, const char* text)
{
    for (QAction* action : Child<QMenu>(page, "resultMenu")->actions()) {
        if (action->text() == U(text)) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no action " << text;
}

// The same order as the calls in ActionCase; changing one means changing the other.
const char* const kActions[] = {"定位", "存入地址簿", "起点", "途经点", "终点"};

// The operations do not follow the page names throughout: the initials page shows a result through
// the category operation but saves and routes with its own, and the nearby page uses the keyword
// operations for its five actions.
TEST_F(SearchPages, ResultActionsUseThePagesOperations)
{
    const ActionCase cases[] = {
        {Page::Category,
         {"ShowCategoryResult(1, 5, 0)", "SaveCategoryResultToAddressBook(1)",
          "SetCategoryResultAsStart(1, 0)", "AddCategoryResultAsVia(1, 0)",
          "SetCategoryResultAsEnd(1, 0)"}},
        {Page::Initials,
         {"ShowCategoryResult(1, 5, 0)", "SaveInitialsResultToAddressBook(1)",
          "SetInitialsResultAsStart(1, 0)", "AddInitialsResultAsVia(1, 0)",
          "SetInitialsResultAsEnd(1, 0)"}},
        {Page::Keyword,
         {"ShowKeywordResult(1, 5, 0)", "SaveKeywordResultToAddressBook(1)",
          "SetKeywordResultAsStart(1, 0)", "AddKeywordResultAsVia(1, 0)",
          "SetKeywordResultAsEnd(1, 0)"}},
        {Page::Nearby,
         {"ShowKeywordResult(1, 5, 0)", "SaveKeywordResultToAddressBook(1)",
          "SetKeywordResultAsStart(1, 0)", "AddKeywordResultAsVia(1, 0)",
          "SetKeywordResultAsEnd(1, 0)"}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(PageName(c.page));
        std::unique_ptr<CSearchPage> page = PrimedPage(c.page);
        QStringList texts;
        for (QAction* action : Child<QMenu>(*page, "resultMenu")->actions())
            texts << action->text();
        // The empty text is the separator between the showing and saving actions and the routing
        // ones.
        EXPECT_EQ(texts,
                  QStringList({U("定位"), U("存入地址簿"), "", U("起点"), U("途经点"), U("终点")}));

        // Without a selected row: 定位 does nothing, the others say so.
        for (const char* action : kActions)
            TriggerMenu(*page, action);
        EXPECT_TRUE(engine.Trace().isEmpty());
        EXPECT_EQ(prompts.messages, QStringList(4, U("没有选中")));

        // Row 1 of the two primed rows, so index 1 has to appear in each call; row 0 could not be
        // told from a default of 0.
        Child<QTableWidget>(*page, "resultList")->selectRow(1);
        for (const char* action : kActions)
            TriggerMenu(*page, action);
        // Compared without a filter: each action makes exactly one recorded call.
        EXPECT_EQ(engine.Trace(), c.calls);
        prompts.messages.clear();
    }
}

// The notice depends on the engine's answer: a refused save shows nothing, an accepted one shows a
// single notice.
TEST_F(SearchPages, SavingAResultConfirmsWithANotice)
{
    // Declared before the page, so it is destroyed after it and is there for the page's whole
    // life.
    FakeFrameServices frame;
    std::unique_ptr<CSearchPage> page = PrimedPage(Page::Keyword);
    Child<QTableWidget>(*page, "resultList")->selectRow(1);
    engine.SetResult("SaveKeywordResultToAddressBook", false);
    TriggerMenu(*page, "存入地址簿");
    EXPECT_TRUE(frame.notices.isEmpty()) << "refused: nothing to confirm";
    engine.SetResult("SaveKeywordResultToAddressBook", true);
    TriggerMenu(*page, "存入地址簿");
    EXPECT_EQ(frame.notices, QStringList{U("已存入地址簿")});
}

// Each time it comes into view the nearby page takes a new search point: the map centre while the
// frame is not connected, the position fix once it is.
TEST_F(SearchPages, NearbyPageSearchesAroundTheMapOrTheCarWhenShown)
{
    FakeFrameServices frame;
    std::unique_ptr<CSearchPage> page = CreatePage(Page::Nearby);
    auto* longitude = Child<QLineEdit>(*page, "longitudeEdit");
    auto* latitude = Child<QLineEdit>(*page, "latitudeEdit");
    // Scripted after the page was built, so these values can reach the fields only through the
    // show.
    engine.SetResult("GetMapCenterLongitude", 117.25);
    engine.SetResult("GetMapCenterLatitude", 40.5);
    page->show();
    EXPECT_EQ(longitude->text(), QString("117.250000"));
    EXPECT_EQ(latitude->text(), QString("40.500000"));

    // Showing a page that is already visible brings no show event, so it is hidden first.
    page->hide();
    // The map centre stays at 117.25, 40.5, so the fields prove that the fix is preferred over it.
    frame.connected = true;
    frame.fixLongitude = 116.125;
    frame.fixLatitude = 39.75;
    page->show();
    EXPECT_EQ(longitude->text(), QString("116.125000"));
    EXPECT_EQ(latitude->text(), QString("39.750000"));
}

TEST_F(SearchPages, DestroyedPagesReleaseTheirSearch)
{
    const char* const releases[] = {"ReleaseCategorySearch()", "ReleaseInitialsSearch()",
                                    "ReleaseKeywordSearch()", "ReleaseNearbySearch()"};
    for (Page kind : kAllPages) {
        // Destroys the page at once while the engine is still set; the release belonging to that
        // kind must be the last call recorded.
        CreatePage(kind).reset();
        EXPECT_EQ(engine.Trace().last(), QString(releases[static_cast<int>(kind)]));
    }
}

// Makes the choices each page offers while no engine is set, then sets one and shows the page,
// which must catch up on the region selection it could not make when it was built.
TEST_F(SearchPages, WithoutAnEngineNothingHappensUntilThePageIsShown)
{
    SetEngine(nullptr);
    for (Page kind : kAllPages) {
        SCOPED_TRACE(PageName(kind));
        std::unique_ptr<CSearchPage> page = CreatePage(kind);
        // The four choices common to the pages; those found only on some of them follow below.
        for (Trigger trigger :
             {Trigger::Region, Trigger::City, Trigger::Major, Trigger::Subcategory}) {
            Fire(*page, trigger);
        }
        if (kind == Page::Initials || kind == Page::Keyword)
            Fire(*page, Trigger::Search);
        if (kind == Page::Nearby)
            Fire(*page, Trigger::Radius);
        TriggerMenu(*page, "定位");
        EXPECT_TRUE(engine.Trace().isEmpty());

        // The engine arrives after the pages; the first show selects the region.
        SetEngine(&engine);
        page->show();
        // Exactly one region call: the earlier choices were dropped, not saved up for the engine.
        EXPECT_EQ(engine.Trace({"SetSearchRegion"}), QStringList{"SetSearchRegion(1)"});
        EXPECT_EQ(Child<QComboBox>(*page, "cityBox")->currentText(), U("密云县"));
        // The page goes while the engine is set and so records its release. The engine is then
        // withdrawn for the next page, and the record cleared so that the check for an empty trace
        // holds again.
        page.reset();
        SetEngine(nullptr);
        engine.ClearCalls();
        engine.SetResults("GetCityName", {U("北京市区"), U("密云县")});
    }
}

} // namespace
