/*
 * Stands in for the user: a prompt returns at once and leaves a line in one shared list, its kind
 * first, so a test can check what was shown and in which order. Questions are answered No and file
 * dialogs give an empty name. Links go to a list of their own and are not opened.
 */
#include "recordingprompts.h"

RecordingPrompts::RecordingPrompts()
{
    UserPrompts::setInstance(this);
    m_previousReporter = GXT2Rus::SetReporter(this);
}

RecordingPrompts::~RecordingPrompts()
{
    // Hands the font map's messages back to the reporter found at construction.
    GXT2Rus::SetReporter(m_previousReporter);
    UserPrompts::setInstance(nullptr);
}

void RecordingPrompts::platformError(QWidget *, const QString &message)
{
    shown << QStringLiteral("platformError: ") + message;
}

void RecordingPrompts::error(QWidget *, const QString &message)
{
    shown << QStringLiteral("error: ") + message;
}

void RecordingPrompts::message(QWidget *, const QString &message)
{
    shown << QStringLiteral("message: ") + message;
}

bool RecordingPrompts::askYesNo(QWidget *, const QString &question)
{
    shown << QStringLiteral("askYesNo: ") + question;
    return false;
}

QString RecordingPrompts::openFileName(QWidget *)
{
    shown << QStringLiteral("openFileName");
    return {};
}

QString RecordingPrompts::saveFileName(QWidget *)
{
    shown << QStringLiteral("saveFileName");
    return {};
}

void RecordingPrompts::openUrl(const QString &url)
{
    openedUrls << url;
}

void RecordingPrompts::showError(const std::string &message)
{
    shown << QStringLiteral("mapError: ") + QString::fromStdString(message);
}

void RecordingPrompts::showMessage(const std::string &message)
{
    shown << QStringLiteral("mapMessage: ") + QString::fromStdString(message);
}
