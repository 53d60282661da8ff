#include "navigation/paths/PathSaver.h"

#include "common/AtomicFile.h"
#include "interface/KeldaMap.h"
#include "navigation/paths/PathFile.h"
#include "navigation/paths/ProgrammRouteDlg.h"
#include "navigation/storeditems/StoredFile.h"
#include "navigation/workflow/NavigationCommandIds.h"
#include "shell/CommandTable.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"
#include "widgets/UserPrompts.h"

#include <utility>

namespace {
constexpr qint64 kMaxPathFileBytes = 4 + qint64{pathfile::kMaxDataBytes};
constexpr int kRejectedByte = -1;
} // namespace

PathSaver::PathSaver(int& savedPathNumber, int& routeLineEditing, CKeldaMap& engine,
                     QString programFolder)
    : savedPathNumber_(savedPathNumber), routeLineEditing_(routeLineEditing), engine_(engine),
      programFolder_(std::move(programFolder))
{
}

QString PathSaver::PathFilePath(int number) const
{
    return programFolder_ + QStringLiteral("Center/%1.ccj").arg(number);
}

bool PathSaver::MayBeSaved() const
{
    if (!engine_.HasRoute() || engine_.IsRouteNavigating())
        return false;
    const int simulation = engine_.GetSimulationState();
    // A path that came from a stored one, or was saved already, is not saved
    // again until its points are changed.
    return simulation != PlaybackState::Paused && simulation != PlaybackState::Running &&
           savedPathNumber_ == 0;
}

void PathSaver::SavePath()
{
    if (!MayBeSaved())
        return;
    StoredItemShare& share = CProgrammRouteDlg::Share();
    // Without the page nothing knows which numbers are taken.
    if (!share.HasIndex()) {
        Prompts().Message(QStringLiteral("存储路径失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    const int number = share.Count() + 1;
    int length = 0;
    const std::uint8_t* bytes = engine_.GetRouteData(length);
    if (!bytes || length <= 0)
        return;
    // Copied before the name dialog: the engine's buffer must not outlive a
    // modal loop in which the route may change.
    const QByteArray data(reinterpret_cast<const char*>(bytes), length);
    engine_.ReleaseRouteData();

    QString name = QStringLiteral("路径%1").arg(number);
    if (!Prompts().AskName(name))
        name = QStringLiteral("路径");

    if (!WriteFileAtomically(PathFilePath(number), EncodePath(data))) {
        Prompts().Message(QStringLiteral("存储路径失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    savedPathNumber_ = number;
    share.currentName = name;
    SendPrivateMessage(FindPage(PageRole::PlannedPaths), WM_PATH_SAVED, number);
}

void PathSaver::OnPathLoad(int number)
{
    // The engine's route is cleared only for a path that can be read.
    QByteArray file;
    if (number <= 0 ||
        ReadStoredFile(PathFilePath(number), kMaxPathFileBytes, file) != StoredFileRead::Read) {
        Prompts().Message(QStringLiteral("读取路径失败!"), UserPrompts::Icon::Exclamation);
        return;
    }
    const QByteArray data = DecodePath(file);

    savedPathNumber_ = number;
    engine_.ClearRoute();
    // A refusal ends the load silently; the number stays.
    for (const char byte : data) {
        if (engine_.PutRouteDataByte(static_cast<unsigned char>(byte)) == kRejectedByte)
            return;
    }
    if (!engine_.FinishRouteData())
        return;
    routeLineEditing_ = 0;
    engine_.RefreshOverlays();
    engine_.RedrawMap();
}

void PathSaver::OnPathDeleted(int number)
{
    // The saved number follows the page's renumbering.
    if (number == savedPathNumber_)
        savedPathNumber_ = 0;
    else if (savedPathNumber_ > 0 && savedPathNumber_ > number)
        --savedPathNumber_;
}

void PathSaver::RegisterCommands(CommandTable& commands)
{
    commands.SetHandler(cmd::SavePath, [this] { SavePath(); });
}
