#pragma once

#include "mapupdate/DownloadCancel.h"
#include "mapupdate/DownloadMapFile.h"
#include "mapupdate/MapDownloadWorker.h"
#include "mapupdate/MapServer.h"
#include "mapupdate/SheetSyncOperations.h"

#include <QDialog>
#include <QString>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QTimer;

// The map download dialog: a worker fetches the sheet's four files with
// progress on the status line and the bar; when all have arrived the sheet
// is imported and its files deleted. A failure is shown for two seconds.
// Dismissing the dialog (Enter, Escape, close box) stops the worker first.
class CMapDownloadDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 259;
    static constexpr int kStatusLineId = 1131;
    static constexpr int kProgressId = 1132;
    static constexpr int kFailureCloseDelayMs = 2000;
    // How long "... 地图已更新" stays before the dialog fades out.
    static constexpr int kSuccessShowMs = 1000;

    CMapDownloadDlg(const QString& programFolder, MapDownloadSheet sheet, MapServer server,
                    SheetSyncFactory sheetSyncFactory, QWidget* parent = nullptr,
                    int receiveTimeoutMs = kMapServerReceiveTimeoutMs);
    ~CMapDownloadDlg() override;

    QString StatusLine() const;
    QProgressBar* Progress() const { return m_progress; }
    bool IsWorkerRunning() const { return m_workerRunning.load(); }

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class WorkerEvents;

    void StartWorker();
    void StopWorker();
    void ImportSheet();
    void ShowFailedProgress();
    void DeleteSheetFiles() const;

    std::filesystem::path m_programFolder;
    MapDownloadSheet m_sheet;
    MapServer m_server;
    SheetSyncFactory m_sheetSyncFactory;
    int m_receiveTimeoutMs;

    QString m_status; // the dialog's own status text, bound to the status line
    QLabel* m_statusLine;
    QProgressBar* m_progress;
    QTimer* m_closeTimer;

    bool m_started = false;
    bool m_finished = false;
    bool m_importDone = false;
    std::unique_ptr<WorkerEvents> m_events;
    DownloadCancel m_cancel;
    std::atomic<bool> m_workerRunning{false};
    std::atomic<int> m_workerResult{DL_FAILED};
    std::thread m_worker;
};
