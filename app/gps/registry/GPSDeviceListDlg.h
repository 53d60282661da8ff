#pragma once

#include "gps/registry/GPSDeviceWizard.h"
#include "gps/registry/GpsDeviceRegistry.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QListWidget;
class QPushButton;

// "设备属性": the device's name, port and rate, and its multi-GNSS switch.
class CGPSDevicePropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    CGPSDevicePropertiesDlg(const GPSDevice& device, QWidget* parent = nullptr);

    bool MultiGnss() const;

private:
    QCheckBox* multiGnss_;
};

// The device list "添加GPS设备": its first item runs the wizard "建立GPS设备"
// on a double-click, the others are the registered devices, which
// "删除设备" removes and "设备属性" describes. The registry file is saved
// after every change.
class CGPSDeviceListDlg : public QDialog
{
    Q_OBJECT
public:
    using WizardRunner = std::function<std::optional<GpsWizardResult>(
        const QString& programFolder, const std::vector<int>& registeredPorts, QWidget* parent)>;

    explicit CGPSDeviceListDlg(QString programFolder, QWidget* parent = nullptr);

    const GpsDeviceRegistry& Registry() const { return registry_; }
    QListWidget* DeviceList() const { return list_; }
    // Runs instead of the wizard's modal pages (tests).
    void SetWizardRunner(WizardRunner runner) { wizard_ = std::move(runner); }
    // Shows the properties instead of the modal dialog (tests).
    void SetPropertiesRunner(WizardPageRunner runner) { properties_ = std::move(runner); }

    // "设备属性" and "删除设备" work on a selected device only.
    static bool DeviceButtonsEnabled(int deviceCount, int itemCount, int selectedRow);

    // The item's actions, as the mouse and the buttons trigger them.
    void AddDevice();
    void DeleteSelectedDevice();
    // The selected device's properties; their multi-GNSS switch is saved on OK.
    void ShowSelectedProperties();

    void accept() override;
    void reject() override;

private:
    void RebuildList();
    void UpdateButtons();
    int SelectedPosition() const;

    QString programFolder_;
    GpsDeviceRegistry registry_;
    WizardRunner wizard_;
    WizardPageRunner properties_ = ExecWizardPage;
    QListWidget* list_;
    QPushButton* propertiesButton_;
    QPushButton* deleteButton_;
};
