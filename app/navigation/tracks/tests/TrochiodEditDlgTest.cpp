/*
 * Drives the track edit dialog through real key strokes and button clicks and checks the values,
 * the painted swatch, the validation messages and the way it closes. Every test starts from the
 * same name and the colour 255, 128, 0, with messages captured in prompts instead of shown and the
 * fades shortened. Closing is asynchronous because of the fade, so tests that finish the dialog
 * wait on the event loop before reading its result.
 */
#include "navigation/tracks/TrochiodEditDlg.h"

#include "widgets/testing/ScriptedPrompts.h"
#include "widgets/testing/ShortFades.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TrochiodEditDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog.show();
        // The focus check and the typed keys depend on the dialog being the active window.
        QApplication::setActiveWindow(&dialog);
    }

    QLineEdit* Box(const char* name) const { return dialog.findChild<QLineEdit*>(name); }
    // Finds a button by its exact caption and gives null when there is none, so a caption passed
    // here must match the dialog's.
    QPushButton* Button(const QString& text) const
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QColor Swatch() const
    {
        QWidget* swatch = dialog.findChild<QWidget*>("swatch");
        // Grabs the rendered widget and samples its centre, so the tests compare what is painted
        // and not a stored colour.
        const QImage image = swatch->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }
    void Type(const char* box, const QString& text)
    {
        // With everything selected, the first key replaces the old text. Each key is an edit of
        // its own, so the dialog also sees the partial numbers.
        Box(box)->selectAll();
        QTest::keyClicks(Box(box), text);
    }
    bool Finished(int result)
    {
        // Waits up to three seconds for the fade to hide the dialog and only then compares the
        // result. A dialog that never closes gives false.
        return QTest::qWaitFor([&] { return !dialog.isVisible(); }, 3000) &&
               dialog.result() == result;
    }

    ShortFades shortFades;
    ScriptedPrompts prompts;
    CTrochiodEditDlg dialog{"早上", 255, 128, 0};
};

} // namespace

TEST_F(TrochiodEditDlgTest, OpensWithTheNameTheComponentsAndTheSwatch)
{
    EXPECT_EQ(dialog.windowTitle(), "历史轨迹编辑");
    EXPECT_EQ(Box("name")->text(), "早上");
    EXPECT_EQ(Box("red")->text(), "255");
    EXPECT_EQ(Box("green")->text(), "128");
    EXPECT_EQ(Box("blue")->text(), "0");
    EXPECT_EQ(Swatch(), QColor(255, 128, 0));
}

TEST_F(TrochiodEditDlgTest, EditsRedrawTheSwatchAndRefusedEntriesSaySoAtOnce)
{
    Type("green", "10");
    EXPECT_EQ(Swatch(), QColor(255, 10, 0));
    EXPECT_TRUE(prompts.messages.isEmpty());

    Type("red", "300");
    EXPECT_EQ(prompts.messages, QStringList{"请输入一个介于 0 和 255 之间的整数。"});
    EXPECT_TRUE(Box("red")->hasFocus());
    // Typing 300 passes through 3 and 30, which are both accepted, before the third key is
    // refused; the last good value is therefore 30.
    EXPECT_EQ(dialog.Red(), 30) << "the refused value never reaches the dialog";
    EXPECT_EQ(Swatch(), QColor(30, 10, 0));

    prompts.messages.clear();
    // The partial values 2, 20 and 200 are all in range, so the one message expected below comes
    // from the letter in the blue box.
    Type("red", "200");
    Type("blue", "x");
    EXPECT_EQ(prompts.messages, QStringList{"请输入一个整数。"});
}

TEST_F(TrochiodEditDlgTest, OkWithARefusedEntryStaysOpen)
{
    Type("red", "300");
    // Typing has already reported the bad value once; clearing that message leaves only the one
    // the button causes.
    prompts.messages.clear();
    Button("确定")->click();
    EXPECT_EQ(prompts.messages, QStringList{"请输入一个介于 0 和 255 之间的整数。"});
    EXPECT_TRUE(dialog.isEnabled()) << "no fade-out started";
    // Runs the event loop for a moment, so a close that was started by mistake would have time to
    // show.
    QTest::qWait(50);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(TrochiodEditDlgTest, MoreColoursStartsAtBlackAndTakesTheChoice)
{
    QColor initial;
    dialog.SetColourChooser([&](const QColor& start) -> std::optional<QColor> {
        initial = start;
        return QColor(1, 2, 3);
    });
    Button("更多颜色")->click();
    // The chooser is offered black and not the current 255, 128, 0.
    EXPECT_EQ(initial, QColor(Qt::black));
    EXPECT_EQ(Box("red")->text(), "1");
    EXPECT_EQ(Box("blue")->text(), "3");
    EXPECT_EQ(Swatch(), QColor(1, 2, 3));

    // An empty answer means the chooser was cancelled, and the colour chosen before must survive
    // it.
    dialog.SetColourChooser([](const QColor&) { return std::nullopt; });
    Button("更多颜色")->click();
    EXPECT_EQ(Swatch(), QColor(1, 2, 3));
}

TEST_F(TrochiodEditDlgTest, OkFadesOutAndGivesTheValues)
{
    Box("name")->setText("傍晚");
    Type("blue", "77");
    Button("确定")->click();
    ASSERT_TRUE(Finished(QDialog::Accepted));
    EXPECT_EQ(dialog.Name(), "傍晚");
    EXPECT_EQ(dialog.Red(), 255);
    EXPECT_EQ(dialog.Green(), 128);
    EXPECT_EQ(dialog.Blue(), 77);
}

TEST_F(TrochiodEditDlgTest, CancelFadesOutAndCloses)
{
    Type("red", "1");
    Button("取消")->click();
    // The dialog is disabled as soon as the fade starts, while it is still visible; the rejected
    // result is checked after it has closed.
    EXPECT_FALSE(dialog.isEnabled()) << "fading";
    EXPECT_TRUE(Finished(QDialog::Rejected));
}
