#pragma once

#include <QString>
#include <QUrl>

// The maker's home page and contact address, read from "Conf/Maker.conf" in
// the program folder so a distributor can put its own. Lines "homepage=URL"
// and "mail=ADDRESS"; '#' starts a comment. The values are opened with the
// system's handler, so only an http(s) page and a plain mail address are
// taken; a missing file or an unusable value keeps the default.
struct MakerContact
{
    static constexpr const char* kFileName = "Conf/Maker.conf";
    static constexpr const char* kDefaultHomePage = "http://www.orvix.example/";
    static constexpr const char* kDefaultMailAddress = "support@orvix.example";

    QUrl homePage{QString::fromLatin1(kDefaultHomePage)};
    QString mailAddress = QString::fromLatin1(kDefaultMailAddress);

    // "mailto:" + the address.
    QUrl MailUrl() const;
};

MakerContact ReadMakerContact(const QString& programFolder);
