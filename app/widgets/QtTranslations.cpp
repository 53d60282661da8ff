/*
 * Looks for Qt's own Chinese texts in two folders and stops at the first that both loads and
 * installs.
 */
#include "widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

bool InstallQtChineseTranslations(QCoreApplication& app, const QString& programFolder)
{
    const QString name = QStringLiteral("qtbase_zh_CN");
    // No separator is added, so programFolder must end in one; an empty one gives the relative
    // folder "translations".
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  programFolder + QStringLiteral("translations")}) {
        // The application is the parent, so an installed translator lives as long as it does; one
        // that failed is deleted at once.
        auto* translator = new QTranslator(&app);
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator))
            return true;
        delete translator;
    }
    return false;
}
