#pragma once

#include <QDialog>
#include <functional>

class CKeldaMap;
class QCheckBox;
class QProgressBar;
class QPushButton;
class QRadioButton;

// Dialog 239 "语音设置". It opens on the volume, speed and mute the engine
// holds (simulated voice, test on) and tells the engine nothing until the user
// changes something; what was sent stays in effect after OK or Cancel.
class CVoiceSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMinLevel = 0;
    static constexpr int kMaxLevel = 9;

    explicit CVoiceSettingsDlg(CKeldaMap& engine, QWidget* parent = nullptr);

    int Volume() const { return volume_.value; }
    int Speed() const { return speed_.value; }
    bool Muted() const { return muted_; }
    bool Testing() const { return testing_; }

    void VolumeUp() { Raise(volume_); }
    void VolumeDown() { Lower(volume_); }
    void SpeedUp() { Raise(speed_); }
    void SpeedDown() { Lower(speed_); }

    QPushButton* VolumeUpButton() const { return volume_.up; }
    QPushButton* VolumeDownButton() const { return volume_.down; }
    QPushButton* SpeedUpButton() const { return speed_.up; }
    QPushButton* SpeedDownButton() const { return speed_.down; }
    QProgressBar* VolumeBar() const { return volume_.bar; }
    QProgressBar* SpeedBar() const { return speed_.bar; }
    QCheckBox* MuteBox() const { return mute_; }
    QCheckBox* TestBox() const { return test_; }

private:
    // One of the two levels with its bar, its buttons and its engine setter.
    struct Level
    {
        int value = 0;
        QProgressBar* bar = nullptr;
        QPushButton* up = nullptr;
        QPushButton* down = nullptr;
        std::function<void(int)> send;
    };

    QWidget* LevelGroup(const QString& title, Level& level);
    void Raise(Level& level);
    void Lower(Level& level);
    void Changed(Level& level);
    void ShowMuted(bool muted);
    void SetMuted(bool muted);

    CKeldaMap& engine_;
    Level volume_;
    Level speed_;
    bool muted_ = false;
    bool testing_ = true;
    QRadioButton* simulatedVoice_;
    QRadioButton* humanVoice_;
    QCheckBox* mute_;
    QCheckBox* test_;
};
