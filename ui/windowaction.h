#pragma once

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QString>
#include <QWidget>

#include <initializer_list>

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

// For an event filter on the application: when event is the shortcut
// override of a key pressed in table (or its cell editor) that one of
// actions has as its key, marks the event so that the editor leaves the key
// to the window's shortcut, and returns true; otherwise returns false and
// changes nothing.
inline bool LeaveKeyToWindow(QObject *watched, QEvent *event, const QWidget *table,
                             std::initializer_list<QAction *> actions)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !table->isAncestorOf(widget))
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    for (QAction *a : actions) {
        if (a->shortcut() == pressed) {
            event->ignore(); // not the editor's: the window's shortcut runs
            return true;
        }
    }
    return false;
}

} // namespace quillet::ui
