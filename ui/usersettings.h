#pragma once

// The user's own settings of the window (where the preview pane sits and
// whether it is shown), kept by Qt in the user's settings folder
// ("Quillet/Quillet.ini" there). Apart from "FONTS.dtf" and "QUILLET.ini"
// beside the program, which hold what the program's files hold.

#include <QSettings>

#include <memory>

namespace quillet::ui {

// Returns the user's settings; a folder that cannot be written loses the
// settings silently (they are a convenience, never the user's work).
std::unique_ptr<QSettings> OpenUserSettings();

} // namespace quillet::ui
