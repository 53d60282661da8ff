/*
 * Gives the application the Fusion style and then the style sheet from the resources; whichever of
 * the two is unavailable is skipped without an error.
 */
#include "widgets/Skin.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

// Registers the resource explicitly, because one linked from a static library may not register
// itself. It has to run before the sheet is opened.
static void InitSkinResource()
{
    Q_INIT_RESOURCE(skin);
}

void InitSkin(QApplication& app)
{
    InitSkinResource();
    if (QStyle* flat = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(flat);
    QFile sheet(QStringLiteral(":/SKINMAGIC/Dialog.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
}
