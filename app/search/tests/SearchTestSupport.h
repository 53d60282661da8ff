#pragma once

#include "engine/EngineHandle.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

inline QString U(const char* text)
{
    return QString::fromUtf8(text);
}

template <typename T = QWidget> T* Child(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Picks an entry the way the user does: selection, then the activation signal.
inline void Choose(QComboBox* box, int row)
{
    box->setCurrentIndex(row);
    emit box->activated(row);
}

// The recording engine as the global engine, with a map centre in Beijing and
// two cities in region 1; message boxes answered by script.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine.SetResult("GetMapCenterLongitude", 116.4);
        engine.SetResult("GetMapCenterLatitude", 39.9);
        engine.SetResult("FindRegionAt", 1);
        engine.SetResult("GetCurrentCityIndex", 1);
        engine.SetResult("GetCityCount", 2);
        engine.SetResults("GetCityName", {U("北京市区"), U("密云县")});
        SetEngine(&engine);
    }
    void TearDown() override { SetEngine(nullptr); }

    RecordingKeldaMap engine;
    ScriptedPrompts prompts;
};
