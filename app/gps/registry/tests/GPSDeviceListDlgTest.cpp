/*
 * Drives the GPS device list dialog without a user: the tests fill a registry in a temporary
 * folder, open the dialog on it, click its widgets, and compare the list items and the registry.
 * Callbacks answer for the properties page and the wizard. Where saving matters, a second registry
 * loads the file again, so the outcome is read from disk and not from the dialog's memory. Row 0
 * of the list is the add item, so the device at index i sits in row i + 1.
 */
#include "gps/registry/GPSDeviceListDlg.h"

#include "widgets/testing/ScriptedPrompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class GPSDeviceListDlgTest : public ::testing::Test
{
protected:
    QString Folder() const { return dir.path() + QLatin1Char('/'); }

    // Ports count up from 1 in the order of the names, so "D2" gets port 2. With a defaultIndex
    // outside the list, no device is added as the default.
    void Register(const QStringList& names, int defaultIndex) const
    {
        GpsDeviceRegistry registry(Folder());
        for (int i = 0; i < names.size(); ++i)
            registry.Add(MakeGpsDevice(i + 1, 9600, names[i]), i == defaultIndex);
    }

    static QStringList Items(const CGPSDeviceListDlg& dialog)
    {
        QStringList items;
        for (int i = 0; i < dialog.DeviceList()->count(); ++i)
            items << dialog.DeviceList()->item(i)->text();
        return items;
    }

    // Both buttons must agree, so one return value can stand for the pair. A mismatch is recorded
    // as a failure and the test goes on.
    static bool DeviceButtonsEnabled(const CGPSDeviceListDlg& dialog)
    {
        const bool properties =
            dialog.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->isEnabled();
        EXPECT_EQ(properties,
                  dialog.findChild<QPushButton*>(QStringLiteral("deleteButton"))->isEnabled());
        return properties;
    }

    static void Select(CGPSDeviceListDlg& dialog, int row)
    {
        dialog.DeviceList()->setCurrentRow(row);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
};

TEST_F(GPSDeviceListDlgTest, ListsTheAddItemThenTheDevices)
{
    Register({QStringLiteral("D1"), QStringLiteral("D2")}, 0);
    CGPSDeviceListDlg dialog(Folder());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("添加GPS设备"));
    EXPECT_EQ(Items(dialog), (QStringList{"添加GPS设备", "D1", "D2"}));
    EXPECT_EQ(dialog.DeviceList()->iconSize(), QSize(32, 32));
    EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("returnButton"))->text(),
              QStringLiteral("返   回"));
    EXPECT_FALSE(DeviceButtonsEnabled(dialog));

    Select(dialog, 0);
    EXPECT_FALSE(DeviceButtonsEnabled(dialog));
    Select(dialog, 2);
    EXPECT_TRUE(DeviceButtonsEnabled(dialog));

    // The properties switch multi-GNSS for the selected device; cancel keeps it.
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        // Rejected comes first because the switch starts off: the first pass must leave it off,
        // the second turns it on. Row 2 is the device at index 1, on port 2, hence "COM2:".
        QString shown;
        dialog.SetPropertiesRunner([&](QDialog& page) {
            shown = page.findChild<QLabel*>(QStringLiteral("propertiesText"))->text();
            page.findChild<QCheckBox*>(QStringLiteral("multiGnssBox"))->setChecked(true);
            return answer;
        });
        dialog.findChild<QPushButton*>(QStringLiteral("propertiesButton"))->click();
        EXPECT_TRUE(shown.contains(QStringLiteral("COM2:")));
        EXPECT_EQ(dialog.Registry().Devices()[1].multiGnss, answer == QDialog::Accepted);
    }
    EXPECT_FALSE(dialog.Registry().Devices()[0].multiGnss);
}

TEST_F(GPSDeviceListDlgTest, TheButtonRuleNeedsASelectedDevice)
{
    // Row -1 means no selection and row 0 is the add item, so neither enables the buttons; row 1
    // is the first device.
    EXPECT_FALSE(CGPSDeviceListDlg::DeviceButtonsEnabled(0, 1, 0));
    EXPECT_FALSE(CGPSDeviceListDlg::DeviceButtonsEnabled(2, 3, -1));
    EXPECT_FALSE(CGPSDeviceListDlg::DeviceButtonsEnabled(2, 3, 0));
    EXPECT_TRUE(CGPSDeviceListDlg::DeviceButtonsEnabled(2, 3, 1));
    EXPECT_FALSE(CGPSDeviceListDlg::DeviceButtonsEnabled(2, 1, 1));
}

TEST_F(GPSDeviceListDlgTest, DeletingRemovesTheSelectedDeviceAtOnce)
{
    Register({QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}, 1);
    CGPSDeviceListDlg dialog(Folder());
    // Row 2 is D2, the default at index 1. After its removal the default moves down to index 0,
    // which is D1.
    Select(dialog, 2);
    dialog.findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();

    EXPECT_EQ(Items(dialog), (QStringList{"添加GPS设备", "D1", "D3"}));
    EXPECT_FALSE(DeviceButtonsEnabled(dialog));
    EXPECT_TRUE(prompts.questions.isEmpty());
    GpsDeviceRegistry saved(Folder());
    saved.Load(GpsDeviceRegistry::MissingFile::ResetDefault);
    EXPECT_EQ(saved.Devices().size(), 2u);
    EXPECT_EQ(saved.DefaultIndex(), 0);
}

TEST_F(GPSDeviceListDlgTest, DoubleClickingTheAddItemRunsTheWizard)
{
    Register({QStringLiteral("D1")}, 0);
    CGPSDeviceListDlg dialog(Folder());
    int runs = 0;
    std::vector<int> portsSeen;
    dialog.SetWizardRunner([&](const QString&, const std::vector<int>& ports, QWidget*) {
        ++runs;
        portsSeen = ports;
        return std::optional<GpsWizardResult>(
            GpsWizardResult{3, 19200, QStringLiteral("新设备"), true});
    });

    // A double click on a device row must not open the wizard.
    Select(dialog, 1);
    emit dialog.DeviceList()->itemDoubleClicked(dialog.DeviceList()->item(1));
    EXPECT_EQ(runs, 0);

    Select(dialog, 0);
    emit dialog.DeviceList()->itemDoubleClicked(dialog.DeviceList()->item(0));
    EXPECT_EQ(runs, 1);
    // D1 is on port 1, so the runner is told that this port is in use.
    EXPECT_EQ(portsSeen, std::vector<int>{1});
    EXPECT_EQ(Items(dialog), (QStringList{"添加GPS设备", "D1", "新设备"}));

    GpsDeviceRegistry saved(Folder());
    saved.Load(GpsDeviceRegistry::MissingFile::ResetDefault);
    ASSERT_EQ(saved.Devices().size(), 2u);
    // The true in the runner's result makes the new device the default, at index 1 behind D1.
    EXPECT_EQ(saved.DefaultIndex(), 1);
    EXPECT_EQ(saved.Devices()[1].id, 0);
    EXPECT_EQ(saved.Devices()[1].port, 3);
    EXPECT_EQ(saved.Devices()[1].baud, 19200);
}

// Nothing was registered beforehand, so a registry file could come only from the dialog; its
// absence shows that cancelling writes nothing.
TEST_F(GPSDeviceListDlgTest, ACancelledWizardChangesNothing)
{
    CGPSDeviceListDlg dialog(Folder());
    dialog.SetWizardRunner([](const QString&, const std::vector<int>&, QWidget*) {
        return std::optional<GpsWizardResult>();
    });
    dialog.AddDevice();
    EXPECT_EQ(Items(dialog), QStringList{"添加GPS设备"});
    EXPECT_FALSE(QFile::exists(dialog.Registry().FilePath()));
}

} // namespace
