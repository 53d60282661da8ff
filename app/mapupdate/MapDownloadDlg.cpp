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
    explicit WorkerEvents(CMapDownloadDlg* dialog) : m_dialog(dialog) {}

    void WriteStatusLine(const QString& text) override
    {
        QLabel* line = m_dialog->m_statusLine;
        QMetaObject::invokeMethod(
            line, [line, text] { line->setText(text); }, Qt::QueuedConnection);
    }
    void SetRange(int upper) override
    {
        m_lastPerMille = -1;
        PostPrivateMessage(m_dialog, WM_DOWNLOAD_RANGE, 0, upper);
    }
    void SetProgress(int perMille, int fileIndex) override
    {
        // Pieces of 1 KB would flood the queue: one report per step is enough.
        if (perMille == m_lastPerMille)
            return;
        m_lastPerMille = perMille;
        PostPrivateMessage(m_dialog, WM_DOWNLOAD_PROGRESS, perMille, fileIndex);
    }
    void Failed() override { PostPrivateMessage(m_dialog, WM_DOWNLOAD_FAILED); }
    void Done() override { PostPrivateMessage(m_dialog, WM_DOWNLOAD_DONE); }

private:
    CMapDownloadDlg* m_dialog;
    int m_lastPerMille = -1;
};

CMapDownloadDlg::CMapDownloadDlg(const QString& programFolder, MapDownloadSheet sheet,
                                 MapServer server, SheetSyncFactory sheetSyncFactory,
                                 QWidget* parent, int receiveTimeoutMs)
    : QDialog(parent), m_programFolder(programFolder.toStdString()), m_sheet(std::move(sheet)),
      m_server(std::move(server)), m_sheetSyncFactory(std::move(sheetSyncFactory)),
      m_receiveTimeoutMs(receiveTimeoutMs), m_statusLine(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_closeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("CMapDownloadDlg"));
    // No title bar: an empty title would show the program's name instead.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    setWindowTitle(QString());
    m_statusLine->setObjectName(QStringLiteral("static%1").arg(kStatusLineId));
    m_statusLine->setText(QStringLiteral("正在下载..."));
    // Chinese texts with a sheet name run longer than one line of the template.
    m_statusLine->setWordWrap(true);
    m_statusLine->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_progress->setObjectName(QStringLiteral("progress%1").arg(kProgressId));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_statusLine);
    layout->addWidget(m_progress);
    const QFontMetrics metrics = fontMetrics();
    const int width = kWidthUnits * metrics.averageCharWidth() / 4;
    // Measured on Chinese text: its glyphs may come from a taller fallback font.
    m_statusLine->setMinimumHeight(
        metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, QStringLiteral("地\n图"))
            .height());
    setFixedWidth(width);
    setFixedHeight(
        std::max(kHeightUnits * metrics.height() / 8, layout->minimumHeightForWidth(width)));

    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        if (m_workerResult == DL_OK)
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
    return m_statusLine->text();
}

void CMapDownloadDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_statusLine->setText(m_status);
    m_progress->setValue(0);
    StartWorker();
}

void CMapDownloadDlg::StartWorker()
{
    m_events = std::make_unique<WorkerEvents>(this);
    m_workerRunning = true;
    MapDownloadWorker worker(m_server, m_programFolder, m_sheet, m_receiveTimeoutMs);
    const bool started = ::StartWorker(m_worker, [this, worker = std::move(worker)] {
        m_workerResult = worker.Run(*m_events, &m_cancel);
        m_workerRunning = false;
    });
    // No thread for the download: it fails as a download that could not begin.
    if (!started) {
        m_workerRunning = false;
        m_events->WriteStatusLine(MapDownloadFailureText(DL_FAILED, m_sheet.name));
        m_events->Failed();
    }
}

void CMapDownloadDlg::StopWorker()
{
    if (!m_worker.joinable())
        return;
    m_cancel.Cancel();
    m_worker.join();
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
    if (m_finished)
        return;
    m_finished = true;
    m_closeTimer->stop();
    StopWorker();
    // Dismissed between the last file and its import: leave no files behind.
    if (m_workerResult == DL_OK && !m_importDone)
        DeleteSheetFiles();
    QDialog::done(result);
}

bool CMapDownloadDlg::event(QEvent* event)
{
    const PrivateMessage* message = AsPrivateMessage(event);
    if (message == nullptr)
        return QDialog::event(event);
    if (m_finished)
        return true;
    switch (message->Message()) {
    case WM_DOWNLOAD_RANGE:
        m_progress->setRange(0, static_cast<int>(message->LParam()));
        m_statusLine->setText(m_status);
        return true;
    case WM_DOWNLOAD_PROGRESS: {
        const int perMille = static_cast<int>(message->WParam());
        m_status =
            MapDownloadProgressText(m_sheet.name, perMille, static_cast<int>(message->LParam()));
        m_progress->setValue(perMille);
        m_statusLine->setText(m_status);
        return true;
    }
    case WM_DOWNLOAD_FAILED:
        ShowFailedProgress();
        // The reason stays readable; the user interface keeps running meanwhile.
        m_closeTimer->start(kFailureCloseDelayMs);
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
            m_sheetSyncFactory ? m_sheetSyncFactory() : nullptr)
        imported = ImportDownloadedSheet(*sheetSync, m_programFolder, m_sheet.sheet);
    else
        DeleteSheetFiles();
    m_importDone = true; // the files are gone either way
    if (!imported) {
        if (FrameServices* frame = Frame())
            frame->ShowNotifier(ImportFailedText(m_sheet.name));
        accept();
        return;
    }
    m_status = UpdatedText(m_sheet.name);
    m_statusLine->setText(m_status);
    m_closeTimer->start(kSuccessShowMs);
}

void CMapDownloadDlg::ShowFailedProgress()
{
    m_progress->setValue(m_progress->minimum());
    m_progress->setProperty("failed", true);
    // The skin marks a failed bar; it needs a fresh polish to see the property.
    m_progress->style()->unpolish(m_progress);
    m_progress->style()->polish(m_progress);
}

void CMapDownloadDlg::DeleteSheetFiles() const
{
    for (int index = 1; index <= kSheetFileCount; ++index) {
        std::error_code error;
        std::filesystem::remove(m_programFolder / "map" / SheetFileName(m_sheet.sheet, index),
                                error);
    }
}
