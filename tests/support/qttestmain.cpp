// Runs a suite that needs widgets inside one application object, on the
// offscreen platform unless the environment names another one, set up as
// the program sets up its own. The
// application notes which widgets are handling an input event (see
// eventdelivery.h). The user's settings and state live in folders of the
// run.

#include "tests/support/eventdelivery.h"
#include "ui/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif
#include <cstring>

namespace {

class TestApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!receiver->isWidgetType() || !IsInputEvent(event))
            return QApplication::notify(receiver, event);
        std::vector<WidgetInDelivery> &widgets = WidgetsInDelivery();
        widgets.push_back({receiver, receiver});
        const bool handled = QApplication::notify(receiver, event);
        widgets.pop_back();
        return handled;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --prompts=modal (the suites' "Modal." run) answers every prompt after
    // a real modal box, as QUILLET_TEST_PROMPTS=modal does.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--prompts=modal") == 0) {
            qputenv("QUILLET_TEST_PROMPTS", "modal");
            std::copy(argv + i + 1, argv + argc + 1, argv + i); // the list ends with a null
            --argc;
            break;
        }
    }
#ifdef QUILLET_TEST_FONT_DIR
    // The offscreen platform of Qt for Windows reads fonts from a folder
    // only; Wine passes no QT_ variable on, so the suites name it themselves.
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", QUILLET_TEST_FONT_DIR);
#endif
    TestApplication app(argc, argv);
#ifdef QUILLET_TEST_FONT_DIR
    // Without fontconfig no family stands for "Sans Serif" or the design
    // face, and the first one of the folder (one without Cyrillic) would:
    // the suites measure DejaVu Sans, as on Linux.
    for (const char *family : {"Sans Serif", "MS Sans Serif"})
        QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("DejaVu Sans"));
#endif
    quillet::ui::SetUpApplication();
    // The user's own settings go to a folder of the run, never the user's,
    // and so do the journals of unsaved work (of programs started too).
    QTemporaryDir userSettings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
    QTemporaryDir userState;
#ifdef _WIN32
    const QString local = QDir::toNativeSeparators(userState.path());
    qputenv("LOCALAPPDATA", local.toLocal8Bit());
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", reinterpret_cast<const wchar_t *>(local.utf16()));
#else
    qputenv("XDG_STATE_HOME", QFile::encodeName(userState.path()));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
