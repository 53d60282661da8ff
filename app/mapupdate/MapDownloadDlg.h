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
    QProgressBar* Progress() const { return progress_; }
    bool IsWorkerRunning() const { return workerRunning_.load(); }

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

    std::filesystem::path programFolder_;
    MapDownloadSheet sheet_;
    MapServer server_;
    SheetSyncFactory sheetSyncFactory_;
    int receiveTimeoutMs_;

    QString status_; // the dialog's own status text, bound to the status line
    QLabel* statusLine_;
    QProgressBar* progress_;
    QTimer* closeTimer_;

    bool started_ = false;
    bool finished_ = false;
    bool importDone_ = false;
    std::unique_ptr<WorkerEvents> events_;
    DownloadCancel cancel_;
    std::atomic<bool> workerRunning_{false};
    std::atomic<int> workerResult_{DL_FAILED};
    std::thread worker_;
};
