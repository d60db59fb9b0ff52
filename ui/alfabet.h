#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "encoding/gxt2rus.h"

class QFrame;
class QPushButton;

namespace quillet::ui {

class FramedPlacement;
class FontsSlotEdit;
class UserPrompts;

// The font table dialog: one box per glyph slot of the font map, 16 to a
// row like the game font's character sheet. "Save Changes" writes the boxes
// to "FONTS.dtf" in the current directory and reloads the map from there.
// Shown centred on its parent, the main window, each time.
class TFonts : public QDialog
{
    Q_OBJECT
public:
    // Builds the hidden dialog; parent is the main window it centres on.
    // A failed save is reported through prompts (which must outlive the
    // dialog), the desktop's in the first form.
    explicit TFonts(QWidget *parent = nullptr);
    explicit TFonts(UserPrompts &prompts, QWidget *parent = nullptr);

    // Makes the save's write and the map's reload spend limits (not owned;
    // nullptr, the default, is no limits).
    void setIoLimits(quillet::files::IoLimits *limits) { m_limits = limits; }

    // Returns the hint of box slot (1-based): the game code of its glyph.
    static QString SlotHint(int slot);

    // Returns the 144 Windows-1251 bytes the boxes hold; an empty box is a
    // space.
    std::string SlotBytes() const;

    // Builds the boxes the first time the dialog shows.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void FormActivate();
    void buildBoxes();
    void buildPanel();
    void buildTabOrder();

    std::array<FontsSlotEdit *, GXT2Rus::kSlotCount> m_edits{};
    FramedPlacement *m_placement = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;
    UserPrompts &m_prompts;
    quillet::files::IoLimits *m_limits = nullptr;
};

} // namespace quillet::ui
