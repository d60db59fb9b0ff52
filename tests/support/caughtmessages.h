#pragma once

// Catches Qt's own messages (warnings included) while it lives, so a test
// can fail on a warning that Qt prints and carries on after.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CaughtMessages
{
public:
    CaughtMessages() { m_previous = qInstallMessageHandler(&CaughtMessages::catchOne); }
    ~CaughtMessages() { qInstallMessageHandler(m_previous); }
    CaughtMessages(const CaughtMessages &) = delete;
    CaughtMessages &operator=(const CaughtMessages &) = delete;

    // Returns the messages caught that hold text.
    static QStringList holding(const QString &text) { return caught().filter(text); }

private:
    static QStringList &caught()
    {
        static QStringList messages;
        return messages;
    }
    static void catchOne(QtMsgType, const QMessageLogContext &, const QString &message) { caught() << message; }

    QtMessageHandler m_previous = nullptr;
};
