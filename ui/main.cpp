// The program's entry: the main window, then the font table dialog and the
// About box; only the main window is shown, and closing it ends the program.

#include "generated/installlayout.h"
#include "ui/aboutu.h"
#include "ui/alfabet.h"
#include "files/textfile.h"
#include "ui/application.h"
#include "ui/backgroundflush.h"
#include "ui/commandline.h"
#include "ui/mainu.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QSize>
#include <QTimer>
#include <QWidget>

namespace {

// With QUILLET_EXIT_AFTER_STARTUP set in the environment (the package check
// starts the installed program this way), the main window closes itself once
// its start-up sequence has run, as File > Exit would. While a message box
// waits for an answer it stays open, so a start-up that went wrong does not
// end by itself.
class ExitAfterStartUp : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the activation before the window runs its start-up
        // on it; the queued close comes after.
        if (event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            auto *window = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, window, [window] {
                if (!QApplication::activeModalWidget())
                    window->close();
            });
        }
        return false;
    }
};

} // namespace

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    // --help and --version answer before any window, also without a display.
    if (auto reply = quillet::ui::CommandLineReply(std::vector<std::string>(argv, argv + argc))) {
        std::fputs(reply->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    quillet::ui::SetUpApplication();
    // A save's flush to disk runs beside the window, which keeps drawing.
    quillet::files::SetFlushRunner(quillet::ui::FlushInBackground);
    // The desktop entry that starts this program, and its icon: the theme's
    // when installed, else the one built in.
    QGuiApplication::setDesktopFileName(quillet::kInstalledLayout ? QStringLiteral("org.quillet.Quillet")
                                                                  : QStringLiteral("quillet"));
    QIcon builtIn;
    for (int size : {16, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    // Only an installed program has an icon in the theme; looking for one
    // reads every icon theme's index, which would make up a fifth of the
    // start-up of a program that is not installed.
    QApplication::setWindowIcon(quillet::kInstalledLayout ? QIcon::fromTheme(QStringLiteral("org.quillet.Quillet"), builtIn)
                                                          : builtIn);

#ifdef _WIN32
    // The command line as the system passed it, in Unicode (Qt's own options
    // taken out): argv holds it in the ANSI code page, which cannot name
    // every file.
    quillet::ui::TMainF MainF(QCoreApplication::arguments());
#else
    // The command line as the system passed it (Qt's own options taken out):
    // a file name is kept as the file system's bytes, also when they are not
    // UTF-8, so that every file can be opened, saved and remembered.
    quillet::ui::TMainF MainF(std::vector<std::string>(argv, argv + argc));
#endif
    quillet::ui::TFonts Fonts(&MainF);
    quillet::ui::TAboutF AboutF(&MainF);
    MainF.setDialogs(&Fonts, &AboutF);
    ExitAfterStartUp exitAfterStartUp;
    if (qEnvironmentVariableIsSet("QUILLET_EXIT_AFTER_STARTUP"))
        MainF.installEventFilter(&exitAfterStartUp);
    MainF.show();
    return app.exec();
}
