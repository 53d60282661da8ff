#pragma once

#include "mapupdate/DownloadMapFile.h"
#include "mapupdate/DownloadProgress.h"
#include "mapupdate/DownloadResult.h"
#include "mapupdate/MapServer.h"

#include <QString>
#include <filesystem>
#include <string>

class DownloadCancel;
class SheetSyncOperations;

inline constexpr int kSheetFileCount = 4;

struct MapDownloadSheet
{
    int sheet = 0;
    int region = 0;
    QString name;
};

// What the worker tells its dialog, on the worker's thread: direct writes to
// the status line, the two progress notifications, and its end.
class MapDownloadEvents : public DownloadProgress
{
public:
    virtual void WriteStatusLine(const QString& text) = 0;
    virtual void Failed() = 0; // WM_DOWNLOAD_FAILED
    virtual void Done() = 0;   // WM_DOWNLOAD_DONE
};

// File index 1 to 4 in fetch order: S.svw, S.tod, S.tot, S.idx.
std::string SheetFileName(int sheet, int fileIndex);
std::string SheetServerPath(int region);

QString MapDownloadConnectingText();
QString MapDownloadProgressText(const QString& name, int perMille, int fileIndex);
QString MapDownloadSuccessText(const QString& name);
QString MapDownloadFailureText(DownloadResult result, const QString& name);

// Fetches the four files of one sheet into the program folder's map/. On a
// failure the files fetched so far are deleted, so no incomplete set is ever
// left; a cancelled run cleans up the same way and reports nothing.
class MapDownloadWorker
{
public:
    MapDownloadWorker(MapServer server, const std::filesystem::path& programFolder,
                      MapDownloadSheet sheet, int receiveTimeoutMs = kMapServerReceiveTimeoutMs);

    DownloadResult Run(MapDownloadEvents& events, DownloadCancel* cancel = nullptr) const;

private:
    void DeleteFetched(int lastIndex) const;

    MapServer server_;
    std::filesystem::path mapFolder_;
    MapDownloadSheet sheet_;
    int receiveTimeoutMs_;
};

// Removes what a killed download or import left in the program folder's map/:
// "<sheet>.svw|.tod|.tot|.idx", each also with ".part", and "version.conf.part".
// Nothing else there is touched. Call at start, before any download runs.
void RemoveDownloadLeftovers(const std::filesystem::path& programFolder);

// Hands a downloaded sheet to the import library, then deletes its four files
// whatever the import did. True when the import reported success.
bool ImportDownloadedSheet(SheetSyncOperations& sheetSync,
                           const std::filesystem::path& programFolder, int sheet);
