/*
 * Takes the maker's contact data from a small key=value file, accepting a value only after it
 * passes its check. The result starts out holding the defaults, so an early return or a skipped
 * line leaves them in place. The mail link is put together on request from the accepted address.
 */
#include "shell/view/MakerContact.h"

#include "common/SetAside.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Settings files are small; anything larger is not ours.
constexpr qint64 kMaxFileSize = 64 * 1024;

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
    QFile file(programFolder + QString::fromLatin1(MakerContact::kFileName));
    // A missing file counts as size 0 and gets past the size test, then fails to open, so the
    // defaults are returned.
    if (SetAsideDamagedConf(file.fileName()) || file.size() > kMaxFileSize ||
        !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return contact;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QString line = in.readLine();
        line.truncate(line.indexOf('#') < 0 ? line.size() : line.indexOf('#'));
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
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
