/*
 * Downloads the four files of one map sheet in turn, hands the finished set to the import, and
 * deletes files that an unfinished or killed run left behind. Run passes each file to
 * DownloadMapFile and reports to its listener; the first failure or cancel ends the run and
 * removes what it fetched. Files outlive a run only when all four arrived, and
 * ImportDownloadedSheet then consumes them. RemoveDownloadLeftovers judges by file name alone, so
 * it would also delete the files of a running download.
 */
#include "mapupdate/MapDownloadWorker.h"

#include "mapupdate/DownloadCancel.h"
#include "mapupdate/MapSheetCatalogue.h"
#include "mapupdate/SheetSyncOperations.h"
#include "mapupdate/VersionCheck.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace {

// File index 1 is element 0, so this order is the download order; the leftover test searches the
// same list.
constexpr std::array<const char*, kSheetFileCount> kFetchExtensions = {".svw", ".tod", ".tot",
                                                                       ".idx"};
constexpr std::array<const char*, kSheetFileCount> kImportCleanupExtensions = {".svw", ".idx",
                                                                               ".tod", ".tot"};

void RemoveQuietly(const std::filesystem::path& file)
{
    // With an error_code a missing or locked file does not throw, so callers may name files that
    // were never created.
    std::error_code error;
    std::filesystem::remove(file, error);
}

bool IsSheetNumber(std::string_view text)
{
    // Nine digits at most keep the largest accepted number, 999999999, within a 32-bit int.
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "123.svw.part" loses its ending, splits at the first dot into "123" and ".svw", and matches.
// "123.svw.bak" gives ".svw.bak" and is kept. The version file matches only with the partial
// ending.
bool IsDownloadLeftover(std::string_view name)
{
    constexpr std::string_view partial = ".part";
    if (name.size() > partial.size() && name.substr(name.size() - partial.size()) == partial) {
        name.remove_suffix(partial.size());
        if (name == VersionCheck::kFileName)
            return true;
    }
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || !IsSheetNumber(name.substr(0, dot)))
        return false;
    const std::string_view extension = name.substr(dot);
    return std::find(kFetchExtensions.begin(), kFetchExtensions.end(), extension) !=
           kFetchExtensions.end();
}

} // namespace

std::string SheetFileName(int sheet, int fileIndex)
{
    // Index 0 wraps to a huge position and 5 is one past the end; at() throws std::out_of_range
    // for both.
    return std::to_string(sheet) + kFetchExtensions.at(static_cast<std::size_t>(fileIndex - 1));
}

std::string SheetServerPath(int region)
{
    return "orvixmap2009/map/" + std::to_string(region);
}

QString MapDownloadConnectingText()
{
    return QStringLiteral("正在下载地图数据...");
}

// Integer division drops the tenths: 999 per mille shows as 99%, and 100% appears only from 1000
// on.
QString MapDownloadProgressText(const QString& name, int perMille, int fileIndex)
{
    // One pass, so a name holding "%2" is shown as it stands.
    return QStringLiteral("%1 已完成下载 %2% 地图数据 %3/4")
        .arg(name, QString::number(perMille / 10), QString::number(fileIndex));
}

QString MapDownloadSuccessText(const QString& name)
{
    return QStringLiteral("待下载的 %1 地图文件成功!").arg(name);
}

QString MapDownloadFailureText(DownloadResult result, const QString& name)
{
    switch (result) {
    case DL_NOT_FOUND:
        return QStringLiteral("待下载的 %1 地图文件失败:文件不存在于服务器!").arg(name);
    case DL_SERVER_CLOSED:
        return QStringLiteral("待下载的 %1 地图文件失败:服务器已关闭!").arg(name);
    case DL_RECEIVE_FAILED:
        return QStringLiteral("待下载的 %1 地图文件失败:接收数据超时!").arg(name);
    default:
        return QStringLiteral("待下载的 %1 地图文件失败!").arg(name);
    }
}

MapDownloadWorker::MapDownloadWorker(MapServer server, const std::filesystem::path& programFolder,
                                     MapDownloadSheet sheet, int receiveTimeoutMs)
    : server_(std::move(server)), mapFolder_(programFolder / "map"), sheet_(std::move(sheet)),
      receiveTimeoutMs_(receiveTimeoutMs)
{
}

DownloadResult MapDownloadWorker::Run(MapDownloadEvents& events, DownloadCancel* cancel) const
{
    const std::string serverPath = SheetServerPath(sheet_.region);
    events.WriteStatusLine(MapDownloadConnectingText());
    for (int index = 1; index <= kSheetFileCount; ++index) {
        DownloadOptions options;
        options.progress = &events;
        options.fileIndex = index;
        options.receiveTimeoutMs = receiveTimeoutMs_;
        options.cancel = cancel;
        const DownloadResult result = DownloadMapFile(
            server_, serverPath, SheetFileName(sheet_.sheet, index), mapFolder_, options);
        // Read after the download returns, so a cancel also discards a file that arrived in full.
        // A cancel after the last of these checks still yields DL_OK; the dialog's done() then
        // deletes files not yet imported.
        const bool cancelled = cancel != nullptr && cancel->IsCancelled();
        if (result != DL_OK || cancelled) {
            // The count includes the current file: a failure on file 3 removes files 1 to 3.
            DeleteFetched(index);
            if (cancelled)
                return DL_FAILED;
            events.WriteStatusLine(MapDownloadFailureText(result, sheet_.name));
            events.Failed();
            return result;
        }
        if (index < kSheetFileCount)
            events.WriteStatusLine(MapDownloadConnectingText());
    }
    events.WriteStatusLine(MapDownloadSuccessText(sheet_.name));
    events.Done();
    return DL_OK;
}

void MapDownloadWorker::DeleteFetched(int lastIndex) const
{
    for (int index = 1; index <= lastIndex; ++index)
        RemoveQuietly(mapFolder_ / SheetFileName(sheet_.sheet, index));
}

void RemoveDownloadLeftovers(const std::filesystem::path& programFolder)
{
    std::error_code error;
    // A missing folder or a failed step sets error and ends the loop. The type check has its own
    // error, so one unreadable entry is skipped and the scan goes on.
    for (std::filesystem::directory_iterator it(programFolder / "map", error), end;
         !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsDownloadLeftover(it->path().filename().string()))
            RemoveQuietly(it->path());
    }
}

bool ImportDownloadedSheet(SheetSyncOperations& sheetSync,
                           const std::filesystem::path& programFolder, int sheet)
{
    const std::filesystem::path mapFolder = programFolder / "map";
    const std::string svw = std::to_string(sheet) + ".svw";
    sheetSync.SetMapSheetDirectory(ProgramFolderText(programFolder));
    // Any nonzero return counts as success. It is saved first because the files must stay in place
    // until the import returns.
    const bool imported = sheetSync.ImportMapData((mapFolder / svw).string()) != 0;
    for (const char* extension : kImportCleanupExtensions)
        RemoveQuietly(mapFolder / (std::to_string(sheet) + extension));
    return imported;
}
