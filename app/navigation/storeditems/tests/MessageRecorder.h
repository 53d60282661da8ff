#pragma once

#include "shell/PrivateMessage.h"

#include <QObject>
#include <QPair>
#include <QVector>
#include <functional>

// Stands in for a window that receives private messages: records each as
// (message, wParam) and optionally hands it on.
class MessageRecorder : public QObject
{
public:
    QVector<QPair<int, qintptr>> received;
    std::function<void(int message, int wParam)> forward;

    bool event(QEvent* event) override
    {
        if (const PrivateMessage* message = AsPrivateMessage(event)) {
            received.append({message->Message(), message->WParam()});
            if (forward)
                forward(message->Message(), static_cast<int>(message->WParam()));
            return true;
        }
        return QObject::event(event);
    }
};
