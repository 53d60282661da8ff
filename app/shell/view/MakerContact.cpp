#include "shell/view/MakerContact.h"

#include "common/KeyValueFile.h"

#include <QRegularExpression>

namespace {

bool IsUsableHomePage(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty() &&
           url.userInfo().isEmpty();
}

// One local part and one domain, nothing that would add headers, recipients or
// a body to the mail the handler opens.
bool IsUsableMailAddress(const QString& address)
{
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+$"));
    return plain.match(address).hasMatch();
}

} // namespace

QUrl MakerContact::MailUrl() const
{
    return QUrl(QStringLiteral("mailto:") + mailAddress);
}

MakerContact ReadMakerContact(const QString& programFolder)
{
    MakerContact contact;
    const QString path = programFolder + QString::fromLatin1(MakerContact::kFileName);
    for (const auto& [key, value] : ReadKeyValueFile(path)) {
        if (key == QLatin1String("homepage")) {
            const QUrl url(value, QUrl::StrictMode);
            if (IsUsableHomePage(url))
                contact.homePage = url;
        } else if (key == QLatin1String("mail") && IsUsableMailAddress(value)) {
            contact.mailAddress = value;
        }
    }
    return contact;
}
