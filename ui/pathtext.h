#pragma once

// How a path, kept as the file system's bytes, is shown in captions, menus
// and the file dialogs.

#include <QString>

#include <string_view>

namespace quillet::ui {

// Returns whether bytes are valid UTF-8.
bool IsUtf8(std::string_view bytes);

// Returns bytes as text to show: decoded as UTF-8 when they are valid UTF-8,
// else as Windows-1251, the encoding such names mostly come from. Never
// fails; the text is for the eye only and is never turned back into a path.
QString PathText(std::string_view bytes);

} // namespace quillet::ui
