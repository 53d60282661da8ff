/*
 * Drives the GPS status page through its child widgets, against a fake connection and a device
 * file in a temporary folder. Register writes that file and Page then builds the page on the same
 * folder, so the device list has to be in place before the page is made. A FakeGpsConnection in
 * scope plays the main frame: it records connect requests and supplies the fix that WM_GPS_FIX
 * makes the page show. The remaining tests cover scrolling, the device wizard and the layout.
 */
#include "FakeGpsConnection.h"
#include "gps/registry/GpsDeviceRegistry.h"
#include "gps/status/UI_GlobalPositionSystemStateDlg.h"
#include "shell/PageDirectory.h"
#include "shell/PrivateMessage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

class StatusPageTest : public ::testing::Test
{
protected:
    QString Folder() const { return dir.path() + QLatin1Char('/'); }

    // D1, D2, ... on ports 3, 4, ... at 9600, 19200, ...
    void Register(int count, int defaultIndex) const
    {
        std::vector<GPSDevice> devices;
        // Register(2, 1) writes D1 on port 3 at 9600 and D2 on port 4 at 19200, with the
        // zero-based index 1 making D2 the default.
        for (int i = 0; i < count; ++i)
            devices.push_back(
                MakeGpsDevice(i + 3, 9600 * (i + 1), QStringLiteral("D%1").arg(i + 1)));
        // QFile::open creates a missing file but not a missing folder.
        QDir().mkpath(Folder() + QStringLiteral("Center"));
        QFile file(Folder() + QLatin1String(GpsDeviceRegistry::kFileName));
        // A failure here ends only this helper; the calling test records it and runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope, before a page can read it.
        file.write(GpsDeviceRegistry::Serialize(devices, defaultIndex));
    }

    std::unique_ptr<CUI_GlobalPositionSystemStateDlg> Page() const
    {
        auto page = std::make_unique<CUI_GlobalPositionSystemStateDlg>(Folder());
        page->resize(260, 300);
        return page;
    }

    // Yields null when no descendant has both this type and this object name, so the names passed
    // in must follow the page's own.
    template <typename T> static T* Child(const QWidget& page, const char* name)
    {
        return page.findChild<T*>(QLatin1String(name));
    }

    static QString Value(const QWidget& page, const char* name)
    {
        return Child<QLabel>(page, name)->text();
    }

    static bool ConnectEnabled(const QWidget& page)
    {
        return Child<QPushButton>(page, "connectButton")->isEnabled();
    }

    static QString ConnectCaption(const QWidget& page)
    {
        return Child<QPushButton>(page, "connectButton")->text();
    }

    static bool WizardEnabled(const QWidget& page)
    {
        return Child<QPushButton>(page, "wizardButton")->isEnabled();
    }

    // Every test gets a new fixture and with it an empty folder, which is deleted afterwards, so
    // no device file leaks from one test into the next.
    QTemporaryDir dir;
};

// The frame does exist here, so the empty device list alone keeps the connect button disabled. The
// wizard stays enabled, as it is the way to add a device.
TEST_F(StatusPageTest, WithoutDevicesOrFrameNothingCanConnect)
{
    FakeGpsConnection frame;
    auto page = Page();
    EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->count(), 0);
    EXPECT_FALSE(ConnectEnabled(*page));
    EXPECT_EQ(ConnectCaption(*page), QStringLiteral("连接"));
    EXPECT_TRUE(WizardEnabled(*page));
    for (const char* row : {"longitudeValue", "latitudeValue", "altitudeValue", "courseValue",
                            "timeValue", "speedValue", "qualityValue"})
        EXPECT_TRUE(Value(*page, row).isEmpty()) << row;
}

TEST_F(StatusPageTest, SelectsTheDefaultDeviceAndNeedsTheFrame)
{
    Register(3, 1);
    {
        auto page = Page();
        EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->count(), 3);
        EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->currentText(), QStringLiteral("D2"));
        EXPECT_FALSE(ConnectEnabled(*page)); // no main frame
    }
    // Index 5 lies beyond the three devices, so nothing is selected and the button stays disabled
    // even with a frame present.
    Register(3, 5);
    FakeGpsConnection frame;
    auto page = Page();
    EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->currentIndex(), -1);
    EXPECT_FALSE(ConnectEnabled(*page));
}

TEST_F(StatusPageTest, TheButtonConnectsAndDisconnectsTheSelectedDevice)
{
    Register(2, 1);
    {
        // The page never sees this registry object; the switch set on D2 can reach it only through
        // the folder, so it is set before the page is built.
        GpsDeviceRegistry registry(Folder());
        registry.Load(GpsDeviceRegistry::MissingFile::KeepDefault);
        registry.SetMultiGnss(1, true);
    }
    FakeGpsConnection frame;
    auto page = Page();
    ASSERT_TRUE(ConnectEnabled(*page));
    EXPECT_EQ(ConnectCaption(*page), QStringLiteral("连接"));

    Child<QPushButton>(*page, "connectButton")->click();
    // Fatal on a mismatch, because the next line indexes the first request.
    ASSERT_EQ(frame.requests.size(), 1u);
    // D2 has index 1: port 1 + 3 = 4, rate 9600 * 2 = 19200.
    EXPECT_EQ(frame.requests[0], std::make_pair(4, 19200));
    EXPECT_EQ(frame.multiGnssRequests, std::vector<bool>{true}) << "the device's switch";
    EXPECT_EQ(ConnectCaption(*page), QStringLiteral("关闭"));
    // While connected the same button serves to disconnect, so it must stay enabled; the wizard is
    // locked instead.
    EXPECT_TRUE(ConnectEnabled(*page));
    EXPECT_FALSE(WizardEnabled(*page));

    Child<QPushButton>(*page, "connectButton")->click();
    // The fake counts the disconnect as a request too.
    EXPECT_EQ(frame.requests.size(), 2u);
    EXPECT_EQ(ConnectCaption(*page), QStringLiteral("连接"));
    EXPECT_TRUE(WizardEnabled(*page));

    // A failed connect leaves the page as it was.
    frame.connects = false;
    Child<QPushButton>(*page, "connectButton")->click();
    EXPECT_EQ(ConnectCaption(*page), QStringLiteral("连接"));
    EXPECT_TRUE(WizardEnabled(*page));
}

// In the side panel the page sits in a scrolled column under other pages.
TEST_F(StatusPageTest, ConnectingKeepsTheScrolledPaneWhereItIs)
{
    Register(2, 1);
    FakeGpsConnection frame;
    QScrollArea pane;
    // Has no parent until setWidget hands it to the pane, which then deletes it together with the
    // page and the header.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* page = new CUI_GlobalPositionSystemStateDlg(Folder(), column);
    // The page's header: above it, but after it in the focus chain.
    auto* header = new QToolButton(column);
    header->setText(QStringLiteral("GPS"));
    // Taller than the 250-pixel pane, so the column has to scroll whatever height the page takes.
    header->setMinimumHeight(400);
    layout->addWidget(header);
    layout->addWidget(page);
    pane.setWidget(column);
    pane.setWidgetResizable(true);
    pane.resize(280, 250);
    pane.show();
    pane.activateWindow();
    // Widgets gain focus only in an active window, and a scroll area may scroll to show a newly
    // focused child. Without activation the test could pass without exercising that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    QScrollBar* bar = pane.verticalScrollBar();
    bar->setValue(bar->maximum());
    // With a bar stuck at 0 the comparison with its maximum below would prove nothing.
    ASSERT_GT(bar->value(), 0);

    auto* button = Child<QPushButton>(*page, "connectButton");
    for (const char* caption : {"关闭", "连接"}) {
        // Unlike click(), a mouse press also gives the button the focus if its focus policy allows
        // it. The first round connects, the second disconnects.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(ConnectCaption(*page), QString::fromUtf8(caption));
        EXPECT_EQ(bar->value(), bar->maximum()) << caption;
    }
}

TEST_F(StatusPageTest, AFixMessageShowsTheFramesCurrentFix)
{
    Register(1, 0);
    FakeGpsConnection frame;
    auto page = Page();
    // Filled in after the page was built, so these values can reach the labels only through the
    // message sent below.
    frame.fix.year = 2009;
    frame.fix.month = 7;
    frame.fix.day = 5;
    frame.fix.hour = 8;
    frame.fix.minute = 3;
    frame.fix.second = 9;
    frame.fix.latitude = 39.908333333333;
    frame.fix.longitude = 116.391;
    frame.fix.course = 84.4;
    frame.fix.speed = 41.4848;
    frame.connected = true; // the receiver came up meanwhile

    // The message goes to whichever page the directory finds, so that must be this one.
    ASSERT_EQ(FindPage(PageRole::GpsStatus), page.get());
    SendPrivateMessage(FindPage(PageRole::GpsStatus), WM_GPS_FIX);
    // 0.908333 of a degree is 54.5 minutes, and the half minute is 30.00 seconds.
    EXPECT_EQ(Value(*page, "latitudeValue"), QStringLiteral("39 度 54 分 30.00 秒"));
    // 0.391 * 60 = 23.46 minutes, and 0.46 * 60 = 27.60 seconds.
    EXPECT_EQ(Value(*page, "longitudeValue"), QStringLiteral("116 度 23 分 27.60 秒"));
    // No altitude was set on the fix above; zero is shown without decimals.
    EXPECT_EQ(Value(*page, "altitudeValue"), QStringLiteral("0米"));
    EXPECT_EQ(Value(*page, "courseValue"), QStringLiteral("84.40 度"));
    // Date and time parts are not padded with zeros.
    EXPECT_EQ(Value(*page, "timeValue"), QStringLiteral("2009-7-5 8:3:9"));
    EXPECT_EQ(Value(*page, "speedValue"), QStringLiteral("41.48 公里/小时"));
    EXPECT_TRUE(Value(*page, "qualityValue").isEmpty());
    // No button was clicked: the message also refreshes the caption from the connection state.
    EXPECT_EQ(ConnectCaption(*page), QStringLiteral("关闭"));
}

TEST_F(StatusPageTest, TheDeviceWizardRoundTripRefillsTheList)
{
    FakeGpsConnection frame;
    auto page = Page();
    ASSERT_FALSE(ConnectEnabled(*page));
    // Takes the place of the device dialog and edits the folder's device file directly. The page
    // has to read that file again once the opener returns.
    page->SetDeviceDialogOpener([](const QString& folder, QWidget*) {
        GpsDeviceRegistry registry(folder);
        registry.Load(GpsDeviceRegistry::MissingFile::ResetDefault);
        registry.Add(MakeGpsDevice(1, 4800, QStringLiteral("A")), false);
        // B is added with true and is the device selected afterwards, although A comes first.
        registry.Add(MakeGpsDevice(2, 4800, QStringLiteral("B")), true);
    });
    Child<QPushButton>(*page, "wizardButton")->click();
    EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->count(), 2);
    EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->currentText(), QStringLiteral("B"));
    EXPECT_TRUE(ConnectEnabled(*page));

    // Every device deleted: the file goes, and the list with it.
    page->SetDeviceDialogOpener([](const QString& folder, QWidget*) {
        GpsDeviceRegistry registry(folder);
        registry.Load(GpsDeviceRegistry::MissingFile::ResetDefault);
        // Removing index 0 moves B down to 0, so the same call twice empties the registry.
        registry.Remove(0);
        registry.Remove(0);
    });
    Child<QPushButton>(*page, "wizardButton")->click();
    EXPECT_EQ(Child<QComboBox>(*page, "deviceList")->count(), 0);
    EXPECT_FALSE(ConnectEnabled(*page));
}

TEST_F(StatusPageTest, LaysOutTheRowsAndTheBottomRow)
{
    auto page = Page();
    page->resize(300, 320);
    page->show(); // a hidden page is laid out when it is shown
    const QLabel* deviceLabel = nullptr;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("设备:"))
            deviceLabel = label;
    ASSERT_NE(deviceLabel, nullptr);
    const int labelWidth = deviceLabel->width();
    // The 25 is five 5-pixel spaces: both page edges and the three between wizard, label, list and
    // connect button. A label 35 wide gives (300 - 35 - 25) / 4 = 60, so the list starts at 110
    // and is 120 wide.
    const int unit = (300 - labelWidth - 25) / 4;
    const QRect wizard = Child<QPushButton>(*page, "wizardButton")->geometry();
    const QRect connect = Child<QPushButton>(*page, "connectButton")->geometry();
    const QRect devices = Child<QComboBox>(*page, "deviceList")->geometry();
    EXPECT_EQ(wizard.topLeft(), QPoint(5, 320 - 5 - wizard.height()));
    EXPECT_EQ(wizard.width(), unit);
    EXPECT_EQ(devices.width(), 2 * unit);
    EXPECT_EQ(devices.left(), 5 + unit + 5 + labelWidth + 5);
    // QRect::right() is the last pixel inside, hence the 1 added before the 5-pixel space.
    EXPECT_EQ(connect.left(), devices.right() + 1 + 5);
    EXPECT_EQ(connect.top(), wizard.top());

    const QRect group = page->findChild<QGroupBox*>()->geometry();
    EXPECT_EQ(group.topLeft(), QPoint(5, 5));
    EXPECT_EQ(group.bottom() + 1, wizard.top() - 5);
    const QRect latitude = Child<QLabel>(*page, "latitudeValue")->geometry();
    const QRect longitude = Child<QLabel>(*page, "longitudeValue")->geometry();
    EXPECT_EQ(longitude.topLeft(), QPoint(labelWidth + 20, 25));
    EXPECT_EQ(longitude.right() + 1, 300 - 10);
    // Seven rows leave six gaps, and the division drops the remainder. With a button 23 high and
    // labels 15 high, (320 - 23 - 55 - 105) / 6 = 22, which puts the latitude at 25 + 15 + 22 =
    // 62.
    const int gap = (320 - wizard.height() - 55 - 7 * longitude.height()) / 6;
    EXPECT_EQ(latitude.top(), 25 + longitude.height() + gap);
}

} // namespace
