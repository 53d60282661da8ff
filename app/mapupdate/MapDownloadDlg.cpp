#include "mapupdate/MapDownloadDlg.h"

#include "common/WorkerThread.h"
#include "shell/FrameServices.h"
#include "shell/PrivateMessage.h"
#include "widgets/FadeOut.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

namespace {

// The dialog template's size in dialog units.
constexpr int kWidthUnits = 225;
constexpr int kHeightUnits = 40;

QString ImportFailedText(const QString& name)
{
    return QStringLiteral("待导入的 %1 地图文件失败!").arg(name);
}

QString UpdatedText(const QString& name)
{
    return QStringLiteral("%1 地图已更新").arg(name);
}

} // namespace

// Runs on the worker's thread: everything reaches the dialog as queued events,
// in the order the worker produced it, so the worker never waits for the
// user-interface thread and can always be stopped.
class CMapDownloadDlg::WorkerEvents : public MapDownloadEvents
{
public:
    explicit WorkerEvents(CMapDownloadDlg* dialog) : dialog_(dialog) {}

    void WriteStatusLine(const QString& text) override
    {
        QLabel* line = dialog_->statusLine_;
        QMetaObject::invokeMethod(
            line, [line, text] { line->setText(text); }, Qt::QueuedConnection);
    }
    void SetRange(int upper) override
    {
        lastPerMille_ = -1;
        PostPrivateMessage(dialog_, WM_DOWNLOAD_RANGE, 0, upper);
    }
    void SetProgress(int perMille, int fileIndex) override
    {
        // Pieces of 1 KB would flood the queue: one report per step is enough.
        if (perMille == lastPerMille_)
            return;
        lastPerMille_ = perMille;
        PostPrivateMessage(dialog_, WM_DOWNLOAD_PROGRESS, perMille, fileIndex);
    }
    void Failed() override { PostPrivateMessage(dialog_, WM_DOWNLOAD_FAILED); }
    void Done() override { PostPrivateMessage(dialog_, WM_DOWNLOAD_DONE); }

private:
    CMapDownloadDlg* dialog_;
    int lastPerMille_ = -1;
};

CMapDownloadDlg::CMapDownloadDlg(const QString& programFolder, MapDownloadSheet sheet,
                                 MapServer server, SheetSyncFactory sheetSyncFactory,
                                 QWidget* parent, int receiveTimeoutMs)
    : QDialog(parent), programFolder_(programFolder.toStdString()), sheet_(std::move(sheet)),
      server_(std::move(server)), sheetSyncFactory_(std::move(sheetSyncFactory)),
      receiveTimeoutMs_(receiveTimeoutMs), statusLine_(new QLabel(this)),
      progress_(new QProgressBar(this)), closeTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("CMapDownloadDlg"));
    // No title bar: an empty title would show the program's name instead.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setWindowTitle(QString());
    statusLine_->setObjectName(QStringLiteral("static%1").arg(kStatusLineId));
    statusLine_->setText(QStringLiteral("正在下载..."));
    // Chinese texts with a sheet name run longer than one line of the template.
    statusLine_->setWordWrap(true);
    statusLine_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    progress_->setObjectName(QStringLiteral("progress%1").arg(kProgressId));
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statusLine_);
    layout->addWidget(progress_);
    const QFontMetrics metrics = fontMetrics();
    const int width = kWidthUnits * metrics.averageCharWidth() / 4;
    // Measured on Chinese text: its glyphs may come from a taller fallback font.
    statusLine_->setMinimumHeight(
        metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, QStringLiteral("地\n图"))
            .height());
    setFixedWidth(width);
    setFixedHeight(
        std::max(kHeightUnits * metrics.height() / 8, layout->minimumHeightForWidth(width)));

    closeTimer_->setSingleShot(true);
    connect(closeTimer_, &QTimer::timeout, this, [this] {
        if (workerResult_ == DL_OK)
            FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
        else
            reject();
    });
}

CMapDownloadDlg::~CMapDownloadDlg()
{
    StopWorker();
}

QString CMapDownloadDlg::StatusLine() const
{
    return statusLine_->text();
}

void CMapDownloadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    statusLine_->setText(status_);
    progress_->setValue(0);
    StartWorker();
}

void CMapDownloadDlg::StartWorker()
{
    events_ = std::make_unique<WorkerEvents>(this);
    workerRunning_ = true;
    MapDownloadWorker worker(server_, programFolder_, sheet_, receiveTimeoutMs_);
    const bool started = ::StartWorker(worker_, [this, worker = std::move(worker)] {
        workerResult_ = worker.Run(*events_, &cancel_);
        workerRunning_ = false;
    });
    // No thread for the download: it fails as a download that could not begin.
    if (!started) {
        workerRunning_ = false;
        events_->WriteStatusLine(MapDownloadFailureText(DL_FAILED, sheet_.name));
        events_->Failed();
    }
}

void CMapDownloadDlg::StopWorker()
{
    if (!worker_.joinable())
        return;
    cancel_.Cancel();
    worker_.join();
}

void CMapDownloadDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter dismisses the dialog as Escape does: it has no buttons.
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMapDownloadDlg::done(int result)
{
    // Dismissed while fading out: the first ending stands.
    if (finished_)
        return;
    finished_ = true;
    closeTimer_->stop();
    StopWorker();
    // Dismissed between the last file and its import: leave no files behind.
    if (workerResult_ == DL_OK && !importDone_)
        DeleteSheetFiles();
    QDialog::done(result);
}

bool CMapDownloadDlg::event(QEvent* event)
{
    const PrivateMessage* message = AsPrivateMessage(event);
    if (message == nullptr)
        return QDialog::event(event);
    if (finished_)
        return true;
    switch (message->Message()) {
    case WM_DOWNLOAD_RANGE:
        progress_->setRange(0, static_cast<int>(message->LParam()));
        statusLine_->setText(status_);
        return true;
    case WM_DOWNLOAD_PROGRESS: {
        const int perMille = static_cast<int>(message->WParam());
        status_ =
            MapDownloadProgressText(sheet_.name, perMille, static_cast<int>(message->LParam()));
        progress_->setValue(perMille);
        statusLine_->setText(status_);
        return true;
    }
    case WM_DOWNLOAD_FAILED:
        ShowFailedProgress();
        // The reason stays readable; the user interface keeps running meanwhile.
        closeTimer_->start(kFailureCloseDelayMs);
        return true;
    case WM_DOWNLOAD_DONE:
        ImportSheet();
        return true;
    default:
        return QDialog::event(event);
    }
}

void CMapDownloadDlg::ImportSheet()
{
    bool imported = false;
    if (const std::unique_ptr<SheetSyncOperations> sheetSync =
            sheetSyncFactory_ ? sheetSyncFactory_() : nullptr)
        imported = ImportDownloadedSheet(*sheetSync, programFolder_, sheet_.sheet);
    else
        DeleteSheetFiles();
    importDone_ = true; // the files are gone either way
    if (!imported) {
        if (FrameServices* frame = Frame())
            frame->ShowNotifier(ImportFailedText(sheet_.name));
        accept();
        return;
    }
    status_ = UpdatedText(sheet_.name);
    statusLine_->setText(status_);
    closeTimer_->start(kSuccessShowMs);
}

void CMapDownloadDlg::ShowFailedProgress()
{
    progress_->setValue(progress_->minimum());
    progress_->setProperty("failed", true);
    // The skin marks a failed bar; it needs a fresh polish to see the property.
    progress_->style()->unpolish(progress_);
    progress_->style()->polish(progress_);
}

void CMapDownloadDlg::DeleteSheetFiles() const
{
    for (int index = 1; index <= kSheetFileCount; ++index) {
        std::error_code error;
        std::filesystem::remove(programFolder_ / "map" / SheetFileName(sheet_.sheet, index), error);
    }
}
