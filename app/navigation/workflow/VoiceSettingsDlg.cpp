/*
 * Edits voice volume, speed and mute, sending each change to the engine at once. Both levels share
 * one path: a button calls Raise or Lower, which adjusts the value within 0 to 9, and Changed then
 * updates the bar, calls the level's setter and may speak a test phrase. Mute blocks that path and
 * disables the level buttons.
 */
#include "navigation/workflow/VoiceSettingsDlg.h"

#include "interface/KeldaMap.h"
#include "widgets/FadeOut.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kNavigationPrompt = 1;
}

CVoiceSettingsDlg::CVoiceSettingsDlg(CKeldaMap& engine, QWidget* parent)
    : QDialog(parent), engine_(engine),
      simulatedVoice_(new QRadioButton(QStringLiteral("模拟语音"), this)),
      humanVoice_(new QRadioButton(QStringLiteral("真人语音"), this)),
      mute_(new QCheckBox(QStringLiteral("静音"), this)),
      test_(new QCheckBox(QStringLiteral("测试"), this))
{
    setWindowTitle(QStringLiteral("语音设置"));
    // Opens on what the engine holds, which it keeps from one start to the next.
    volume_.value = std::clamp(engine_.GetVoiceVolume(), kMinLevel, kMaxLevel);
    volume_.send = [this](int value) { engine_.SetVoiceVolume(value); };
    speed_.value = std::clamp(engine_.GetVoiceSpeed(), kMinLevel, kMaxLevel);
    speed_.send = [this](int value) { engine_.SetVoiceSpeed(value); };

    // The engine has one voice; the choice is kept for the dialog only.
    simulatedVoice_->setChecked(true);
    // Test and mute are set before their signals are connected, so opening the dialog does not
    // call SetMuted or write to the engine.
    test_->setChecked(true);
    mute_->setChecked(engine_.GetVoiceMute());
    connect(mute_, &QCheckBox::toggled, this, &CVoiceSettingsDlg::SetMuted);
    connect(test_, &QCheckBox::toggled, this, [this](bool on) { testing_ = on; });

    auto* voiceType = new QGroupBox(QStringLiteral("语音类型"), this);
    auto* typeLayout = new QVBoxLayout(voiceType);
    typeLayout->addWidget(simulatedVoice_);
    typeLayout->addWidget(humanVoice_);

    auto* levels = new QHBoxLayout;
    levels->addWidget(LevelGroup(QStringLiteral("音量"), volume_));
    levels->addWidget(LevelGroup(QStringLiteral("音速"), speed_));

    auto* switches = new QHBoxLayout;
    switches->addWidget(mute_);
    switches->addWidget(test_);

    QDialogButtonBox* buttons = FadingOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voiceType);
    layout->addLayout(levels);
    layout->addLayout(switches);
    layout->addWidget(buttons);
    // This has to follow the LevelGroup calls, since it uses the four buttons they create.
    ShowMuted(mute_->isChecked());
}

// The button handlers keep a reference to `level`, so it must live as long as the dialog; volume_
// and speed_ do, a local would not.
QWidget* CVoiceSettingsDlg::LevelGroup(const QString& title, Level& level)
{
    auto* group = new QGroupBox(title, this);
    level.bar = new QProgressBar(group);
    level.bar->setOrientation(Qt::Vertical);
    level.bar->setRange(kMinLevel, kMaxLevel);
    level.bar->setValue(level.value);
    level.bar->setTextVisible(false);
    level.up = new QPushButton(QStringLiteral("+"), group);
    level.down = new QPushButton(QStringLiteral("-"), group);
    auto* layout = new QGridLayout(group);
    layout->addWidget(level.bar, 0, 0, 2, 1);
    layout->addWidget(level.up, 0, 1);
    layout->addWidget(level.down, 1, 1);
    connect(level.up, &QPushButton::clicked, this, [this, &level] { Raise(level); });
    connect(level.down, &QPushButton::clicked, this, [this, &level] { Lower(level); });
    return group;
}

void CVoiceSettingsDlg::Raise(Level& level)
{
    // Disabled buttons are not enough, because VolumeUp() and SpeedUp() reach this without a
    // click.
    if (muted_)
        return;
    // The button goes grey on the press after the top is reached: from 8, one press gives 9, and
    // the next stays at 9 and disables it. Both presses go on to Changed.
    if (level.value > kMaxLevel - 1) {
        level.value = kMaxLevel;
        level.up->setEnabled(false);
    } else {
        level.down->setEnabled(true);
        ++level.value;
    }
    Changed(level);
}

void CVoiceSettingsDlg::Lower(Level& level)
{
    if (muted_)
        return;
    if (level.value <= kMinLevel) {
        level.value = kMinLevel;
        level.down->setEnabled(false);
    } else {
        // Leaving the top makes raising possible again, so the plus button comes back.
        level.up->setEnabled(true);
        --level.value;
    }
    Changed(level);
}

void CVoiceSettingsDlg::Changed(Level& level)
{
    level.bar->setValue(level.value);
    // The level is sent before the test phrase is requested, so the phrase comes after the new
    // setting.
    level.send(level.value);
    if (testing_)
        engine_.Speak(QStringLiteral("正在进行语音测试"), kNavigationPrompt);
}

// Updates the dialog alone, which lets the constructor use it without writing to the engine.
// Unmuting enables all four buttons, including one at its limit; its next press disables it again.
void CVoiceSettingsDlg::ShowMuted(bool muted)
{
    muted_ = muted;
    for (QPushButton* button : {volume_.up, volume_.down, speed_.up, speed_.down})
        button->setEnabled(!muted);
}

void CVoiceSettingsDlg::SetMuted(bool muted)
{
    ShowMuted(muted);
    // The engine shows its prompts but does not speak them; the volume stays as it was.
    engine_.SetVoiceMute(muted ? 1 : 0);
}
