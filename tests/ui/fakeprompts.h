/*
 * Stands in for the user: while a FakePrompts lives it is the installed UserPrompts instance, and
 * each call is recorded in shown instead of opening a box. Calls that need an answer take the next
 * one from a queue the test fills beforehand, so answers must be queued in the order the program
 * will ask.
 */
#pragma once

// Answers the program's message boxes and file dialogs in tests and records
// what was shown.

#include "userprompts.h"

#include <QString>
#include <QStringList>

#include <deque>

class FakePrompts : public UserPrompts
{
public:
    struct Shown
    {
        QString kind; // "platformError", "error", "message", "ask", "open", "save"
        QString text;
    };

    FakePrompts() { UserPrompts::setInstance(this); }
    // Clears the instance whoever holds it, so two of these must not overlap in lifetime.
    ~FakePrompts() override { UserPrompts::setInstance(nullptr); }

    void platformError(QWidget *, const QString &message) override
    {
        // Only this kind is recorded with its final period added; tests compare against the
        // finished sentence.
        shown.push_back({QStringLiteral("platformError"), UserPrompts::withFinalPeriod(message)});
    }
    void error(QWidget *, const QString &message) override { shown.push_back({QStringLiteral("error"), message}); }
    void message(QWidget *, const QString &message) override { shown.push_back({QStringLiteral("message"), message}); }
    bool askYesNo(QWidget *, const QString &question) override
    {
        shown.push_back({QStringLiteral("ask"), question});
        return take(yesNo, false);
    }
    QString openFileName(QWidget *) override
    {
        shown.push_back({QStringLiteral("open"), QString()});
        return take(openNames, QString());
    }
    QString saveFileName(QWidget *) override
    {
        shown.push_back({QStringLiteral("save"), QString()});
        return take(saveNames, QString());
    }
    void openUrl(const QString &url) override { shown.push_back({QStringLiteral("url"), url}); }

    // Returns the texts shown of one kind, in order.
    QStringList texts(const QString &kind) const
    {
        QStringList out;
        for (const Shown &s : shown)
            if (s.kind == kind)
                out << s.text;
        return out;
    }
    int count(const QString &kind) const { return static_cast<int>(texts(kind).size()); }

    std::deque<bool> yesNo;
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    std::vector<Shown> shown;

private:
    template<class T>
    static T take(std::deque<T> &queue, T fallback)
    {
        // An unscripted question counts as No and an unscripted file dialog as cancelled: with
        // openNames holding one name, the first call returns it and the second an empty string.
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};
