/*
 * Checks that one folder admits a single lock holder at a time, and that an application started
 * while the lock is held reports this and gives up.
 */
#include "shell/InstanceLock.h"

#include "shell/OrvixApp.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases)
{
    QTemporaryDir dir;
    InstanceLock first(dir.path());
    InstanceLock second(dir.path());
    ASSERT_TRUE(first.TryAcquire());
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(first.TryAcquire()) << "the holder keeps its lock";
    first.Release();
    EXPECT_TRUE(second.TryAcquire());
}

TEST(InstanceLock, SecondStartShowsTheMessageAndFails)
{
    QTemporaryDir dir;
    InstanceLock running(dir.path());
    ASSERT_TRUE(running.TryAcquire());
    ScriptedPrompts prompts;
    auto& app = *static_cast<QApplication*>(QCoreApplication::instance());
    // Gets the folder that `running` has locked, so InitInstance must fail before it makes a main
    // window.
    COrvixApp second(app, dir.path() + '/', {}, dir.path());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(prompts.messages, QStringList{"应用程序已经在运行!"});
    EXPECT_EQ(second.MainWindow(), nullptr);
    EXPECT_TRUE(running.TryAcquire()) << "the first instance keeps its lock";
}
