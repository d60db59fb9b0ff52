#pragma once

#include <QValidator>

namespace quillet::ui {

// Accepts an empty text or one character that Windows-1251 holds, so every
// box of the font table stands for exactly one byte of the map.
class FontsCharValidator : public QValidator
{
    Q_OBJECT
public:
    explicit FontsCharValidator(QObject *parent = nullptr);

    // Returns Acceptable for "" or one Windows-1251 character other than CR,
    // LF and Ctrl-Z, else Invalid.
    State validate(QString &input, int &pos) const override;

    // Returns true when text is one character that survives the trip to a
    // Windows-1251 byte and back.
    static bool isCp1251Char(const QString &text);
};

} // namespace quillet::ui
