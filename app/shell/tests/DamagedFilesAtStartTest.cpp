#include "common/AtomicFile.h"
#include "common/SetAside.h"
#include "engine/EngineHandle.h"
#include "engine/testing/RecordingKeldaMap.h"
#include "gps/receiver/PortMap.h"
#include "keldamap/tracks/TrackStore.h"
#include "shell/MainFrame.h"
#include "widgets/Notifier.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct DamagedFile
{
    const char* path;
    QByteArray bytes;
};

std::vector<Notifier*> ShownNotices()
{
    std::vector<Notifier*> notices;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* notice = qobject_cast<Notifier*>(widget); notice && notice->IsShowing())
            notices.push_back(notice);
    }
    return notices;
}

} // namespace

// One damaged file of each kind the program reads at start: each is kept under
// a numbered name, and one notice names them all.
TEST(DamagedFilesAtStartTest, EveryDamagedFileIsKeptAsideAndNamedInOneNotice)
{
    TakeSetAsideFiles();
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    const std::vector<DamagedFile> damaged = {
        {"Center/index.fci", QByteArray("\x01", 1)},
        // The route line the damaged index numbered; a new list would write over it.
        {"Center/1.fci", "the user's route line"},
        {"Center/index.ccj", QByteArray("\x05\x00\x00\x00", 4)},
        {"Center/gps.dvc", QByteArray("\x02\x00\x00", 3)},
        {"Conf/comports.conf", QByteArray("1=/dev/ttyS0\n\0\0\0\0", 17)},
        {"tracks/tracks.json", "{\"tracks\": ["},
    };
    for (const DamagedFile& file : damaged)
        ASSERT_TRUE(WriteFileAtomically(folder + file.path, file.bytes));
    // An earlier damaged copy is never replaced.
    ASSERT_TRUE(WriteFileAtomically(folder + "Center/gps.dvc.damaged", "an earlier copy"));

    // What the engine and the receiver read as the program starts.
    EXPECT_EQ(kelda::TrackStore(folder + "tracks").count(), 0);
    PortMap::Load(folder);

    ScriptedPrompts prompts;
    RecordingKeldaMap engine;
    CMainFrame frame(folder, [&engine](QWidget* parent) {
        return EngineControl{new QWidget(parent), &engine};
    });
    frame.show();
    QTest::qWait(1300);

    const std::vector<Notifier*> notices = ShownNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0]->Text().startsWith(QStringLiteral("文件已损坏，已移至: ")));
    // A notice deletes itself only after it has slid away.
    delete notices[0];

    for (const DamagedFile& file : damaged) {
        const QString original = folder + file.path;
        const QString keptAs =
            original + (QString(file.path) == "Center/gps.dvc" ? ".damaged-2" : ".damaged");
        // Gone, or rebuilt from what was intact (the track index lists the track files).
        EXPECT_NE(ReadWholeFile(original), file.bytes) << file.path;
        EXPECT_EQ(ReadWholeFile(keptAs), file.bytes) << file.path;
    }
    EXPECT_EQ(ReadWholeFile(folder + "Center/gps.dvc.damaged"), "an earlier copy");
}
