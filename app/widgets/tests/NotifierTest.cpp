/*
 * Checks the byte limit of the notice text, the stacking of two notices and the drawing of the
 * icon. Notices are created on the heap because they delete themselves at the end of their run;
 * the tests delete them well before that.
 */
#include "widgets/Notifier.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

TEST(NoticeText, CutsAtFiftyGbkBytes)
{
    const QString ascii50(50, 'a');
    EXPECT_EQ(CutNoticeText(ascii50), ascii50);
    // 51 bytes, one over the limit: the first 50 stay and the dots come on top of them.
    EXPECT_EQ(CutNoticeText(ascii50 + 'b'), ascii50 + "...");
    // 25 two-byte characters are 50 bytes: shown whole.
    const QString han25(25, QChar(0x5730));
    EXPECT_EQ(CutNoticeText(han25), han25);
    // "a" + 25 characters is 51 bytes; byte 50 would split the last character.
    EXPECT_EQ(CutNoticeText('a' + han25), 'a' + QString(24, QChar(0x5730)) + "...");
}

TEST(Notifier, StacksAgainstTheNoticeStillShown)
{
    auto* first = new Notifier("first", {}, nullptr);
    auto* second = new Notifier("second", {}, first);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(first->TargetGeometry().bottomRight(), work.bottomRight());
    EXPECT_EQ(first->TargetGeometry().size(), QSize(150, 115));
    // QRect::bottom() is the last row inside the rectangle, so touching notices differ by one: if
    // the first covers rows 925 to 1039, the second ends at row 924.
    EXPECT_EQ(second->TargetGeometry().bottom(), first->TargetGeometry().top() - 1);
    EXPECT_EQ(second->TargetGeometry().right(), first->TargetGeometry().right());
    delete second;
    delete first;
}

TEST(Notifier, DrawsItsIconBehindTheText)
{
    auto* notice = new Notifier("text", {}, nullptr);
    // Runs the event loop until the notice has slid out fully; grabbed earlier, the picture might
    // not contain the icon yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->geometry() == notice->TargetGeometry(); }));
    const QImage image = notice->grab().toImage();
    const QColor atIcon = image.pixelColor(Notifier::IconRect().center() + QPoint(-8, 0));
    // Four pixels up and left of the icon's corner, so this samples the background.
    const QColor outside = image.pixelColor(Notifier::IconRect().topLeft() - QPoint(4, 4));
    EXPECT_NE(atIcon, outside);
    // Being different from the background would hold for many colours; the red value ties the
    // pixel to the mark itself.
    EXPECT_GT(atIcon.red(), 200) << "the notice mark, not the plain background";
    delete notice;
}
