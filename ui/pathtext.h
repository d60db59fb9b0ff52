#pragma once

// How a path, kept as the file system's bytes, is shown in captions, menus
// and the file dialogs, and how a path given as text becomes those bytes.

#include <QString>

#include <string>
#include <string_view>

namespace quillet::ui {

// Returns whether bytes are valid UTF-8.
bool IsUtf8(std::string_view bytes);

// Returns bytes as text to show: decoded as UTF-8 when they are valid UTF-8,
// else as Windows-1251, the encoding such names mostly come from. Never
// fails; the text is for the eye only and is never turned back into a path.
QString PathText(std::string_view bytes);

// Returns a path given as text (a command-line argument, a dialog's choice)
// as the bytes the file layer takes: UTF-8 on Windows, whose file names are
// Unicode; the file system's encoding elsewhere. Never fails.
std::string PathBytes(const QString &path);

} // namespace quillet::ui
