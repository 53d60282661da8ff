/*
 * Carries the program's messages as Qt events and recognises them again on arrival.
 */
#include "shell/PrivateMessage.h"

#include <QCoreApplication>

void SendPrivateMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    if (!target)
        return;
    PrivateMessage event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
}

void PostPrivateMessage(QObject* target, int message, qintptr wParam, qintptr lParam)
{
    if (!target)
        return;
    // The event queue owns and deletes the event, so it must be on the heap.
    QCoreApplication::postEvent(target, new PrivateMessage(message, wParam, lParam));
}

const PrivateMessage* AsPrivateMessage(const QEvent* event)
{
    const int type = static_cast<int>(event->type());
    if (type < WM_GPS_SATELLITES || type > WM_MAP_SHEET_SHOWN)
        return nullptr;
    // Another event class could carry a type number in this range.
    return dynamic_cast<const PrivateMessage*>(event);
}
