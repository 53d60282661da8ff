#pragma once

#include "gps/registry/GpsPortSearch.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GpsPortSearchTask;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// What the wizard "建立GPS设备" asks for a new device.
struct GpsWizardResult
{
    int port = 1;
    int baud = 4800;
    QString name;
    bool makeDefault = false;
    bool multiGnss = false;
};

// One page of the wizard: its picture on the left, its content beside it and
// its two buttons below. Both buttons fade the page out before it closes.
class CGPSWizardPage : public QDialog
{
    Q_OBJECT
public:
    CGPSWizardPage(const QString& nextCaption, QWidget* parent);

    void accept() override;
    void reject() override;

protected:
    QVBoxLayout* Content() const { return content_; }

private:
    QVBoxLayout* content_;
};

// Page 1: what the wizard does.
class CGPSWizardWelcomeDlg : public CGPSWizardPage
{
    Q_OBJECT
public:
    explicit CGPSWizardWelcomeDlg(QWidget* parent = nullptr);
};

// Page 2: the serial port and the baud rate, by hand or found by listening to
// the machine's serial devices ("自动查找可用GPS设备").
class CGPSWizardPortDlg : public CGPSWizardPage
{
    Q_OBJECT
public:
    using SearchPlanner = std::function<GpsPortSearchPlan()>;

    // `registeredPorts` are the ports of the registered devices, which the
    // search never gives to a device it found.
    CGPSWizardPortDlg(QString programFolder, std::vector<int> registeredPorts,
                      QWidget* parent = nullptr);
    ~CGPSWizardPortDlg() override;

    int Port() const;
    int Baud() const;
    bool IsSearching() const;

    // Which devices, rates and times the search uses (tests).
    void SetSearchPlanner(SearchPlanner planner) { planner_ = std::move(planner); }
    // The plan of this machine: its serial devices at the wizard's rates.
    GpsPortSearchPlan MachinePlan() const;

    void accept() override;
    void reject() override;

private:
    void StartOrStopSearch();
    void SearchFinished(const GpsPortSearchResult& result);
    void ShowFound(int port, const std::string& device, int baud);
    void SetSearching(bool searching);

    QString programFolder_;
    std::vector<int> registeredPorts_;
    SearchPlanner planner_;
    QComboBox* portList_;
    QComboBox* baudList_;
    QPushButton* searchButton_;
    QLabel* searchStatus_;
    GpsPortSearchTask* search_;
    // A search that ends while the page closes changes nothing.
    bool closing_ = false;
};

// Page 3: the name, whether the device becomes the default, and whether it
// reads the satellite systems beyond GPS.
class CGPSWizardNameDlg : public CGPSWizardPage
{
    Q_OBJECT
public:
    explicit CGPSWizardNameDlg(QWidget* parent = nullptr);

    QString Name() const;
    bool MakeDefault() const;
    bool MultiGnss() const;

private:
    QLineEdit* nameEdit_;
    QRadioButton* yes_;
    QCheckBox* multiGnss_;
};

// The switch "接收北斗/多系统卫星", off unless `on`.
QCheckBox* NewMultiGnssBox(bool on, QWidget* parent);

// Shows a page modally; tests answer instead.
using WizardPageRunner = std::function<int(QDialog& page)>;
int ExecWizardPage(QDialog& page);

// The wizard's baud rates, in the order of its list.
const std::vector<int>& WizardBaudRates();

// Runs the three pages in a row; nullopt when one of them is cancelled.
std::optional<GpsWizardResult> RunGpsDeviceWizard(const QString& programFolder,
                                                  const std::vector<int>& registeredPorts,
                                                  QWidget* parent,
                                                  const WizardPageRunner& run = ExecWizardPage);
