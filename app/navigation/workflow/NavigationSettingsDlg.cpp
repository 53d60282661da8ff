/*
 * Builds the navigation settings dialog from the engine's current values and carries the result
 * back. The route preference goes to the engine the moment a radio is clicked, so cancelling does
 * not undo it, while the two sliders are read only after the dialog has closed.
 * RunNavigationSettings shows the dialog and passes the outcome to ApplyNavigationSettings, which
 * is separate so that it can also be called without running a modal loop. The caller owns the
 * simulated speed and lends it by reference.
 */
#include "navigation/workflow/NavigationSettingsDlg.h"

#include "interface/KeldaMap.h"
#include "widgets/FadeOut.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The engine's distance cut towards zero, within the slider's range.
int OffRouteSliderValue(double metres)
{
    // NaN passes through std::clamp unchanged, and converting it to int would be undefined, so it
    // is mapped to the minimum first.
    if (std::isnan(metres))
        return CNavigationSettingsDlg::kMinOffRouteMetres;
    // Clamping comes before the cast so that infinite or huge distances fit an int. For example,
    // 12.0 gives 70, 150.9 gives 150 and 1000.0 gives 400.
    const double clamped = std::clamp(metres, double(CNavigationSettingsDlg::kMinOffRouteMetres),
                                      double(CNavigationSettingsDlg::kMaxOffRouteMetres));
    return static_cast<int>(std::trunc(clamped));
}

QSlider* MakeSlider(int minimum, int maximum, int value, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The range has to be set before the value: a new QSlider covers 0 to 99 and would cut a speed
    // of 150 down to 99.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    return slider;
}

// A slider between its two end labels, with its value text below.
QGroupBox* SliderGroup(const QString& title, const QString& low, const QString& high,
                       QSlider* slider, QLabel* text, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    // Adding the slider and the text to this layout makes the group their parent, although the
    // dialog created them.
    auto* layout = new QGridLayout(group);
    layout->addWidget(new QLabel(low, group), 0, 0);
    layout->addWidget(slider, 0, 1);
    layout->addWidget(new QLabel(high, group), 0, 2);
    layout->addWidget(text, 1, 1, Qt::AlignCenter);
    return group;
}

} // namespace

// The engine is captured by reference in the radio handlers and must outlive the dialog. A
// simulatedSpeed outside the slider's range is pulled to its nearest end. The widgets belong to
// the dialog through Qt's parent ownership and need no delete.
CNavigationSettingsDlg::CNavigationSettingsDlg(CKeldaMap& engine, int simulatedSpeed,
                                               QWidget* parent)
    : QDialog(parent), shortestDistance_(new QRadioButton(QStringLiteral("最短距离"), this)),
      shortestTime_(new QRadioButton(QStringLiteral("最短时间"), this)),
      offRoute_(MakeSlider(kMinOffRouteMetres, kMaxOffRouteMetres,
                           OffRouteSliderValue(engine.GetOffRouteDistance()), this)),
      speed_(MakeSlider(kMinSpeedKmh, kMaxSpeedKmh, simulatedSpeed, this)),
      offRouteText_(new QLabel(this)), speedText_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("导航设置"));
    offRouteText_->setObjectName(QStringLiteral("offRouteText"));
    speedText_->setObjectName(QStringLiteral("speedText"));

    // The dialog opens on the preference the engine holds; the engine is only
    // told when the user clicks a radio.
    (engine.GetRoutePreference() == kShortestTime ? shortestTime_ : shortestDistance_)
        ->setChecked(true);
    // clicked is not emitted by setChecked, so choosing the initial radio in code sends nothing to
    // the engine.
    connect(shortestDistance_, &QRadioButton::clicked, this,
            [&engine] { engine.SetRoutePreference(kShortestDistance); });
    connect(shortestTime_, &QRadioButton::clicked, this,
            [&engine] { engine.SetRoutePreference(kShortestTime); });
    connect(offRoute_, &QSlider::valueChanged, this, &CNavigationSettingsDlg::ShowValues);
    connect(speed_, &QSlider::valueChanged, this, &CNavigationSettingsDlg::ShowValues);
    // The sliders got their values before the signals were connected, so the texts have to be
    // filled once by hand.
    ShowValues();

    auto* planning = new QGroupBox(QStringLiteral("规划方式"), this);
    auto* planningLayout = new QHBoxLayout(planning);
    // Both radios end up under the same group box, and sharing a parent is what makes them exclude
    // each other.
    planningLayout->addWidget(shortestDistance_);
    planningLayout->addWidget(shortestTime_);

    QDialogButtonBox* buttons = FadingOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(planning);
    layout->addWidget(SliderGroup(QStringLiteral("偏离轨道自动纠偏"), QStringLiteral("近"),
                                  QStringLiteral("远"), offRoute_, offRouteText_, this));
    layout->addWidget(SliderGroup(QStringLiteral("模拟车速"), QStringLiteral("慢"),
                                  QStringLiteral("快"), speed_, speedText_, this));
    layout->addWidget(buttons);
}

int CNavigationSettingsDlg::SpeedValue() const
{
    return speed_->value();
}

int CNavigationSettingsDlg::OffRouteValue() const
{
    return offRoute_->value();
}

// Serves both sliders and rewrites both texts from the current positions, ignoring the value the
// signal carries.
void CNavigationSettingsDlg::ShowValues()
{
    offRouteText_->setText(QStringLiteral("偏离轨道 %1 米").arg(offRoute_->value()));
    speedText_->setText(QStringLiteral("%1km/h").arg(speed_->value()));
}

void ApplyNavigationSettings(CKeldaMap& engine, const CNavigationSettingsDlg& dialog, bool accepted,
                             int& simulatedSpeed)
{
    // With a stored speed of 60 and the slider moved to 90, OK stores and sends 90, while cancel
    // sends 60 again. The off-route distance is written on OK only, so cancelling keeps the
    // engine's own value, including any fraction the slider cannot show.
    if (accepted) {
        simulatedSpeed = dialog.SpeedValue();
        engine.SetOffRouteDistance(dialog.OffRouteValue());
    }
    engine.SetSimulationSpeed(simulatedSpeed);
}

void RunNavigationSettings(CKeldaMap& engine, int& simulatedSpeed, QWidget* parent)
{
    CNavigationSettingsDlg dialog(engine, simulatedSpeed, parent);
    // exec returns with the dialog hidden but still alive on the stack, so its sliders can still
    // be read in the next call.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    ApplyNavigationSettings(engine, dialog, accepted, simulatedSpeed);
}
