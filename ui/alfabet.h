#pragma once

#include <QDialog>

// The font table dialog: one box per glyph slot of the font map.
class TFonts : public QDialog
{
    Q_OBJECT
public:
    explicit TFonts(QWidget *parent = nullptr);
};
