/*
 * Starts the application, runs Qt's event loop between InitInstance and ExitInstance, and returns
 * the loop's code, or 1 when start-up fails.
 */
#include "common/ProgramFolder.h"
#include "engine/EngineFactory.h"
#include "shell/OrvixApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    COrvixApp orvix(app, GetAppDir(), MapEngineFactory(GetAppDir()));
    if (!orvix.InitInstance())
        return 1;
    const int code = QApplication::exec();
    orvix.ExitInstance();
    return code;
}
