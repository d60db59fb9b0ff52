#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "gxt2rus.h"

class FontsSlotEdit;
class QFrame;
class QPushButton;

// The font table dialog: one box per glyph slot of the font map, 16 to a
// row like the game font's character sheet. "Save Changes" writes the boxes
// to "FONTS.dtf" in the current directory and reloads the map from there.
class TFonts : public QDialog
{
    Q_OBJECT
public:
    explicit TFonts(QWidget *parent = nullptr);

    // Returns the hint of box slot (1-based): the game code of its glyph.
    static QString SlotHint(int slot);

    // Returns the 144 bytes the boxes stand for: an empty box is a space, an
    // untouched box keeps the byte it was filled from.
    std::string SlotBytes() const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void FormActivate();
    void buildBoxes();
    void buildPanel();
    void buildTabOrder();

    std::array<FontsSlotEdit *, GXT2Rus::kSlotCount> m_edits{};
    // The map bytes the boxes were last filled from.
    std::string m_shownBytes;
    QFrame *Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
};
