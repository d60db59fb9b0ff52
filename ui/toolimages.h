#pragma once

#include <QIcon>

namespace quillet::ui {

// The eight 16 x 16 images of the menu and the toolbar, by index: 0 New,
// 1 Open, 2 Save, 3 add row, 4 delete row, 5 About, 6 Exit, 7 font table.
// Returns the desktop icon theme's icon, or a built-in drawing when the
// desktop names no theme of its own or the theme has none, so every button
// shows an image. Returns a null icon for other indexes.
QIcon ToolImage(int index);

} // namespace quillet::ui
