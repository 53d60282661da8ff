/*
 * Covers small widgets and what the Chinese interface needs from the machine: an installed font
 * and Qt's translation file. The last two tests therefore depend on the environment as well as on
 * the code.
 */
#include "widgets/LedClock.h"
#include "widgets/QtTranslations.h"
#include "widgets/Rollup.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

// The hour is padded with a space, so the text keeps its eight characters. Midnight shows that
// only the leading zero goes: 00 becomes " 0".
TEST(LedClock, BlanksTheLeadingZeroOfTheHour)
{
    EXPECT_EQ(LedClock::DisplayText(QTime(9, 5, 7)), QString(" 9:05:07"));
    EXPECT_EQ(LedClock::DisplayText(QTime(0, 0, 0)), QString(" 0:00:00"));
    EXPECT_EQ(LedClock::DisplayText(QTime(23, 59, 1)), QString("23:59:01"));
}

TEST(Rollup, KeepsPagesInOrderAndCollapses)
{
    Rollup rollup;
    rollup.AddPage("关于", new QLabel);
    rollup.AddPage("GPS", new QLabel);
    // isVisible() is true only when the ancestors are shown too, so without this the expectation
    // for page 1 would fail.
    rollup.show();
    ASSERT_EQ(rollup.PageCount(), 2);
    EXPECT_EQ(rollup.PageLabel(1), QString("GPS"));
    rollup.SetExpanded(0, false);
    EXPECT_FALSE(rollup.Page(0)->isVisible());
    EXPECT_TRUE(rollup.Page(1)->isVisible());
}

// Without a CJK font the whole Chinese interface renders as boxes.
TEST(Fonts, ChineseTextHasAFont)
{
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    ASSERT_FALSE(families.isEmpty()) << "no Simplified Chinese font installed";
    // Only the first family listed is examined, so another suitable font does not make up for
    // glyphs missing there.
    const QFontMetrics metrics{QFont(families.first())};
    for (const QChar c : QString::fromUtf8("地图导航设置"))
        EXPECT_TRUE(metrics.inFont(c)) << c.unicode();
}

TEST(QtTranslations, StandardButtonsReadChinese)
{
    // The empty folder makes the second place searched "translations" under the working directory.
    // The translator stays installed for the tests that follow in this process.
    ASSERT_TRUE(InstallQtChineseTranslations(*QCoreApplication::instance(), QString()));
    // Created after the installation, because the button texts are translated when the buttons are
    // made.
    QMessageBox box(QMessageBox::Information, "Orvix2009", "text",
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString("取消"));
}
