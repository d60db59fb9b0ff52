#include "aboutu.h"

TAboutF::TAboutF(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About"));
}
