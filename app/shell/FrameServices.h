#pragma once

#include <QString>

// What the main frame offers the other modules, without their depending on it.
class FrameServices
{
public:
    virtual ~FrameServices() = default;

    // A desktop notice; nothing happens for an empty text.
    virtual void ShowNotifier(const QString& text) = 0;
    // Shows the playback toolbar, creating it on first use.
    virtual void ShowPlaybackToolbar() = 0;
    // Hides the playback toolbar if it exists.
    virtual void HidePlaybackToolbar() = 0;
    // The frame has a GPS receiver whose serial port is open.
    virtual bool IsGpsConnected() const = 0;
    // Longitude and latitude of the current fix, read under the frame's fix lock.
    virtual void CurrentFixPosition(double& longitude, double& latitude) const = 0;
};

// The running frame's services; nullptr before the frame exists and after it is gone.
FrameServices* Frame();
void SetFrame(FrameServices* frame);
