/*
 * Shows the registered GPS devices as icons and lets the user add, inspect and delete them. The
 * registry holds the data and the list is only a view of it: adding or deleting changes the
 * registry first, then rebuilds the list and refreshes the buttons. Row 0 is the entry for adding
 * a device, so a device's row is its registry position plus one. The position is stored in each
 * item, and actions go by it.
 */
#include "gps/registry/GPSDeviceListDlg.h"

#include "gps/registry/DevicePictures.h"
#include "widgets/FadeOut.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Each device item remembers its position in the registry.
constexpr int kPositionRole = Qt::UserRole;

} // namespace

// The device is read only during construction, so the reference need not stay valid afterwards.
// The dialog saves nothing itself: the caller reads MultiGnss after the dialog was accepted.
CGPSDevicePropertiesDlg::CGPSDevicePropertiesDlg(const GPSDevice& device, QWidget* parent)
    : QDialog(parent), multiGnss_(NewMultiGnssBox(device.multiGnss, this))
{
    setWindowTitle(QStringLiteral("设备属性"));
    auto* info = new QLabel(QStringLiteral("设备名:%1\n串口端口:COM%2:\n波 特 率:%3")
                                .arg(DeviceName(device))
                                .arg(device.port)
                                .arg(device.baud),
                            this);
    info->setObjectName(QStringLiteral("propertiesText"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(multiGnss_);
    layout->addWidget(buttons);
}

bool CGPSDevicePropertiesDlg::MultiGnss() const
{
    return multiGnss_->isChecked();
}

// The registry is built from programFolder_ and not from the parameter, which has been moved from
// by then; this needs programFolder_ to be declared before registry_.
CGPSDeviceListDlg::CGPSDeviceListDlg(QString programFolder, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), registry_(programFolder_),
      wizard_([](const QString& folder, const std::vector<int>& ports, QWidget* owner) {
          return RunGpsDeviceWizard(folder, ports, owner);
      }),
      list_(new QListWidget(this)),
      propertiesButton_(new QPushButton(QStringLiteral("设备属性"), this)),
      deleteButton_(new QPushButton(QStringLiteral("删除设备"), this))
{
    setWindowTitle(QStringLiteral("添加GPS设备"));
    list_->setObjectName(QStringLiteral("deviceList"));
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(32, 32));
    list_->setGridSize(QSize(104, 64));
    // Icon mode lets the user drag items about by default; Static keeps them in registry order.
    list_->setMovement(QListView::Static);
    list_->setResizeMode(QListView::Adjust);
    list_->setWordWrap(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(340, 220);
    propertiesButton_->setObjectName(QStringLiteral("propertiesButton"));
    deleteButton_->setObjectName(QStringLiteral("deleteButton"));
    auto* back = new QPushButton(QStringLiteral("返   回"), this);
    back->setObjectName(QStringLiteral("returnButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(propertiesButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch(1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(list_, &QListWidget::itemSelectionChanged, this, &CGPSDeviceListDlg::UpdateButtons);
    connect(list_, &QListWidget::itemClicked, this, &CGPSDeviceListDlg::UpdateButtons);
    // Only the first entry reacts to a double click; a device is opened through the properties
    // button.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (list_->currentRow() == 0)
            AddDevice();
    });
    connect(propertiesButton_, &QPushButton::clicked, this,
            &CGPSDeviceListDlg::ShowSelectedProperties);
    connect(deleteButton_, &QPushButton::clicked, this, &CGPSDeviceListDlg::DeleteSelectedDevice);
    connect(back, &QPushButton::clicked, this, &CGPSDeviceListDlg::accept);

    // The order matters: the list is built from the loaded devices, and the button state depends
    // on both.
    registry_.Load(GpsDeviceRegistry::MissingFile::ResetDefault);
    RebuildList();
    UpdateButtons();
}

// Works on plain numbers, without the widgets. With two devices there are three items: rows 1 and
// 2 enable the buttons, while row 0, the entry for adding, and -1, no selection, do not.
bool CGPSDeviceListDlg::DeviceButtonsEnabled(int deviceCount, int itemCount, int selectedRow)
{
    return deviceCount > 0 && itemCount > 1 && selectedRow >= 1 && selectedRow < itemCount;
}

void CGPSDeviceListDlg::RebuildList()
{
    list_->clear();
    list_->addItem(new QListWidgetItem(QIcon(AddDevicePicture()), QStringLiteral("添加GPS设备")));
    const std::vector<GPSDevice>& devices = registry_.Devices();
    const QIcon devicePicture(GpsDevicePicture());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        auto* item = new QListWidgetItem(devicePicture, DeviceName(devices[i]));
        // Must match the index in Devices(), as it is handed back to the registry for deleting and
        // changing.
        item->setData(kPositionRole, static_cast<int>(i));
        list_->addItem(item);
    }
}

void CGPSDeviceListDlg::UpdateButtons()
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    const int row = selected.isEmpty() ? -1 : list_->row(selected.front());
    const bool enabled =
        DeviceButtonsEnabled(static_cast<int>(registry_.Devices().size()), list_->count(), row);
    propertiesButton_->setEnabled(enabled);
    deleteButton_->setEnabled(enabled);
}

// Gives -1 both without a selection and for the entry for adding, which carries no position: its
// missing data would read as 0 and point at the first device.
int CGPSDeviceListDlg::SelectedPosition() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || list_->row(selected.front()) == 0)
        return -1;
    return selected.front()->data(kPositionRole).toInt();
}

void CGPSDeviceListDlg::AddDevice()
{
    // Tells the wizard which ports are in use, so that it can avoid giving one of them to another
    // device.
    std::vector<int> ports;
    for (const GPSDevice& device : registry_.Devices())
        ports.push_back(device.port);
    // An empty result means that the wizard made no device; the registry and the list then stay as
    // they are.
    if (const std::optional<GpsWizardResult> result = wizard_(programFolder_, ports, this)) {
        GPSDevice device = MakeGpsDevice(result->port, result->baud, result->name);
        // MakeGpsDevice does not take this flag, so it is set here before the record goes into the
        // registry.
        device.multiGnss = result->multiGnss;
        registry_.Add(device, result->makeDefault);
        RebuildList();
    }
    UpdateButtons();
}

void CGPSDeviceListDlg::DeleteSelectedDevice()
{
    const int position = SelectedPosition();
    if (position < 0)
        return;
    registry_.Remove(position);
    // Devices behind the removed one move up, so the stored positions are stale until the list is
    // rebuilt: after deleting position 0 of three, the old 1 and 2 become 0 and 1.
    RebuildList();
    // Rebuilding drops the selection, so the buttons have to be brought in line with it.
    UpdateButtons();
}

void CGPSDeviceListDlg::ShowSelectedProperties()
{
    const int position = SelectedPosition();
    if (position < 0)
        return;
    CGPSDevicePropertiesDlg properties(registry_.Devices()[static_cast<std::size_t>(position)],
                                       this);
    // Cancel leaves the flag alone. The list needs no rebuild, because its items show the name and
    // not this flag.
    if (properties_(properties) == QDialog::Accepted)
        registry_.SetMultiGnss(position, properties.MultiGnss());
}

// Overrides the immediate close of QDialog, so that the return button fades the window out before
// it ends with Accepted.
void CGPSDeviceListDlg::accept()
{
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Accepted);
}

// QDialog calls this for the Escape key and the window's close button, so those ways out fade as
// well.
void CGPSDeviceListDlg::reject()
{
    FadeOutAndClose(this, kDialogFadeMs, QDialog::Rejected);
}
