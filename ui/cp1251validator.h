#pragma once

#include <QValidator>

namespace quillet::ui {

// Lets a line edit take only text that Windows-1251 can hold; any other
// character is refused before it reaches the editor.
class Cp1251Validator : public QValidator
{
    Q_OBJECT
public:
    // For a name, line breaks and NUL are refused too: a name is written to
    // the file unconverted, and they would cut its line there.
    explicit Cp1251Validator(QObject *parent, bool forName = false);

    // Returns Acceptable when every character has a Windows-1251 byte (and,
    // for a name, none is CR, LF or NUL), Invalid otherwise.
    State validate(QString &input, int &pos) const override;

private:
    bool m_forName;
};

} // namespace quillet::ui
