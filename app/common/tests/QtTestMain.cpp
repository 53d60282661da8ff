#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Test main for tests that need Qt widgets: offscreen, so tests run without a
// display and during test discovery.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
