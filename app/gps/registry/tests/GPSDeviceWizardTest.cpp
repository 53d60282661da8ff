/*
 * Checks the wizard that sets up a GPS device, in two groups. The first opens the pages directly,
 * or passes the wizard a callback that answers page by page, and compares texts, defaults and the
 * collected result. The second runs the port search of the hardware page against pseudo terminals
 * that play the receiver, with a port map in a temporary folder. The search needs a running event
 * loop, so those tests wait in Search, which pumps events until the page is done or a deadline
 * passes.
 */
#include "gps/registry/GPSDeviceWizard.h"

#include "Pty.h"
#include "gps/receiver/PortMap.h"
#include "widgets/testing/ScriptedPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

QStringList Entries(const QComboBox* box)
{
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

QStringList Texts(const QWidget& page)
{
    QStringList texts;
    for (const QLabel* label : page.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

QString Caption(const QWidget& page, const char* button)
{
    return page.findChild<QPushButton*>(QLatin1String(button))->text();
}

TEST(GPSDeviceWizardTest, PagesShowTheirTextsAndDefaults)
{
    CGPSWizardWelcomeDlg welcome;
    EXPECT_EQ(welcome.windowTitle(), QStringLiteral("建立GPS设备"));
    EXPECT_TRUE(Texts(welcome).contains(
        QStringLiteral("本向导将引导您新建一个GPS设备,准备好后请单击“下一步”")));
    EXPECT_EQ(Caption(welcome, "nextButton"), QStringLiteral("下一步"));
    EXPECT_EQ(Caption(welcome, "cancelButton"), QStringLiteral("取消"));

    CGPSWizardPortDlg hardware(QString(), {});
    EXPECT_EQ(hardware.windowTitle(), QStringLiteral("建立GPS设备"));
    const QStringList texts = Texts(hardware);
    for (const char* text : {"请选择以下硬件参数\n以匹配GPS接收机", "串口端口:", "波 特 率:"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    QStringList ports;
    for (int port = 1; port <= 12; ++port)
        ports << QStringLiteral("COM%1:").arg(port);
    EXPECT_EQ(Entries(hardware.findChild<QComboBox*>(QStringLiteral("portList"))), ports);
    EXPECT_EQ(Entries(hardware.findChild<QComboBox*>(QStringLiteral("baudList"))),
              (QStringList{"4800", "9600", "14400", "19200", "115200"}));
    EXPECT_EQ(hardware.Port(), 1);
    EXPECT_EQ(hardware.Baud(), 4800);
    EXPECT_EQ(Caption(hardware, "searchButton"), QStringLiteral("自动查找可用GPS设备"));

    hardware.findChild<QComboBox*>(QStringLiteral("portList"))->setCurrentIndex(11);
    hardware.findChild<QComboBox*>(QStringLiteral("baudList"))->setCurrentIndex(2);
    EXPECT_EQ(hardware.Port(), 12);
    EXPECT_EQ(hardware.Baud(), 14400);

    CGPSWizardNameDlg name;
    const QStringList nameTexts = Texts(name);
    for (const char* text : {"请输入GPS接收机的名称", "输入名称后单击“完成”", "结束安装",
                             "GPS接收机:", "是否将该GPS接收机设置为\n系统默认接收机"})
        EXPECT_TRUE(nameTexts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(Caption(name, "nextButton"), QStringLiteral("完成"));
    EXPECT_TRUE(name.findChild<QRadioButton*>(QStringLiteral("noButton"))->isChecked());
    EXPECT_FALSE(name.MakeDefault());
    EXPECT_EQ(name.findChild<QCheckBox*>(QStringLiteral("multiGnssBox"))->text(),
              QStringLiteral("接收北斗/多系统卫星"));
    EXPECT_FALSE(name.MultiGnss()) << "off by default";
}

TEST(GPSDeviceWizardTest, FinishingUntouchedGivesPort1At4800AndNoDefault)
{
    int pages = 0;
    // The callback accepts each page untouched, so the result consists of the pages' own defaults;
    // the counter shows how many pages were run.
    const std::optional<GpsWizardResult> result =
        RunGpsDeviceWizard(QString(), {}, nullptr, [&pages](QDialog&) {
            ++pages;
            return int(QDialog::Accepted);
        });
    ASSERT_TRUE(result);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(result->port, 1);
    EXPECT_EQ(result->baud, 4800);
    EXPECT_TRUE(result->name.isEmpty());
    EXPECT_FALSE(result->makeDefault);
}

TEST(GPSDeviceWizardTest, TheAnswersOfTheLastPageAreTaken)
{
    const std::optional<GpsWizardResult> result =
        RunGpsDeviceWizard(QString(), {}, nullptr, [](QDialog& page) {
            // The same callback sees each page in turn; the cast picks out the name page, and the
            // others are accepted as they are.
            if (auto* name = dynamic_cast<CGPSWizardNameDlg*>(&page)) {
                name->findChild<QLineEdit*>(QStringLiteral("nameEdit"))
                    ->setText(QStringLiteral("车载"));
                name->findChild<QRadioButton*>(QStringLiteral("yesButton"))->setChecked(true);
                name->findChild<QCheckBox*>(QStringLiteral("multiGnssBox"))->setChecked(true);
            }
            return int(QDialog::Accepted);
        });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("车载"));
    EXPECT_TRUE(result->makeDefault);
    EXPECT_TRUE(result->multiGnss);
}

TEST(GPSDeviceWizardTest, CancelOnAnyPageEndsTheWizard)
{
    for (int cancelled = 1; cancelled <= 3; ++cancelled) {
        int page = 0;
        EXPECT_FALSE(RunGpsDeviceWizard(QString(), {}, nullptr, [&](QDialog&) {
            // With cancelled = 2 the first page is accepted and the second rejected; a counter
            // that stays at 2 shows that no third page was opened.
            return ++page == cancelled ? int(QDialog::Rejected) : int(QDialog::Accepted);
        }));
        EXPECT_EQ(page, cancelled);
    }
}

class WizardSearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.path() + QLatin1Char('/');
        // QFile creates no missing folders, so this one has to exist before a test writes below
        // it.
        QDir().mkpath(folder + QStringLiteral("Conf"));
    }

    // A failed assertion leaves this helper but not the calling test. The file is flushed and
    // closed when it goes out of scope, before a page reads the map.
    void WritePortMap(const std::string& lines) const
    {
        QFile file(folder + QLatin1String(PortMap::kFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.c_str());
    }

    // Presses the search button on `page` and waits until the search ends.
    void Search(CGPSWizardPortDlg& page, std::vector<std::string> devices) const
    {
        // Captured by value, as the page may call the planner after this function's argument is
        // gone. The short times keep the wait low: five rates of 150 ms would take about 750 ms,
        // far below the 5000 ms deadline.
        page.SetSearchPlanner([devices] {
            GpsPortSearchPlan plan;
            plan.devices = devices;
            plan.bauds = WizardBaudRates();
            plan.listenTime = 150ms;
            plan.pollInterval = 10ms;
            return plan;
        });
        page.findChild<QPushButton*>(QStringLiteral("searchButton"))->click();
        QElapsedTimer clock;
        clock.start();
        // The page gets its search news through the event loop, so merely sleeping here would not
        // let it finish. The deadline ends the wait if the search hangs.
        while (page.IsSearching() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
    }

    QString Status(const CGPSWizardPortDlg& page) const
    {
        return page.findChild<QLabel*>(QStringLiteral("searchStatus"))->text();
    }

    QTemporaryDir dir;
    QString folder;
    ScriptedPrompts prompts;
};

TEST_F(WizardSearchTest, SelectsThePortAndRateOfAFoundReceiver)
{
    Pty receiver;
    receiver.Talk("$GPGSV,3,1,12,01,40,083,46*7E\r\n");
    WritePortMap("COM4 = " + receiver.Path() + "\n");
    CGPSWizardPortDlg page(folder, {});
    // The missing device comes first and must not stop the search. A pseudo terminal delivers its
    // bytes at whatever rate is set, so the first rate tried, 4800, is the one reported.
    Search(page, {"/nonexistent/ttyUSB0", receiver.Path()});

    EXPECT_EQ(page.Port(), 4);
    EXPECT_EQ(page.Baud(), 4800);
    EXPECT_TRUE(Status(page).startsWith(QStringLiteral("已找到GPS设备:COM4:")));
    EXPECT_TRUE(prompts.messages.isEmpty());
    EXPECT_EQ(Caption(page, "searchButton"), QStringLiteral("自动查找可用GPS设备"));
}

TEST_F(WizardSearchTest, GivesAFoundReceiverWithoutPortAFreeOne)
{
    Pty receiver;
    receiver.Talk("$GPRMC,001225,A,3954.5000,N,11624.0000,E,22.4,84.4,050709,,*1B\r\n");
    // The map gives all twelve ports a path that does not exist, and COM1 is taken, so COM2 is the
    // first free one.
    std::string lines;
    for (int port = 1; port <= 12; ++port)
        lines +=
            "COM" + std::to_string(port) + " = /nonexistent/port" + std::to_string(port) + "\n";
    WritePortMap(lines);
    CGPSWizardPortDlg page(folder, {1}); // COM1 belongs to a registered device
    Search(page, {receiver.Path()});

    EXPECT_EQ(page.Port(), 2);
    // Loaded anew from the folder: the page has saved the receiver's path under COM2, and COM1
    // keeps its old entry.
    EXPECT_EQ(PortMap::Load(folder).DevicePath("COM2:"), receiver.Path());
    EXPECT_EQ(PortMap::Load(folder).DevicePath("COM1:"), "/nonexistent/port1");
}

TEST_F(WizardSearchTest, SaysClearlyWhenNothingIsFound)
{
    // Opens as a port but sends nothing, so the search goes through its rates without a result.
    Pty silent;
    CGPSWizardPortDlg page(folder, {});
    // Entry 2 is COM3; the failed search must leave this choice alone.
    page.findChild<QComboBox*>(QStringLiteral("portList"))->setCurrentIndex(2);
    Search(page, {silent.Path()});

    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages.front().startsWith(QStringLiteral("未找到可用GPS设备!")));
    EXPECT_EQ(Status(page), QStringLiteral("未找到可用GPS设备!"));
    EXPECT_EQ(page.Port(), 3);
    EXPECT_EQ(page.Baud(), 4800);

    // With no devices to hear, the search still ends with a message, the second one.
    Search(page, {});
    EXPECT_EQ(prompts.messages.size(), 2);
}

} // namespace
