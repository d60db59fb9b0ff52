#pragma once

#include <QString>

namespace quillet::ui {

// Returns the application's title, "Quillet (Rus)": the main window's
// caption at start-up and the caption of the program's plain boxes.
QString ProgramTitle();

// Sets up the running application object as the program needs it: its name
// and no display name, which the desktop would otherwise add to every
// window's caption ("t1.fxt" must read "t1.fxt", not "t1.fxt — ...").
void SetUpApplication();

} // namespace quillet::ui
