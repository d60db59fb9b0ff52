#pragma once

#include <QAction>
#include <QKeySequence>
#include <QString>

namespace quillet::ui {

// Returns a new item owned by window, with name as its object name (by which
// tests find it), caption and key; the key works wherever the keyboard is in
// that window. Never fails.
inline QAction *NewWindowAction(QObject *window, const char *name, const QString &caption, const QKeySequence &key)
{
    auto *action = new QAction(caption, window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace quillet::ui
