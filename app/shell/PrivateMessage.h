#pragma once

#include <QEvent>
#include <QtGlobal>

class QObject;

// The program's private window messages. Each is a QEvent whose type is the
// message value; all values lie above QEvent::User.
enum PrivateMessageId : int
{
    WM_GPS_SATELLITES = 0x41E,
    WM_GPS_FIX = 0x41F,
    WM_ROUTELINE_LOAD = 0x422,
    WM_ROUTELINE_SAVED = 0x423,
    WM_ROUTELINE_DELETED = 0x424,
    WM_PATH_LOAD = 0x425,
    WM_PATH_SAVED = 0x426,
    WM_PATH_DELETED = 0x427,
    WM_DOWNLOAD_RANGE = 0x428,
    WM_DOWNLOAD_PROGRESS = 0x429,
    WM_DOWNLOAD_FAILED = 0x42A,
    WM_DOWNLOAD_DONE = 0x42B,
    WM_SHEETS_RELOAD = 0x42C,
    WM_SHEETS_CHECK = 0x42D,
    WM_MAP_SHEET_SHOWN = 0x42E,
};
static_assert(static_cast<int>(WM_GPS_SATELLITES) > static_cast<int>(QEvent::User),
              "private messages must be user event types");

class PrivateMessage : public QEvent
{
public:
    PrivateMessage(int message, qintptr wParam = 0, qintptr lParam = 0)
        : QEvent(static_cast<QEvent::Type>(message)), wParam_(wParam), lParam_(lParam)
    {
    }

    int Message() const { return static_cast<int>(type()); }
    qintptr WParam() const { return wParam_; }
    qintptr LParam() const { return lParam_; }

private:
    qintptr wParam_;
    qintptr lParam_;
};

// Delivers the message at once, on the caller's thread (which must own `target`).
// Does nothing without a target.
void SendPrivateMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);

// Queues the message for `target`'s thread; safe from worker threads, never blocks.
void PostPrivateMessage(QObject* target, int message, qintptr wParam = 0, qintptr lParam = 0);

// The PrivateMessage inside `event` when it is one of ours, else nullptr.
const PrivateMessage* AsPrivateMessage(const QEvent* event);
