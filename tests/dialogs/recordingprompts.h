#pragma once

#include <QStringList>

#include "gxt2rus.h"
#include "userprompts.h"

// Answers every prompt without a person and records what was asked.
// Installs itself (and a reporter for the font map's messages) for its
// lifetime.
class RecordingPrompts : public UserPrompts, public GXT2Rus::Reporter
{
public:
    RecordingPrompts();
    ~RecordingPrompts() override;

    void platformError(QWidget *parent, const QString &message) override;
    void error(QWidget *parent, const QString &message) override;
    void message(QWidget *parent, const QString &message) override;
    bool askYesNo(QWidget *parent, const QString &question) override;
    QString openFileName(QWidget *parent) override;
    QString saveFileName(QWidget *parent) override;
    void openUrl(const QString &url) override;

    void showError(const std::string &message) override;
    void showMessage(const std::string &message) override;

    // Everything shown, as "kind: text", in order.
    QStringList shown;
    QStringList openedUrls;

private:
    GXT2Rus::Reporter *m_previousReporter = nullptr;
};
