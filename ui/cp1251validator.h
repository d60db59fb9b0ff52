#pragma once

#include <QValidator>

// Lets a line edit take only text that Windows-1251 can hold; any other
// character is refused before it reaches the editor.
class Cp1251Validator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;

    // Returns Acceptable when every character has a Windows-1251 byte,
    // Invalid otherwise.
    State validate(QString &input, int &pos) const override;
};
