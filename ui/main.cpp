// The program's entry: the main window, then the font table dialog and the
// About box; only the main window is shown, and closing it ends the program.

#include "aboutu.h"
#include "alfabet.h"
#include "application.h"
#include "mainu.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication();

    TMainF MainF(QApplication::arguments());
    TFonts Fonts(&MainF);
    TAboutF AboutF(&MainF);
    MainF.setDialogs(&Fonts, &AboutF);
    MainF.show();
    return app.exec();
}
