#pragma once

// The user's own settings of the window (where the preview pane sits and
// whether it is shown), kept by Qt in "quillet/window.ini" of the user's
// settings folder, the folder an installed program keeps "QUILLET.ini" in.
// Apart from "FONTS.dtf" and "QUILLET.ini", whose contents stay as they are.

#include <QSettings>

#include <memory>

namespace quillet::ui {

// Returns the user's settings; a folder that cannot be written loses the
// settings silently (they are a convenience, never the user's work).
std::unique_ptr<QSettings> OpenUserSettings();

} // namespace quillet::ui
