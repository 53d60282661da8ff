/*
 * Shows the current GPS fix as text rows and lets the user pick a registered device and connect to
 * it. LoadDevices copies the registry into the combo box. The link belongs to the main frame and
 * is looked up through FrameGpsConnection at each use, so no pointer to it is kept here. A
 * WM_GPS_FIX message enters through event(), and OnGpsFix then pulls the fix from the frame.
 * OnGpsFix, OnConnect and OnDeviceWizard each end in UpdateButtons, which works out the button
 * states afresh.
 */
#include "gps/status/UI_GlobalPositionSystemStateDlg.h"

#include "gps/registry/GPSDeviceListDlg.h"
#include "gps/status/GpsConnection.h"
#include "gps/status/GpsFixText.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace {

constexpr int kMargin = 5;
constexpr int kLabelLeft = 15;
constexpr int kFirstRowTop = 25;
constexpr int kValueRightMargin = 10;

// Each item of the device list carries its device's position in the registry.
constexpr int kPositionRole = Qt::UserRole;

} // namespace

CUI_GlobalPositionSystemStateDlg::CUI_GlobalPositionSystemStateDlg(QString programFolder,
                                                                   QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), registry_(programFolder_),
      openDeviceDialog_([](const QString& folder, QWidget* owner) {
          CGPSDeviceListDlg dialog(folder, owner);
          // exec() returns only once the dialog is closed, which is why OnDeviceWizard can reload
          // the registry right after the call.
          dialog.exec();
      }),
      group_(new QGroupBox(QStringLiteral("GPS信息"), this)),
      wizardButton_(new QPushButton(QStringLiteral("设备向导"), this)),
      deviceLabel_(new QLabel(QStringLiteral("设备:"), this)), deviceList_(new QComboBox(this)),
      connectButton_(new QPushButton(QStringLiteral("连接"), this))
{
    // Both tables are indexed by Row and must keep its order, because ShowFix writes the values
    // through the same indices.
    static const char* const kRowLabels[RowCount] = {
        "经度:", "纬度:", "高度:", "方向:", "时间:", "速度:", "质量:"};
    static const char* const kValueNames[RowCount] = {
        "longitudeValue", "latitudeValue", "altitudeValue", "courseValue",
        "timeValue",      "speedValue",    "qualityValue"};
    for (std::size_t row = 0; row < RowCount; ++row) {
        // The labels are children of the page, not of the group box, so LayOut places them in page
        // coordinates. Being created after the box, they are stacked above it.
        labels_[row] = new QLabel(QString::fromUtf8(kRowLabels[row]), this);
        values_[row] = new QLabel(this);
        values_[row]->setObjectName(QLatin1String(kValueNames[row]));
    }
    wizardButton_->setObjectName(QStringLiteral("wizardButton"));
    deviceList_->setObjectName(QStringLiteral("deviceList"));
    connectButton_->setObjectName(QStringLiteral("connectButton"));
    deviceLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(connectButton_, &QPushButton::clicked, this,
            &CUI_GlobalPositionSystemStateDlg::OnConnect);
    connect(wizardButton_, &QPushButton::clicked, this,
            &CUI_GlobalPositionSystemStateDlg::OnDeviceWizard);

    PublishPage(PageRole::GpsStatus, this);
    LayOut();
    // UpdateButtons reads the device list and its selection, so the devices have to be loaded
    // first.
    LoadDevices();
    UpdateButtons();
}

// The inverse of the gap formula in LayOut: at the hinted height that formula gives (6 * 6) / 6 =
// 6 pixels between rows. The 55 must stay the same in both places.
QSize CUI_GlobalPositionSystemStateDlg::sizeHint() const
{
    const int rowHeight = deviceLabel_->sizeHint().height();
    const int buttonHeight = wizardButton_->sizeHint().height();
    constexpr int kRowGap = 6;
    return {260, buttonHeight + 55 + RowCount * rowHeight + (RowCount - 1) * kRowGap};
}

void CUI_GlobalPositionSystemStateDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

// Places the children by hand from their size hints. In the bottom row the 25 is five margins of
// 5, and the rest is split into four units, two of them for the list. With a page 260 wide and a
// label of 35, a unit is (260 - 35 - 25) / 4 = 50, and the connect button spans 205 to 255.
void CUI_GlobalPositionSystemStateDlg::LayOut()
{
    const int pageWidth = width();
    const int pageHeight = height();
    const int labelWidth = deviceLabel_->sizeHint().width();
    const int rowHeight = deviceLabel_->sizeHint().height();
    const int buttonHeight = wizardButton_->sizeHint().height();
    const int comboHeight = deviceList_->sizeHint().height();

    // The bottom row: the wizard button, "设备:", the device list and "连接".
    const int unit = std::max(0, (pageWidth - labelWidth - 25) / 4);
    const int rowTop = pageHeight - kMargin - buttonHeight;
    int x = kMargin;
    wizardButton_->setGeometry(x, rowTop, unit, buttonHeight);
    x += unit + kMargin;
    deviceLabel_->setGeometry(x, rowTop + (buttonHeight - rowHeight) / 2, labelWidth, rowHeight);
    x += labelWidth + kMargin;
    deviceList_->setGeometry(x, rowTop + (buttonHeight - comboHeight) / 2, 2 * unit, comboHeight);
    x += 2 * unit + kMargin;
    connectButton_->setGeometry(x, rowTop, unit, buttonHeight);

    // The group above it, and its seven rows spread over the height.
    group_->setGeometry(kMargin, kMargin, pageWidth - 2 * kMargin, rowTop - 2 * kMargin);
    // Six gaps separate the seven rows. The 55 covers the 25 above the first row and 30 between
    // the last row and the buttons. On a short page the gap stops at 0, so rows touch but never
    // overlap each other.
    const int gap =
        std::max(0, (pageHeight - buttonHeight - 55 - RowCount * rowHeight) / (RowCount - 1));
    const int valueLeft = labelWidth + 20;
    const int valueWidth = std::max(0, pageWidth - kValueRightMargin - valueLeft);
    for (int row = 0; row < RowCount; ++row) {
        const int top = kFirstRowTop + row * (rowHeight + gap);
        const auto index = static_cast<std::size_t>(row);
        labels_[index]->setGeometry(kLabelLeft, top, labelWidth, rowHeight);
        values_[index]->setGeometry(valueLeft, top, valueWidth, rowHeight);
    }
}

void CUI_GlobalPositionSystemStateDlg::LoadDevices()
{
    registry_.Load(GpsDeviceRegistry::MissingFile::KeepDefault);
    // Loading is repeated after the device dialog, so the old items must go or the devices would
    // be listed twice.
    deviceList_->clear();
    const std::vector<GPSDevice>& devices = registry_.Devices();
    for (std::size_t i = 0; i < devices.size(); ++i)
        deviceList_->addItem(DeviceName(devices[i]), static_cast<int>(i));
    // Items are added in registry order, so the default's registry index is also its list index.
    // -1 selects nothing, which UpdateButtons turns into a disabled connect button.
    deviceList_->setCurrentIndex(registry_.HasValidDefault() ? registry_.DefaultIndex() : -1);
}

void CUI_GlobalPositionSystemStateDlg::UpdateButtons()
{
    // Each button is set once to its final state: disabling the focused button
    // even for a moment hands the focus on, and the side panel scrolls to it.
    const GpsConnection* frame = FrameGpsConnection();
    const bool canConnect =
        !registry_.Devices().empty() && deviceList_->currentIndex() >= 0 && frame != nullptr;
    // canConnect comes first because it includes the null check that makes calling the frame
    // possible.
    const bool connected = canConnect && frame->IsConnected();
    connectButton_->setText(connected ? QStringLiteral("关闭") : QStringLiteral("连接"));
    connectButton_->setEnabled(canConnect);
    wizardButton_->setEnabled(!connected);
}

void CUI_GlobalPositionSystemStateDlg::OnConnect()
{
    GpsConnection* frame = FrameGpsConnection();
    // Without a selection the data is an invalid QVariant and toInt() gives 0, a valid position,
    // so the index check below is needed as well.
    const int position = deviceList_->currentData(kPositionRole).toInt();
    if (frame != nullptr && deviceList_->currentIndex() >= 0 &&
        position < static_cast<int>(registry_.Devices().size())) {
        const GPSDevice& device = registry_.Devices()[static_cast<std::size_t>(position)];
        // The same call is made whether the button reads "连接" or "关闭"; the frame decides what it
        // means.
        frame->ConnectSelectedDevice(device.port, device.baud, device.multiGnss);
    }
    UpdateButtons();
}

void CUI_GlobalPositionSystemStateDlg::OnDeviceWizard()
{
    openDeviceDialog_(programFolder_, window());
    // The dialog works on the program folder, not on registry_, so the devices are read again. The
    // selection goes back to the registry's default, or to none.
    LoadDevices();
    UpdateButtons();
}

void CUI_GlobalPositionSystemStateDlg::OnGpsFix()
{
    // Without a frame the rows keep their last text, but the buttons are still updated.
    if (const GpsConnection* frame = FrameGpsConnection())
        ShowFix(frame->CurrentFix());
    UpdateButtons();
}

void CUI_GlobalPositionSystemStateDlg::ShowFix(const GPSFix& fix)
{
    const GpsFixText text = FormatGpsFix(fix);
    values_[Longitude]->setText(text.longitude);
    values_[Latitude]->setText(text.latitude);
    values_[Altitude]->setText(text.altitude);
    values_[Course]->setText(text.course);
    values_[Time]->setText(text.time);
    values_[Speed]->setText(text.speed);
    values_[Quality]->setText(text.quality);
}

bool CUI_GlobalPositionSystemStateDlg::event(QEvent* event)
{
    // The cast result is tested before use since ordinary Qt events arrive here too. Those must
    // reach QWidget::event, which also dispatches resizeEvent.
    if (const PrivateMessage* message = AsPrivateMessage(event);
        message && message->Message() == WM_GPS_FIX) {
        OnGpsFix();
        return true;
    }
    return QWidget::event(event);
}
