#pragma once

// Which keystrokes type into the program's text fields.

class QKeyEvent;
class QLineEdit;
class QObject;

namespace quillet::ui {

// Returns whether key carries a printable character while Alt, Ctrl or Meta
// is held: such a key is meant for a menu or a command, so a cell or a
// field of the find bar never types it. On Windows, Ctrl+Alt together is
// AltGr and types its character.
bool IsCommandCharacter(const QKeyEvent *key);

// When key is a command character, hands it to field without its character
// and returns true (the caller then drops key): the field still runs its own
// command for it (Ctrl+Z, Ctrl+A …) but types nothing. Returns false for any
// other key.
bool PassWithoutCharacter(QObject *field, QKeyEvent *key);

// Returns whether key (a shortcut override) is Undo or Redo with nothing
// left for field to take back or make again: the field then lets it go on
// to the document's Undo and Redo.
bool LeavesUndoToDocument(const QLineEdit *field, const QKeyEvent *key);

} // namespace quillet::ui
