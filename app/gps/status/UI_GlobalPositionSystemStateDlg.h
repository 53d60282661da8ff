#pragma once

#include "gps/registry/GpsDeviceRegistry.h"

#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
struct GPSFix;

// The page "GPS" of the status panel: the current fix in seven rows, the
// registered devices to choose from, "连接"/"关闭" to connect to the chosen one
// through the main frame, and "设备向导" to edit the devices. Told of every new
// fix by WM_GPS_FIX; published as PageRole::GpsStatus.
class CUI_GlobalPositionSystemStateDlg : public QWidget
{
    Q_OBJECT
public:
    // Opens the device list modally.
    using DeviceDialogOpener = std::function<void(const QString& programFolder, QWidget* parent)>;

    CUI_GlobalPositionSystemStateDlg(QString programFolder, QWidget* parent = nullptr);

    QSize sizeHint() const override;

    // Shows the frame's current fix and updates the buttons (WM_GPS_FIX).
    void OnGpsFix();
    // The buttons' actions.
    void OnConnect();
    void OnDeviceWizard();
    // The button rule: "连接" needs a selected device and the main frame;
    // while connected it reads "关闭" and "设备向导" is disabled.
    void UpdateButtons();

    // Runs instead of the modal device list (tests).
    void SetDeviceDialogOpener(DeviceDialogOpener opener) { openDeviceDialog_ = std::move(opener); }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Row
    {
        Longitude,
        Latitude,
        Altitude,
        Course,
        Time,
        Speed,
        Quality,
        RowCount
    };

    void LayOut();
    void LoadDevices();
    void ShowFix(const GPSFix& fix);

    QString programFolder_;
    GpsDeviceRegistry registry_;
    DeviceDialogOpener openDeviceDialog_;
    QGroupBox* group_;
    std::array<QLabel*, RowCount> labels_{};
    std::array<QLabel*, RowCount> values_{};
    QPushButton* wizardButton_;
    QLabel* deviceLabel_;
    QComboBox* deviceList_;
    QPushButton* connectButton_;
};
