#pragma once

#include "shell/FrameServices.h"

#include <QStringList>

// The frame's services for page tests: keeps the notices it was asked to show.
class FakeFrame : public FrameServices
{
public:
    FakeFrame() { SetFrame(this); }
    ~FakeFrame() override { SetFrame(nullptr); }
    FakeFrame(const FakeFrame&) = delete;
    FakeFrame& operator=(const FakeFrame&) = delete;

    void ShowNotifier(const QString& text) override { notices.append(text); }
    void ShowPlaybackToolbar() override {}
    void HidePlaybackToolbar() override {}
    bool IsGpsConnected() const override { return false; }
    void CurrentFixPosition(double& longitude, double& latitude) const override
    {
        longitude = latitude = 0.0;
    }

    QStringList notices;
};
