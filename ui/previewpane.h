#pragma once

// The preview of one text as the game lays it out: colour tokens colour the
// text after them, ~n~ breaks the line, ~1~ and ~a~ show sample values,
// arrow tokens show arrows and key tokens the control they name; a broken
// token shows as typed, underlined with a red wave. Light text on a dark
// background, in a large bold font.

#include <QTextEdit>

#include <string_view>

namespace quillet::ui {

class PreviewPane : public QTextEdit
{
    Q_OBJECT
public:
    // What the preview shows for ~1~ and ~a~.
    static constexpr const char *kSampleNumber = "100";
    static constexpr const char *kSampleText = "Sample";

    explicit PreviewPane(QWidget *parent = nullptr);

    // Shows bytes (Windows-1251, as the row holds them) laid out as the game
    // does; an empty text shows an empty pane.
    void showText(std::string_view bytes);
};

} // namespace quillet::ui
