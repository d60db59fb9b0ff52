/*
 * Each prompt goes through record(), which appends it to shown before an answer is looked for. The
 * methods that ask then pop the front of their scripted queue, or give the refusing or cancelling
 * value when it is empty. With AfterModalBox, record() also runs a nested event loop, so other
 * handlers, and further prompts, can run before it returns. The queries at the end only read
 * shown.
 */
#include "tests/support/fakeprompts.h"

#include "tests/support/eventdelivery.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillet::ui;

namespace {

// GCC 12 takes the move of a queued std::optional<QString> for a read of
// something never set (a false -Wmaybe-uninitialized).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Uses up one scripted answer a call: a queue of true, false with the fallback false gives true,
// false, then false again. A drained queue therefore looks just like a scripted refusal.
template<class T>
T take(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    // Moved out before the pop, which destroys the front element and returns nothing.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// These names must match the ones passed to record(). A new kind of report that is not listed here
// would be left out of reports().
bool isReport(const QString &kind)
{
    return kind == QLatin1String("platformError") || kind == QLatin1String("error")
        || kind == QLatin1String("message") || kind == QLatin1String("mapError")
        || kind == QLatin1String("mapMessage");
}

} // namespace

FakePrompts::Answering FakePrompts::defaultAnswering()
{
    // An unset variable, or a value other than "modal", gives AtOnce.
    return qEnvironmentVariable("QUILLET_TEST_PROMPTS") == QLatin1String("modal") ? Answering::AfterModalBox
                                                                                  : Answering::AtOnce;
}

FakePrompts::FakePrompts(Answering how)
    : answering(how)
{
    // Kept so that the destructor can hand it back. Objects that overlap must end in the reverse
    // order of their making, or a reporter that is already gone would be installed again.
    m_previousReporter = GXT2Rus::SetReporter(this);
}

FakePrompts::~FakePrompts()
{
    GXT2Rus::SetReporter(m_previousReporter);
}

void FakePrompts::platformError(QWidget *parent, const QString &message)
{
    record(QStringLiteral("platformError"), UserPrompts::withFinalPeriod(message), parent);
}

void FakePrompts::error(QWidget *parent, const QString &message)
{
    record(QStringLiteral("error"), message, parent);
}

void FakePrompts::message(QWidget *parent, const QString &message)
{
    record(QStringLiteral("message"), message, parent);
}

bool FakePrompts::askYesNo(QWidget *parent, const QString &question)
{
    // Recorded first, so with AfterModalBox the answer is taken only after the box has closed,
    // from the queue as it stands then.
    record(QStringLiteral("ask"), question, parent);
    return take(yesNo, false);
}

UserPrompts::Answer FakePrompts::askYesNoCancel(QWidget *parent, const QString &question)
{
    record(QStringLiteral("ask"), question, parent);
    // Cancel can come only from yesNoCancel. With Cancel queued there and true in yesNo, three
    // calls give Cancel, Yes, No.
    if (!yesNoCancel.empty())
        return take(yesNoCancel, Answer::No);
    return take(yesNo, false) ? Answer::Yes : Answer::No;
}

FakePrompts::PathAnswer::PathAnswer(const QString &text) : bytes(QFile::encodeName(text).toStdString()) {}

std::string FakePrompts::openFileName(QWidget *parent)
{
    record(QStringLiteral("open"), QString(), parent);
    // Shares openNames with openFileOfType(), so names are used in the order the dialogs come,
    // whichever method shows them.
    return take(openNames, PathAnswer(std::string())).bytes;
}

std::string FakePrompts::saveFileName(QWidget *parent, const std::string &again)
{
    record(QStringLiteral("save"), QFile::decodeName(QByteArray::fromStdString(again)), parent);
    return take(saveNames, PathAnswer(std::string())).bytes;
}

std::optional<QString> FakePrompts::editText(QWidget *parent, const QString &, const QString &label,
                                             const QString &)
{
    record(QStringLiteral("text"), label, parent);
    // An empty optional means cancelled, while a queued empty string is an accepted empty text.
    return take(typedTexts, std::optional<QString>());
}

std::string FakePrompts::openFileOfType(QWidget *parent, const QString &caption, const FileType &)
{
    record(QStringLiteral("open"), caption, parent);
    return take(openNames, PathAnswer(std::string())).bytes;
}

std::string FakePrompts::saveFileOfType(QWidget *parent, const QString &caption, const FileType &)
{
    record(QStringLiteral("save"), caption, parent);
    return take(saveNames, PathAnswer(std::string())).bytes;
}

int FakePrompts::chooseItem(QWidget *parent, const QString &question, const QStringList &items)
{
    // The question "Which?" with the items A and B is recorded as three lines: "Which?", "A", "B".
    record(QStringLiteral("choose"), question + QLatin1Char('\n') + items.join(QLatin1Char('\n')), parent);
    return take(choices, -1);
}

void FakePrompts::openUrl(QWidget *parent, const QString &url)
{
    record(QStringLiteral("url"), url, parent);
}

void FakePrompts::showError(const std::string &message)
{
    // The reporter's call carries no parent, so the active window stands in, which is null when no
    // window of the application is active.
    record(QStringLiteral("mapError"), QString::fromStdString(message), QApplication::activeWindow());
}

void FakePrompts::showMessage(const std::string &message)
{
    record(QStringLiteral("mapMessage"), QString::fromStdString(message), QApplication::activeWindow());
}

void FakePrompts::record(const QString &kind, const QString &text, QWidget *parent)
{
    std::vector<WidgetInDelivery> &handling = WidgetsInDelivery();
    // Added before the box runs, so a prompt raised from inside its event loop comes later in
    // shown.
    shown.push_back({kind, text, !handling.empty(), parent});
    if (answering != Answering::AfterModalBox)
        return;
    // A copy, because events delivered by the box's loop change the live list. Its QPointers still
    // turn null when their widgets are deleted.
    const std::vector<WidgetInDelivery> handlingBefore = handling;
    // What the window manager gives the focus back to when the box closes.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, kind, text, QMessageBox::Ok, parent);
    // Keeps text that looks like markup from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    // Closed once it is the active modal window (the focus has left the
    // window under it), or after a second at the latest.
    QTimer closer;
    // Counts only ticks at which the box is not yet up. At 5 ms a tick, the 201st closes it, just
    // over a second in.
    int ticks = 0;
    QObject::connect(&closer, &QTimer::timeout, &box, [&] {
        const bool up = QApplication::activeModalWidget() == &box && box.isActiveWindow();
        if (up || ++ticks > 200)
            box.done(QMessageBox::Ok);
    });
    // Started before exec(), which blocks until done() is called; the ticks arrive in the box's
    // own loop.
    closer.start(5);
    box.exec();
    ++modalBoxesRun;
    // The pointer is null by now for a deleted widget, so the failure names the saved address. The
    // failure is not fatal, and the prompt still gives its answer.
    for (const WidgetInDelivery &w : handlingBefore) {
        if (!w.widget)
            ADD_FAILURE() << "the widget at " << w.address << " was deleted while it was handling an input event"
                          << " and the prompt \"" << kind.toStdString() << ": " << text.toStdString()
                          << "\" ran its event loop";
    }
    // The window may have been deleted while the box ran, and again during the wait below, hence
    // the QPointer and the second test of it.
    if (previous) {
        previous->activateWindow();
        // Best effort, as the desktop gives the focus back: a window that
        // does not take it within the second is left to the test's checks.
        static_cast<void>(QTest::qWaitFor([&] { return !previous || previous->isActiveWindow(); }, 1000));
    }
}

QStringList FakePrompts::texts(const QString &kind) const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

int FakePrompts::count(const QString &kind) const
{
    return static_cast<int>(texts(kind).size());
}

QStringList FakePrompts::reports() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (isReport(s.kind))
            out << s.text;
    return out;
}

QStringList FakePrompts::log() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.kind + QStringLiteral(": ") + s.text;
    return out;
}
