/*
 * Sorts keystrokes for text fields by the event's text, its modifiers and the field's own undo
 * state.
 */
#include "ui/typingkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace quillet::ui {

bool IsCommandCharacter(const QKeyEvent *key)
{
    // The empty test must come first, as at(0) needs a character. A control character such as
    // U+0001 is not printable, so it gives false even with Ctrl held.
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers();
#ifdef Q_OS_WIN
    if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier))
        return false; // AltGr
#endif
    return mods & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
}

bool PassWithoutCharacter(QObject *field, QKeyEvent *key)
{
    if (!IsCommandCharacter(key))
        return false;
    QKeyEvent bare(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count());
    // Delivered before sendEvent returns, so the event can live on the stack. Its empty text makes
    // IsCommandCharacter false, so a filter on field that calls back here does not recurse.
    QCoreApplication::sendEvent(field, &bare);
    key->setAccepted(bare.isAccepted());
    return true;
}

bool LeavesUndoToDocument(const QLineEdit *field, const QKeyEvent *key)
{
    // Ctrl+Y is the window's Redo too, whatever the platform calls Redo.
    const bool redo = key->matches(QKeySequence::Redo)
                   || (key->key() == Qt::Key_Y && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier);
    return (key->matches(QKeySequence::Undo) && !field->isUndoAvailable()) || (redo && !field->isRedoAvailable());
}

} // namespace quillet::ui
