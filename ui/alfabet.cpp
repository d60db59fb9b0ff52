#include "alfabet.h"

TFonts::TFonts(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fonts"));
}
