#include "shell/ShowProducts.h"

#include "common/ProgramFolder.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CShowProducts::CShowProducts(const QString& programFolder, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(this);
    browser->setOpenExternalLinks(true);
    // A short page, so the GPS page below it shows whole in the status panel.
    browser->setFixedHeight(kHeight);
    layout->addWidget(browser);
    // The animation the page once played cannot be shown anywhere today; the
    // HTML page beside it carries the same content. Missing: an empty page.
    const QString page = programFolder + QStringLiteral("advertisement.html");
    if (FileExists(page))
        browser->setSource(QUrl::fromLocalFile(page));
}
