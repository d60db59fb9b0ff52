#pragma once

// Stands in for the program's message boxes, file dialogs and the font
// map's reports in tests: records everything shown, in order, and answers
// from scripted queues. The window and dialogs under test are given it as
// their prompts; it installs itself as the font map's reporter for its
// lifetime.
//
// A real box runs its own event loop: the window loses the focus, cell
// editors close, deferred deletes run. With answering set to
// AfterModalBox, every prompt first shows a real modal QMessageBox with its
// text and waits until the box has taken the focus before it closes it and
// answers, so a handler that cannot survive that is caught: a widget whose
// input event was being handled when the prompt came, and that was deleted
// while the box ran, fails the test.

#include "encoding/gxt2rus.h"
#include "ui/userprompts.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <utility>
#include <vector>

class FakePrompts : public quillet::ui::UserPrompts, public GXT2Rus::Reporter
{
public:
    // One prompt shown. kind is "platformError", "error", "message", "ask",
    // "open", "save", "url", or the font map's "mapError" and "mapMessage";
    // text is what it showed (a platform error with its final "." as the
    // real report adds it; for the save dialog the path it was shown again
    // at, empty for a first showing and for the open dialog).
    struct Shown
    {
        QString kind;
        QString text;
        // Whether it was shown from inside a widget's handling of an input
        // event (rather than after the event had returned).
        bool insideInputEvent = false;
        // The window it was shown over (or, for an address, the owner).
        const QWidget *parent = nullptr;
    };

    enum class Answering {
        AtOnce,        // answers without running an event loop
        AfterModalBox, // a real modal box runs first, as a person answers it
    };

    // how: by default AtOnce, or AfterModalBox when the environment sets
    // QUILLET_TEST_PROMPTS=modal (the suites run once each way).
    explicit FakePrompts(Answering how = defaultAnswering());
    static Answering defaultAnswering();
    ~FakePrompts() override;
    FakePrompts(const FakePrompts &) = delete;
    FakePrompts &operator=(const FakePrompts &) = delete;

    void platformError(QWidget *parent, const QString &message) override;
    void error(QWidget *parent, const QString &message) override;
    void message(QWidget *parent, const QString &message) override;
    // Returns the next answer of yesNo, No when it is empty.
    bool askYesNo(QWidget *parent, const QString &question) override;
    // Returns the next answer of yesNoCancel; when that is empty, the next
    // of yesNo as Yes or No (No when both are empty). Shown as "ask".
    Answer askYesNoCancel(QWidget *parent, const QString &question) override;
    // Return the next name of openNames / saveNames, empty (cancelled) when
    // there is none.
    std::string openFileName(QWidget *parent) override;
    std::string saveFileName(QWidget *parent, const std::string &again) override;
    // Returns the next of typedTexts (nothing, cancelled, when it is empty);
    // shown as "text" with the label.
    std::optional<QString> editText(QWidget *parent, const QString &title, const QString &label,
                                    const QString &text) override;
    // The dialogs for other kinds of file, shown as "open" and "save" with
    // their caption, answered from openNames and saveNames.
    std::string openFileOfType(QWidget *parent, const QString &caption, const FileType &type) override;
    std::string saveFileOfType(QWidget *parent, const QString &caption, const FileType &type) override;
    // Returns the next of choices, -1 (cancelled) when there is none; shown
    // as "choose" with the question and the items, a line each.
    int chooseItem(QWidget *parent, const QString &question, const QStringList &items) override;
    void openUrl(QWidget *parent, const QString &url) override;

    void showError(const std::string &message) override;
    void showMessage(const std::string &message) override;

    // Returns the texts shown of one kind, in order.
    QStringList texts(const QString &kind) const;
    // Returns how many prompts of one kind were shown.
    int count(const QString &kind) const;
    // Returns the texts of every report (errors and messages of all kinds),
    // in order; questions, dialogs and addresses are not reports.
    QStringList reports() const;
    // Returns everything shown as "kind: text", in order (for failure output).
    QStringList log() const;

    std::deque<bool> yesNo;
    std::deque<Answer> yesNoCancel;
    std::deque<int> choices;
    // A scripted file dialog's answer: a path as the file system's bytes,
    // given as bytes or as text (in the file system's encoding).
    struct PathAnswer
    {
        PathAnswer(const QString &text);
        PathAnswer(std::string bytes) : bytes(std::move(bytes)) {}
        PathAnswer(const char *bytes) : bytes(bytes) {}
        std::string bytes;
    };

    std::deque<PathAnswer> openNames;
    std::deque<PathAnswer> saveNames;
    std::deque<std::optional<QString>> typedTexts;
    std::vector<Shown> shown;
    Answering answering;
    // How many real modal boxes ran to their end (AfterModalBox only).
    int modalBoxesRun = 0;

private:
    void record(const QString &kind, const QString &text, QWidget *parent);

    GXT2Rus::Reporter *m_previousReporter = nullptr;
};
