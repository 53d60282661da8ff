/*
 * Checks that layer visibility is kept in Conf/layers.conf for committed groups only, and that a
 * damaged file costs no more than its bad lines. SetLayerVisible with RefreshLayers changes the
 * running control; CommitLayerGroup is what makes a change outlast it.
 */
#include "keldamap/control/KeldaMapControl.h"
#include "keldamap/core/tests/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(LayerSet, VisibilityOfCommittedGroupsIsKeptAcrossARestart)
{
    TempProgramFolder program;
    {
        KeldaMapControl map(program.folder(), program.mapFolder());
        ASSERT_GE(map.GetLayerGroupCount(), 4);
        int visible = 0;
        EXPECT_EQ(map.GetLayerInfo(0, 0, visible), QString::fromUtf8("高速公路"));
        EXPECT_EQ(visible, 1);
        map.SetLayerVisible(0, 0, 0);
        map.SetLayerVisible(0, 2, 0);
        map.SetLayerVisible(0, 2, 1);
        map.CommitLayerGroup(0);
        map.SetLayerVisible(1, 0, 0); // never committed
        map.RefreshLayers();
        map.GetLayerInfo(1, 0, visible);
        EXPECT_EQ(visible, 0); // in effect at once
    }
    KeldaMapControl again(program.folder(), program.mapFolder());
    // Starts at -1, a value no layer has, so the checks prove that GetLayerInfo wrote it.
    int visible = -1;
    again.GetLayerInfo(0, 0, visible);
    EXPECT_EQ(visible, 0);
    again.GetLayerInfo(0, 2, visible);
    EXPECT_EQ(visible, 1);
    again.GetLayerInfo(1, 0, visible);
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(QFile::exists(program.folder() + "/Conf/layers.conf"));
}

TEST(LayerSet, ADamagedSettingsFileLeavesEveryLayerShown)
{
    TempProgramFolder program;
    std::filesystem::create_directories(program.path / "Conf");
    QFile file(program.folder() + "/Conf/layers.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("roads.motorway=maybe\n\xff\xfe garbage\nroads.trunk=0\n=1\n");
    file.close();
    KeldaMapControl map(program.folder(), program.mapFolder());
    int visible = -1;
    map.GetLayerInfo(0, 0, visible);
    EXPECT_EQ(visible, 1);
    map.GetLayerInfo(0, 1, visible);
    EXPECT_EQ(visible, 0); // the one good line counts
    // An unknown group gives an empty name and counts as not visible.
    EXPECT_EQ(map.GetLayerInfo(99, 0, visible), QString());
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(map.GetLayerCount(-1), 0);
    // Indices outside the groups only have to be survived.
    map.SetLayerVisible(7, 7, 0); // ignored
    map.CommitLayerGroup(42);
}
