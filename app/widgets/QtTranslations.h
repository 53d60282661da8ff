#pragma once

class QCoreApplication;
class QString;

// Installs Qt's own Simplified Chinese translations, so that standard buttons
// and dialogs read "确定", "取消" ... Looks in Qt's translations folder, then
// in the program folder's "translations". False when none was found.
bool InstallQtChineseTranslations(QCoreApplication& app, const QString& programFolder);
