/*
 * Runs the road book, one-key navigation, navigation settings and voice settings dialogs without a
 * real map engine. Three of them talk to a RecordingKeldaMap that is given its getter results
 * first and is then asked which calls it received; the one-key dialog gets a callback in place of
 * an engine. Results have to be set before a dialog is constructed, because the tests compare what
 * it shows straight after opening. Traces filtered by call name check the order of calls and also
 * that certain calls are absent.
 */
#include "engine/testing/RecordingKeldaMap.h"
#include "navigation/workflow/NavigationSettingsDlg.h"
#include "navigation/workflow/OneKeyNavigationDlg.h"
#include "navigation/workflow/RoadBookDlg.h"
#include "navigation/workflow/VoiceSettingsDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A dialog that has not set the property gives an invalid QVariant, which toBool() turns into
// false, so an open dialog needs no special case.
bool Fading(const QDialog& dialog)
{
    return dialog.property("orvixFading").toBool();
}

} // namespace

TEST(RoadBook, TurnLabels)
{
    // Codes 9 and 10 are a gap inside the labelled range and must fall back like 0, 19 and -1. The
    // two int extremes cover lookups that would overflow when doing arithmetic on the code.
    const std::pair<int, const char*> cases[] = {
        {1, "左转"},
        {2, "右转"},
        {3, "左前方转"},
        {4, "右前方转"},
        {5, "左方调头"},
        {6, "右方调头"},
        {7, "进入主道"},
        {8, "进入辅道"},
        {11, "左向偏离轨道"},
        {12, "右向偏离轨道"},
        {13, "前方驶入隧道"},
        {14, "前方驶出隧道"},
        {15, "前方到达途经点"},
        {16, "前方到达目的地"},
        {17, "偏离轨道(需重新调整)"},
        {18, "调头行驶"},
        {0, "直行"},
        {9, "直行"},
        {10, "直行"},
        {19, "直行"},
        {-1, "直行"},
        {INT_MIN, "直行"},
        {INT_MAX, "直行"},
    };
    for (const auto& [code, label] : cases)
        EXPECT_EQ(TurnLabel(code), QString::fromUtf8(label)) << code;
}

TEST(RoadBook, ListsTheRowsAndReleasesOnOkOnly)
{
    RecordingKeldaMap engine;
    engine.SetResult("GetRoadBookCount", 2);
    // Each row is given as road name, turn code, distance, while the list shows turn, distance,
    // name: {"长安街", 2, 350} becomes 右转, 350, 长安街. The -1 in the second row has no label of its own
    // and shows as 直行.
    engine.roadBook = {{"长安街", 2, 350}, {"西单北大街", -1, 1200}};
    {
        CRoadBookDlg dialog(engine);
        QTableWidget* list = dialog.List();
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(list->item(0, 0)->text(), QString("右转"));
        EXPECT_EQ(list->item(0, 1)->text(), QString("350"));
        EXPECT_EQ(list->item(0, 2)->text(), QString("长安街"));
        EXPECT_EQ(list->item(1, 0)->text(), QString("直行"));
        dialog.show();
        dialog.reject();
        EXPECT_EQ(engine.CallCount("ReleaseRoadBook"), 0) << "closing otherwise keeps it";
    }
    CRoadBookDlg dialog(engine);
    dialog.show();
    dialog.Ok();
    // The same engine served both dialogs and its calls were not cleared, so exactly 1 also proves
    // that destroying the first dialog released nothing.
    EXPECT_EQ(engine.CallCount("ReleaseRoadBook"), 1);
    EXPECT_TRUE(Fading(dialog));
}

TEST(RoadBook, ColumnsFitTheListAndGrowWithTheDialog)
{
    RecordingKeldaMap engine;
    engine.SetResult("GetRoadBookCount", 24);
    CRoadBookDlg dialog(engine);
    dialog.show();
    QTableWidget* list = dialog.List();
    // The viewport excludes header and frame, so this asks for room for kVisibleRows whole rows
    // rather than for a list of that height.
    EXPECT_GE(list->viewport()->height(),
              CRoadBookDlg::kVisibleRows * list->verticalHeader()->defaultSectionSize());
    // Width 0 stands for no resize, so the first pass measures the dialog as it opened and the
    // second at 900 pixels.
    for (int width : {0, 900}) {
        if (width)
            dialog.resize(width, dialog.height());
        // Layout after show() and resize() is carried out through events; the sizes read below
        // could be stale without this.
        QApplication::processEvents();
        const QHeaderView* header = list->horizontalHeader();
        const int view = list->viewport()->width();
        EXPECT_LE(header->length(), view) << "no sideways scrolling at " << width;
        // The first two columns take a fifth and a third of the view, within a pixel of rounding,
        // and the last gets the rest. For a view of 800 that is 160 and 266, leaving 374.
        EXPECT_NEAR(header->sectionSize(0), view / 5, 1);
        EXPECT_NEAR(header->sectionSize(1), view / 3, 1);
        EXPECT_GT(header->sectionSize(2), view / 3);
    }
    EXPECT_GT(list->width(), 800) << "widens with the dialog";
}

TEST(RoadBook, NoRowsGiveAnEmptyList)
{
    RecordingKeldaMap engine;
    CRoadBookDlg dialog(engine);
    EXPECT_EQ(dialog.List()->rowCount(), 0);
    EXPECT_EQ(engine.CallCount("GetRoadBookItem"), 0);
}

TEST(OneKeyNavigation, ListsTheKindsAndClosesOnlyWhenARouteRuns)
{
    // The callback captures found by reference, so the test can switch its answer while the dialog
    // stays open.
    std::vector<int> asked;
    bool found = false;
    COneKeyNavigationDlg dialog([&](int kind) {
        asked.push_back(kind);
        return found;
    });
    QTableWidget* list = dialog.List();
    const QStringList labels = {"医    院", "加 油 站", "停 车 场", "高速入口", "超级市场"};
    // Must be an ASSERT: item() returns null for a row that does not exist, and the loop
    // dereferences it.
    ASSERT_EQ(list->rowCount(), labels.size());
    for (int row = 0; row < list->rowCount(); ++row)
        EXPECT_EQ(list->item(row, 0)->text(), labels[row]);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QString("目的地"));

    dialog.show();
    dialog.ChooseRow(2);
    EXPECT_FALSE(Fading(dialog)) << "stays open when nothing was found";
    EXPECT_TRUE(dialog.isVisible());
    found = true;
    dialog.ChooseRow(4);
    EXPECT_TRUE(Fading(dialog));
    // The kind handed to the callback is the row number itself, and the failed attempt on row 2
    // was asked just once.
    EXPECT_EQ(asked, std::vector<int>({2, 4}));
}

TEST(NavigationSettings, OpensOnShortestDistanceWithTheValuesWritten)
{
    RecordingKeldaMap engine;
    engine.SetResult("GetOffRouteDistance", 150.9);
    CNavigationSettingsDlg dialog(engine, 80);
    EXPECT_TRUE(dialog.ShortestDistance()->isChecked());
    EXPECT_EQ(dialog.OffRouteValue(), 150) << "cut towards zero";
    EXPECT_EQ(dialog.OffRouteText()->text(), QString("偏离轨道 150 米"));
    EXPECT_EQ(dialog.SpeedText()->text(), QString("80km/h"));
    EXPECT_EQ(dialog.OffRouteSlider()->minimum(), 70);
    EXPECT_EQ(dialog.OffRouteSlider()->maximum(), 400);
    EXPECT_EQ(dialog.SpeedSlider()->minimum(), 10);
    EXPECT_EQ(dialog.SpeedSlider()->maximum(), 200);
    // Checking the opening radio must not be sent back to the engine as if the user had chosen it.
    EXPECT_EQ(engine.CallCount("SetRoutePreference"), 0);

    dialog.SpeedSlider()->setValue(120);
    EXPECT_EQ(dialog.SpeedText()->text(), QString("120km/h"));
    dialog.OffRouteSlider()->setValue(300);
    EXPECT_EQ(dialog.OffRouteText()->text(), QString("偏离轨道 300 米"));
}

TEST(NavigationSettings, OffRouteDistancesOutsideTheSliderShowTheSliderValue)
{
    // The value has to be limited before it becomes an int, since converting 1e12 or NaN to int is
    // undefined in C++. NaN also fails every ordered comparison, yet must end at the minimum of
    // 70. 399.99 lies inside the range and is cut to 399, not rounded to 400.
    const std::pair<double, int> cases[] = {
        {12.0, 70}, {1e12, 400}, {-5.0, 70}, {std::nan(""), 70}, {399.99, 399}};
    for (const auto& [metres, shown] : cases) {
        RecordingKeldaMap engine;
        engine.SetResult("GetOffRouteDistance", metres);
        CNavigationSettingsDlg dialog(engine, 80);
        EXPECT_EQ(dialog.OffRouteValue(), shown) << metres;
        EXPECT_EQ(dialog.OffRouteText()->text(), QString("偏离轨道 %1 米").arg(shown));
    }
}

TEST(NavigationSettings, RadiosTellTheEngineAtOnceAndCancelKeepsIt)
{
    RecordingKeldaMap engine;
    int speed = 80;
    {
        CNavigationSettingsDlg dialog(engine, speed);
        dialog.ShortestTime()->click();
        dialog.SpeedSlider()->setValue(150);
        dialog.OffRouteSlider()->setValue(200);
        // With false the slider values 150 and 200 are dropped: speed stays 80 and is still sent,
        // and no off-route distance goes out. The radio's choice is already with the engine by
        // then, so cancelling does not undo it.
        ApplyNavigationSettings(engine, dialog, false, speed);
    }
    EXPECT_EQ(speed, 80);
    EXPECT_EQ(engine.Trace({"SetRoutePreference", "SetOffRouteDistance", "SetSimulationSpeed"}),
              QStringList({"SetRoutePreference(2)", "SetSimulationSpeed(80)"}))
        << "a cancelled dialog still sets the unchanged speed";

    engine.ClearCalls();
    // 2 is the code the shortest-time radio sent above; the second dialog must map it back to the
    // same radio.
    engine.SetResult("GetRoutePreference", 2);
    CNavigationSettingsDlg again(engine, speed);
    EXPECT_TRUE(again.ShortestTime()->isChecked()) << "as the engine holds it";
    again.ShortestDistance()->click();
    again.SpeedSlider()->setValue(150);
    again.OffRouteSlider()->setValue(200);
    // Accepting writes the slider's 150 back into speed, which the caller keeps for the next
    // opening, and then the trace shows preference, distance and speed in that order.
    ApplyNavigationSettings(engine, again, true, speed);
    EXPECT_EQ(speed, 150);
    EXPECT_EQ(engine.Trace({"SetRoutePreference", "SetOffRouteDistance", "SetSimulationSpeed"}),
              QStringList({"SetRoutePreference(1)", "SetOffRouteDistance(200)",
                           "SetSimulationSpeed(150)"}));
}

// An engine holding the first start's voice settings.
void HoldVoice(RecordingKeldaMap& engine, int volume = 4, int speed = 5, bool muted = false)
{
    // The defaults lie inside the 0 to 9 range, so a test can step either way before reaching a
    // limit.
    engine.SetResult("GetVoiceVolume", volume);
    engine.SetResult("GetVoiceSpeed", speed);
    engine.SetResult("GetVoiceMute", muted);
}

TEST(VoiceSettings, OpensOnWhatTheEngineHoldsAndSendsNothing)
{
    RecordingKeldaMap engine;
    HoldVoice(engine, 7, 2, true);
    CVoiceSettingsDlg dialog(engine);
    EXPECT_EQ(dialog.Volume(), 7);
    EXPECT_EQ(dialog.Speed(), 2);
    EXPECT_EQ(dialog.VolumeBar()->value(), 7);
    EXPECT_EQ(dialog.SpeedBar()->value(), 2);
    EXPECT_EQ(dialog.VolumeBar()->maximum(), 9);
    EXPECT_TRUE(dialog.TestBox()->isChecked());
    EXPECT_TRUE(dialog.MuteBox()->isChecked());
    // Volume 7 is below the limit of 9, so it is the mute setting that disables the button here.
    EXPECT_FALSE(dialog.VolumeUpButton()->isEnabled());
    EXPECT_EQ(engine.Trace({"SetVoiceVolume", "SetVoiceSpeed", "SetVoiceMute", "Speak"}),
              QStringList());

    RecordingKeldaMap odd;
    // Values outside 0 to 9 are pulled to the nearer end: 40 becomes 9 and -3 becomes 0.
    HoldVoice(odd, 40, -3);
    CVoiceSettingsDlg clamped(odd);
    EXPECT_EQ(clamped.Volume(), 9);
    EXPECT_EQ(clamped.Speed(), 0);
}

TEST(VoiceSettings, VolumeStopsAtNineAndZero)
{
    RecordingKeldaMap engine;
    HoldVoice(engine);
    CVoiceSettingsDlg dialog(engine);
    // Four presses lead from 4 to 8, and the fifth reaches 9. The button is disabled only by a
    // further press at the limit, not by arriving there.
    for (int i = 0; i < 4; ++i)
        dialog.VolumeUp();
    EXPECT_EQ(dialog.Volume(), 8);
    dialog.VolumeUp();
    EXPECT_EQ(dialog.Volume(), 9);
    EXPECT_TRUE(dialog.VolumeUpButton()->isEnabled()) << "still enabled on reaching 9";
    engine.ClearCalls();
    dialog.VolumeUp();
    EXPECT_EQ(dialog.Volume(), 9);
    EXPECT_FALSE(dialog.VolumeUpButton()->isEnabled());
    // The unfiltered trace shows that a press at the limit still sends the unchanged 9 and speaks
    // the test phrase.
    EXPECT_EQ(engine.Trace(), QStringList({"SetVoiceVolume(9)", "Speak(\"正在进行语音测试\", 1)"}));

    dialog.VolumeDown();
    EXPECT_TRUE(dialog.VolumeUpButton()->isEnabled());
    // The single press above went from 9 to 8, so seven more end at 1. The lower limit then
    // mirrors the upper one: reaching 0 keeps the button enabled, and the next press disables it.
    for (int i = 0; i < 7; ++i)
        dialog.VolumeDown();
    EXPECT_EQ(dialog.Volume(), 1);
    dialog.VolumeDown();
    EXPECT_EQ(dialog.Volume(), 0);
    EXPECT_TRUE(dialog.VolumeDownButton()->isEnabled());
    dialog.VolumeDown();
    EXPECT_EQ(dialog.Volume(), 0);
    EXPECT_EQ(dialog.VolumeBar()->value(), 0);
    EXPECT_FALSE(dialog.VolumeDownButton()->isEnabled());
}

TEST(VoiceSettings, SpeedButtonsDriveTheSpeechSpeed)
{
    RecordingKeldaMap engine;
    HoldVoice(engine);
    CVoiceSettingsDlg dialog(engine);
    // The box opens checked, so one click turns testing off.
    dialog.TestBox()->click();
    EXPECT_FALSE(dialog.Testing());
    // From 5 the presses give 4, 5 and 6, and each is sent at once.
    dialog.SpeedDownButton()->click();
    dialog.SpeedUpButton()->click();
    dialog.SpeedUpButton()->click();
    EXPECT_EQ(dialog.Speed(), 6);
    EXPECT_EQ(dialog.SpeedBar()->value(), 6);
    EXPECT_EQ(engine.Trace({"SetVoiceSpeed", "Speak"}),
              QStringList({"SetVoiceSpeed(4)", "SetVoiceSpeed(5)", "SetVoiceSpeed(6)"}))
        << "no test phrase with test off";
}

TEST(VoiceSettings, MuteSilencesAndLocksTheButtons)
{
    RecordingKeldaMap engine;
    HoldVoice(engine);
    CVoiceSettingsDlg dialog(engine);
    dialog.VolumeUp();
    // Drops the SetVoiceVolume(5) of the press above, so that the final trace covers the muted
    // phase alone.
    engine.ClearCalls();
    dialog.MuteBox()->click();
    EXPECT_TRUE(dialog.Muted());
    for (QPushButton* button : {dialog.VolumeUpButton(), dialog.VolumeDownButton(),
                                dialog.SpeedUpButton(), dialog.SpeedDownButton()})
        EXPECT_FALSE(button->isEnabled());
    // Direct calls bypass the disabled buttons, so the handlers themselves must refuse to change
    // anything while muted.
    dialog.VolumeUp();
    dialog.SpeedDown();
    EXPECT_EQ(dialog.Volume(), 5);
    EXPECT_EQ(dialog.Speed(), 5);
    dialog.MuteBox()->click();
    EXPECT_TRUE(dialog.VolumeUpButton()->isEnabled());
    // Unmuting restores the buttons without sending the volume again.
    EXPECT_EQ(engine.Trace({"SetVoiceVolume", "SetVoiceMute"}),
              QStringList({"SetVoiceMute(1)", "SetVoiceMute(0)"}));
}
