/*
 * Builds the three pages that collect a new GPS device's port, baud rate, name and two switches,
 * and runs them one after another. RunGpsDeviceWizard hands each page to a runner function, reads
 * the page's fields once it was accepted, and gives up with nullopt at the first page that was
 * not. The port page can also fill its own lists: its button starts a search, whose result comes
 * back to SearchFinished, which turns the device path found into a COM number. The flag closing_
 * keeps a late result from being reported on a page that is already fading out.
 */
#include "gps/registry/GPSDeviceWizard.h"

#include "gps/receiver/PortMap.h"
#include "gps/registry/ComPortAssignment.h"
#include "gps/registry/DevicePictures.h"
#include "gps/registry/GpsPortSearchTask.h"
#include "widgets/FadeOut.h"
#include "widgets/UserPrompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

const QString kTitle = QStringLiteral("建立GPS设备");
constexpr const char* kDeviceFolder = "/dev";

// Labels wrap, so a long text such as the search status grows downwards instead of widening the
// page.
QLabel* Text(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---- CGPSWizardPage

CGPSWizardPage::CGPSWizardPage(const QString& nextCaption, QWidget* parent)
    : QDialog(parent), content_(new QVBoxLayout)
{
    setWindowTitle(kTitle);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("wizardPicture"));
    picture->setPixmap(WizardSidePicture());
    picture->setAlignment(Qt::AlignTop);

    auto* next = new QPushButton(nextCaption, this);
    next->setObjectName(QStringLiteral("nextButton"));
    next->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Both connections name the base class's slots, but accept and reject are virtual, so on the
    // port page a click runs its overrides, which stop the search first.
    connect(next, &QPushButton::clicked, this, &CGPSWizardPage::accept);
    connect(cancel, &QPushButton::clicked, this, &CGPSWizardPage::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(next);
    buttons->addWidget(cancel);

    auto* right = new QVBoxLayout;
    // content_ was created without a parent; adding it here puts it under the page's layout, which
    // then owns it. It stays empty until the derived constructors fill it through Content().
    right->addLayout(content_, 1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addSpacing(8);
    layout->addLayout(right, 1);
    setMinimumWidth(420);
}

void CGPSWizardPage::accept()
{
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}

void CGPSWizardPage::reject()
{
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Rejected);
}

// ---- page 1

CGPSWizardWelcomeDlg::CGPSWizardWelcomeDlg(QWidget* parent)
    : CGPSWizardPage(QStringLiteral("下一步"), parent)
{
    Content()->addWidget(
        Text(QStringLiteral("本向导将引导您新建一个GPS设备,准备好后请单击“下一步”"), this));
    Content()->addStretch(1);
}

// ---- page 2

CGPSWizardPortDlg::CGPSWizardPortDlg(QString programFolder, std::vector<int> registeredPorts,
                                     QWidget* parent)
    : CGPSWizardPage(QStringLiteral("下一步"), parent), programFolder_(std::move(programFolder)),
      registeredPorts_(std::move(registeredPorts)), portList_(new QComboBox(this)),
      baudList_(new QComboBox(this)),
      searchButton_(new QPushButton(QStringLiteral("自动查找可用GPS设备"), this)),
      searchStatus_(Text(QString(), this)), search_(new GpsPortSearchTask(this))
{
    // The planner is called only when a search starts, so SetSearchPlanner can replace this
    // default at any time before that.
    planner_ = [this] { return MachinePlan(); };

    portList_->setObjectName(QStringLiteral("portList"));
    // Each item carries its number as data, which Port() reads back and ShowFound looks up, so
    // neither depends on the caption. The first item, COM1, is selected from the start.
    for (int port = 1; port <= kWizardPortCount; ++port)
        portList_->addItem(QStringLiteral("COM%1:").arg(port), port);
    baudList_->setObjectName(QStringLiteral("baudList"));
    for (const int baud : WizardBaudRates())
        baudList_->addItem(QString::number(baud), baud);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    searchStatus_->setObjectName(QStringLiteral("searchStatus"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("串口端口:"), this), 0, 0);
    grid->addWidget(portList_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("波 特 率:"), this), 1, 0);
    grid->addWidget(baudList_, 1, 1);
    grid->setColumnStretch(1, 1);

    Content()->addWidget(Text(QStringLiteral("请选择以下硬件参数\n以匹配GPS接收机"), this));
    Content()->addSpacing(10);
    Content()->addLayout(grid);
    Content()->addSpacing(10);
    Content()->addWidget(searchButton_);
    Content()->addWidget(searchStatus_);
    Content()->addStretch(1);

    connect(searchButton_, &QPushButton::clicked, this, &CGPSWizardPortDlg::StartOrStopSearch);
    // The page is the context object of this connection, so Qt drops it when the page is destroyed
    // and the lambda cannot run on a deleted label.
    connect(search_, &GpsPortSearchTask::RoundStarted, this, [this](int baud) {
        searchStatus_->setText(QStringLiteral("正在查找GPS设备(波特率%1)...").arg(baud));
    });
    connect(search_, &GpsPortSearchTask::Finished, this, &CGPSWizardPortDlg::SearchFinished);
}

CGPSWizardPortDlg::~CGPSWizardPortDlg() = default;

int CGPSWizardPortDlg::Port() const
{
    return portList_->currentData().toInt();
}

int CGPSWizardPortDlg::Baud() const
{
    return baudList_->currentData().toInt();
}

bool CGPSWizardPortDlg::IsSearching() const
{
    return search_->IsRunning();
}

// Reads the port map from disk on each call, so a change to it counts from the next search on.
// Only the devices and rates are set here; the plan's times keep their defaults.
GpsPortSearchPlan CGPSWizardPortDlg::MachinePlan() const
{
    GpsPortSearchPlan plan;
    plan.devices =
        SerialDeviceCandidates(PortMap::Load(programFolder_), QLatin1String(kDeviceFolder));
    plan.bauds = WizardBaudRates();
    return plan;
}

// One button does both jobs, and the running task decides which. Cancelling only asks the task to
// stop: the lists and the caption come back in SearchFinished, not here.
void CGPSWizardPortDlg::StartOrStopSearch()
{
    if (IsSearching()) {
        search_->Cancel();
        return;
    }
    GpsPortSearchPlan plan = planner_();
    if (plan.devices.empty()) {
        searchStatus_->setText(QStringLiteral("未找到串口设备!"));
        Prompts().Message(QStringLiteral("未找到可用GPS设备!本机没有可用的串口设备。"),
                          UserPrompts::Icon::Exclamation);
        return;
    }
    // The page is locked before the task starts, so that the unlocking in SearchFinished always
    // comes after it, however soon the search ends.
    SetSearching(true);
    search_->Start(std::move(plan));
}

void CGPSWizardPortDlg::SetSearching(bool searching)
{
    searchButton_->setText(searching ? QStringLiteral("停止查找")
                                     : QStringLiteral("自动查找可用GPS设备"));
    portList_->setEnabled(!searching);
    baudList_->setEnabled(!searching);
}

// Unlocks the page first, since every outcome needs that, and then sorts out the outcomes: page
// closing, cancelled, nothing heard, or a device found. Only the last one changes the selected
// port or rate.
void CGPSWizardPortDlg::SearchFinished(const GpsPortSearchResult& result)
{
    SetSearching(false);
    if (closing_)
        return;
    if (result.cancelled) {
        searchStatus_->setText(QStringLiteral("查找已停止。"));
        return;
    }
    if (!result.device) {
        searchStatus_->setText(QStringLiteral("未找到可用GPS设备!"));
        Prompts().Message(
            QStringLiteral("未找到可用GPS设备!请检查GPS接收机的连接和电源,然后再次查找。"),
            UserPrompts::Icon::Exclamation);
        return;
    }
    const std::string& device = *result.device;
    // The rate is selected before a port is known, so it stays selected even if no port can be
    // assigned. A rate missing from the list would give index -1, which clears the selection and
    // makes Baud() return 0; the planner's rates should therefore come from WizardBaudRates.
    baudList_->setCurrentIndex(baudList_->findData(result.baud));
    // A device that the port map already names keeps that port. Only an unmapped one is given a
    // port by AssignWizardPort, which also receives the registered ports and the devices that
    // could be opened.
    std::optional<int> port = WizardPortOf(PortMap::Load(programFolder_), device);
    if (!port)
        port = AssignWizardPort(programFolder_, device, registeredPorts_, result.workingDevices);
    if (!port) {
        searchStatus_->setText(QStringLiteral("在%1上找到GPS设备,波特率%2")
                                   .arg(QString::fromStdString(device))
                                   .arg(result.baud));
        Prompts().Message(
            QStringLiteral("在%1上找到GPS设备,但COM1至COM12已无空闲端口,"
                           "请在%2中为它指定端口。")
                .arg(QString::fromStdString(device), QLatin1String(PortMap::kFileName)),
            UserPrompts::Icon::Exclamation);
        return;
    }
    ShowFound(*port, device, result.baud);
}

void CGPSWizardPortDlg::ShowFound(int port, const std::string& device, int baud)
{
    portList_->setCurrentIndex(portList_->findData(port));
    // Each arg call fills the lowest-numbered placeholder left, so their order matters: port 3,
    // /dev/ttyUSB0 and 9600 appear as COM3:(/dev/ttyUSB0) and 9600.
    searchStatus_->setText(QStringLiteral("已找到GPS设备:COM%1:(%2),波特率%3")
                               .arg(port)
                               .arg(QString::fromStdString(device))
                               .arg(baud));
}

void CGPSWizardPortDlg::accept()
{
    // Set before Cancel, because the search may report its end at once or during the fade;
    // SearchFinished then returns before it writes a status or opens a message box. reject() keeps
    // the same order.
    closing_ = true;
    search_->Cancel();
    CGPSWizardPage::accept();
}

void CGPSWizardPortDlg::reject()
{
    closing_ = true;
    search_->Cancel();
    CGPSWizardPage::reject();
}

// ---- page 3

CGPSWizardNameDlg::CGPSWizardNameDlg(QWidget* parent)
    : CGPSWizardPage(QStringLiteral("完成"), parent), nameEdit_(new QLineEdit(this)),
      yes_(new QRadioButton(QStringLiteral("是"), this)), multiGnss_(NewMultiGnssBox(false, this))
{
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    yes_->setObjectName(QStringLiteral("yesButton"));
    auto* no = new QRadioButton(QStringLiteral("否"), this);
    no->setObjectName(QStringLiteral("noButton"));
    // One of the two buttons is checked from the start and the group keeps them exclusive, so yes_
    // alone tells the answer, and an untouched page means no.
    no->setChecked(true);
    auto* choice = new QButtonGroup(this);
    choice->addButton(yes_);
    choice->addButton(no);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("GPS接收机:"), this));
    nameRow->addWidget(nameEdit_, 1);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(yes_);
    choiceRow->addWidget(no);
    choiceRow->addStretch(1);

    Content()->addWidget(Text(QStringLiteral("请输入GPS接收机的名称"), this));
    Content()->addWidget(Text(QStringLiteral("输入名称后单击“完成”"), this));
    Content()->addWidget(Text(QStringLiteral("结束安装"), this));
    Content()->addSpacing(10);
    Content()->addLayout(nameRow);
    Content()->addSpacing(10);
    Content()->addWidget(Text(QStringLiteral("是否将该GPS接收机设置为\n系统默认接收机"), this));
    Content()->addLayout(choiceRow);
    Content()->addSpacing(10);
    Content()->addWidget(multiGnss_);
    Content()->addStretch(1);
}

QCheckBox* NewMultiGnssBox(bool on, QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("接收北斗/多系统卫星"), parent);
    box->setObjectName(QStringLiteral("multiGnssBox"));
    box->setChecked(on);
    return box;
}

// The text exactly as typed: it is not trimmed and may be empty.
QString CGPSWizardNameDlg::Name() const
{
    return nameEdit_->text();
}

bool CGPSWizardNameDlg::MakeDefault() const
{
    return yes_->isChecked();
}

bool CGPSWizardNameDlg::MultiGnss() const
{
    return multiGnss_->isChecked();
}

// ---- the wizard

int ExecWizardPage(QDialog& page)
{
    return page.exec();
}

const std::vector<int>& WizardBaudRates()
{
    // The first rate is the one selected when the port page opens, and the order is also that of
    // the search rounds in MachinePlan.
    static const std::vector<int> rates{4800, 9600, 14400, 19200, 115200};
    return rates;
}

std::optional<GpsWizardResult> RunGpsDeviceWizard(const QString& programFolder,
                                                  const std::vector<int>& registeredPorts,
                                                  QWidget* parent, const WizardPageRunner& run)
{
    // Filled page by page and returned only at the end, so cancelling a later page discards what
    // the earlier ones gave. Each of the first two pages lives in its own block and is destroyed
    // before the next one is built.
    GpsWizardResult result;
    {
        CGPSWizardWelcomeDlg welcome(parent);
        if (run(welcome) != QDialog::Accepted)
            return std::nullopt;
    }
    {
        CGPSWizardPortDlg hardware(programFolder, registeredPorts, parent);
        if (run(hardware) != QDialog::Accepted)
            return std::nullopt;
        // Must be read inside the block: the lists go away with the page.
        result.port = hardware.Port();
        result.baud = hardware.Baud();
    }
    CGPSWizardNameDlg name(parent);
    if (run(name) != QDialog::Accepted)
        return std::nullopt;
    result.name = name.Name();
    result.makeDefault = name.MakeDefault();
    result.multiGnss = name.MultiGnss();
    return result;
}
