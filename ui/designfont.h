#pragma once

#include <QFont>

namespace quillet::ui {

// Returns the dialogs' designed font: "MS Sans Serif" at a pixel size (the
// desktop substitutes its own sans serif where that face is missing).
inline QFont DesignFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace quillet::ui
