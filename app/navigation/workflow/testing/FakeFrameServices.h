#pragma once

#include "shell/FrameServices.h"

#include <QStringList>

// Frame services for tests: a GPS link that is connected or not with a fixed
// current fix, and a record of the notices and playback-toolbar calls.
// Installs itself as the running frame for its lifetime.
class FakeFrameServices : public FrameServices
{
public:
    FakeFrameServices() { SetFrame(this); }
    ~FakeFrameServices() override { SetFrame(nullptr); }

    bool connected = false;
    double fixLongitude = 0.0;
    double fixLatitude = 0.0;
    QStringList notices;
    QStringList toolbarCalls; // "show" / "hide", in order

    void ShowNotifier(const QString& text) override { notices << text; }
    void ShowPlaybackToolbar() override { toolbarCalls << "show"; }
    void HidePlaybackToolbar() override { toolbarCalls << "hide"; }
    bool IsGpsConnected() const override { return connected; }
    void CurrentFixPosition(double& longitude, double& latitude) const override
    {
        longitude = fixLongitude;
        latitude = fixLatitude;
    }
};
