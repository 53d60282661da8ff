#pragma once

#include <QDialog>

class CKeldaMap;
class QLabel;
class QRadioButton;
class QSlider;

// Dialog 238 "导航设置": the route preference (sent to the engine as soon as a
// radio is clicked), the off-route distance and the simulated speed (taken on
// OK only).
class CNavigationSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMinOffRouteMetres = 70;
    static constexpr int kMaxOffRouteMetres = 400;
    static constexpr int kMinSpeedKmh = 10;
    static constexpr int kMaxSpeedKmh = 200;
    static constexpr int kShortestDistance = 1;
    static constexpr int kShortestTime = 2;

    CNavigationSettingsDlg(CKeldaMap& engine, int simulatedSpeed, QWidget* parent = nullptr);

    int SpeedValue() const;
    int OffRouteValue() const;

    QRadioButton* ShortestDistance() const { return shortestDistance_; }
    QRadioButton* ShortestTime() const { return shortestTime_; }
    QSlider* OffRouteSlider() const { return offRoute_; }
    QSlider* SpeedSlider() const { return speed_; }
    QLabel* OffRouteText() const { return offRouteText_; }
    QLabel* SpeedText() const { return speedText_; }

private:
    void ShowValues();

    QRadioButton* shortestDistance_;
    QRadioButton* shortestTime_;
    QSlider* offRoute_;
    QSlider* speed_;
    QLabel* offRouteText_;
    QLabel* speedText_;
};

// What follows the dialog, OK (`accepted`) or not: on OK a changed speed
// becomes `simulatedSpeed` and the off-route distance goes to the engine; in
// both cases the engine then simulates at `simulatedSpeed`.
void ApplyNavigationSettings(CKeldaMap& engine, const CNavigationSettingsDlg& dialog, bool accepted,
                             int& simulatedSpeed);

// Command 32817: the dialog, modal, and what follows it.
void RunNavigationSettings(CKeldaMap& engine, int& simulatedSpeed, QWidget* parent);
