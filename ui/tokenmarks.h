#pragma once

// Tokens marked in a text cell: known tokens drawn as light chips, colour
// tokens as chips in the colour they set, and a "~" left open, a token not
// in the game's list and characters the font map cannot write (a Save
// writes spaces for them) underlined with a red wave. The cell still shows
// every character of the raw text; only the look changes.

#include "text/tokenreader.h"

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QString>

#include <vector>

class QPainter;
class QRect;
class QRectF;

namespace quillet::ui {

// Returns the colour the game draws text of colour in, for chips and the
// preview.
QColor GameTextColour(text::TextColour colour);

// The room a chip leaves around its label, each side, and between it and
// its neighbours, in pixels.
constexpr int kTokenChipPadding = 2;
constexpr int kTokenChipGap = 1;

// Returns the colour the characters of run are drawn in: dark on a light
// chip, white on a dark one, red for an unknown or unclosed token; an
// invalid colour for plain text, which keeps the text's own.
QColor TokenLabelColour(const text::TokenRun &run);

// Draws the chip of a known token: a rounded box filled with its colour
// (the colour a colour token sets). chip spans the label and its padding.
void PaintTokenChip(QPainter &painter, const QRectF &chip, const text::TokenRun &run);

// Draws the red wave that underlines an unknown or unclosed token, from
// left to right at y.
void PaintTokenWave(QPainter &painter, int left, int right, int y);

// One piece of a marked text, placed from the text's left edge.
struct TokenMarkPiece
{
    text::TokenRun run; // what the piece is (keyName left empty)
    QString label; // the run's characters
    QStaticText shown; // label laid out in the layout's font
    bool unwritable = false; // plain text the font map cannot write
    int left = 0;  // from the text's left edge, in pixels
    int width = 0; // the piece's width, padding of a chip included
};

// The pieces of one text in one font.
struct TokenMarkLayout
{
    std::vector<TokenMarkPiece> pieces;
    int width = 0;
};

// Returns the layout of bytes (Windows-1251, as the row holds it) in font,
// under the current font map. A text without a "~" and with nothing the
// map cannot write gives one plain piece.
TokenMarkLayout LayoutTokenMarks(std::string_view bytes, const QFont &font);

// Returns whether text needs marks: it holds a "~" or a character the
// current font map cannot write.
bool NeedsTokenMarks(const QString &text);

// Draws layout with its left edge at rect's left, vertically centred and
// clipped to rect; plain text in textColour.
void PaintTokenMarks(QPainter &painter, const TokenMarkLayout &layout, const QRect &rect,
                     const QFont &font, const QColor &textColour);

// Returns the piece of layout at x (from the text's left edge), or nullptr.
const TokenMarkPiece *TokenMarkAt(const TokenMarkLayout &layout, int x);

// Returns where the character at offset (a byte of the text laid out)
// begins, from the text's left edge; inside a token, the token's left edge.
int TokenMarkOffsetX(const TokenMarkLayout &layout, const QFont &font, size_t offset);
// Returns the offset of the plain-text character at x (from the text's left
// edge); -1 over a token or past the text.
int TokenMarkOffsetAt(const TokenMarkLayout &layout, const QFont &font, int x);

// A stretch of a text's bytes.
struct TextStretch
{
    size_t begin = 0;
    size_t length = 0;
};
// Draws a red wave under each stretch of layout's text, laid out as
// PaintTokenMarks draws it in rect (misspelt words).
void PaintStretchWaves(QPainter &painter, const TokenMarkLayout &layout, const QRect &rect, const QFont &font,
                       const std::vector<TextStretch> &stretches);

// Returns the hint of a piece: a known token's hint from the token list,
// what is wrong with an unknown or unclosed one or with characters the map
// cannot write; empty for plain text.
QString TokenMarkHint(const TokenMarkPiece &piece);

} // namespace quillet::ui
