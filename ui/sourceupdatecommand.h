#pragma once

// File > "Update From New Source...": brings the translation to a new
// version of its source text. The new file is compared with the source
// open now (or, with none open, with one asked for; cancelling that uses
// the source texts the rows remember): rows whose source changed need
// review, new entries are added untranslated, entries gone are listed and,
// when the user says so, removed. The whole update is one undo step, the
// new file becomes the source, and a summary says what changed.

#include "document/opendocument.h"

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

namespace quillet::ui {

class ContentModel;
class SourceColumn;
class UserPrompts;

class SourceUpdateCommand : public QObject
{
    Q_OBJECT
public:
    // Adds the item to fileMenu after the source column's items.
    SourceUpdateCommand(QMainWindow *window, document::OpenDocument &document, ContentModel *model,
                        SourceColumn *source, QMenu *fileMenu, UserPrompts &prompts);

    QAction *UpdateFromNewSource1 = nullptr;

    // Updates the document from the new source at newPath against the
    // source open (or the file at oldPath, or the remembered texts when
    // both are empty). Returns whether the update was made.
    bool updateFrom(const std::string &newPath, const std::string &oldPath);

private:
    void UpdateFromNewSource1Click();

    QMainWindow *m_window;
    document::OpenDocument &m_document;
    ContentModel *m_model;
    SourceColumn *m_source;
    UserPrompts &m_prompts;
};

} // namespace quillet::ui
