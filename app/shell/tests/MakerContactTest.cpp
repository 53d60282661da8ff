#include "shell/view/MakerContact.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

MakerContact ReadWith(const QByteArray& text)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("Conf");
    QFile file(dir.path() + "/Conf/Maker.conf");
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    return ReadMakerContact(dir.path() + '/');
}

} // namespace

TEST(MakerContact, DefaultsWithoutAFile)
{
    QTemporaryDir dir;
    const MakerContact contact = ReadMakerContact(dir.path() + '/');
    EXPECT_EQ(contact.homePage, QUrl("http://www.orvix.example/"));
    EXPECT_EQ(contact.MailUrl(), QUrl("mailto:support@orvix.example"));
}

TEST(MakerContact, TakesOnlyPlainPagesAndAddresses)
{
    struct Case
    {
        QByteArray text;
        QString homePage;
        QString mail;
    };
    const QString page = "http://www.orvix.example/";
    const QString mail = "support@orvix.example";
    const Case cases[] = {
        {"homepage = https://maps.example.cn/orvix\nmail=help@maps.example.cn # us\n",
         "https://maps.example.cn/orvix", "help@maps.example.cn"},
        {"homepage=file:///usr/bin/xterm\n", page, mail},
        {"homepage=javascript:alert(1)\n", page, mail},
        {"homepage=http://user:secret@host.example/\n", page, mail},
        {"mail=a@b.example?cc=all@b.example\n", page, mail},
        {"mail=a@b.example&body=x\n", page, mail},
        {"mail=not an address\n", page, mail},
        {"garbage\n\x01\x02=\n", page, mail},
    };
    for (const Case& c : cases) {
        const MakerContact contact = ReadWith(c.text);
        EXPECT_EQ(contact.homePage.toString(), c.homePage) << c.text.constData();
        EXPECT_EQ(contact.mailAddress, c.mail) << c.text.constData();
    }
}
