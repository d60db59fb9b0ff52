/*
 * Cuts a Windows-1251 text into pieces placed from left to right, and paints, measures and
 * explains them. LayoutTokenMarks does the cutting once for a given font and font map. The
 * painting, hit-testing and offset functions then work from that TokenMarkLayout, so they must be
 * given the font it was made with. Piece positions count from the text's left edge and offsets
 * count bytes of the text, so callers add or subtract the cell's left edge themselves.
 * NeedsTokenMarks is the cheap test that tells whether a text needs any of this.
 */
#include "ui/tokenmarks.h"

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "text/tokens.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <vector>

namespace quillet::ui {

using text::RunKind;
using text::TextColour;
using text::TokenEffect;

namespace {

constexpr int kChipPadding = kTokenChipPadding;
constexpr int kChipGap = kTokenChipGap;
const QColor kProblemColour(0xD0, 0x10, 0x10); // a broken token and its wave

// Only a colour token takes its fill from the run's colour. Key and line-break tokens have fixed
// tints, and every other effect shares the last one.
QColor chipFill(const text::TokenRun &run)
{
    switch (run.effect) {
    case text::TokenEffect::Colour:
        return GameTextColour(run.colour);
    case text::TokenEffect::Key:
        return QColor(0xDC, 0xEE, 0xDC);
    case text::TokenEffect::LineBreak:
        return QColor(0xE6, 0xE0, 0xF4);
    default:
        return QColor(0xE4, 0xE8, 0xF0);
    }
}

// Dark labels on light chips, white ones on dark chips.
QColor chipLabel(const QColor &fill)
{
    // Lightness runs from 0 to 255. The red of GameTextColour has about 102 and gets a white
    // label, its purple about 167 and gets a dark one.
    return fill.lightness() > 150 ? QColor(0x20, 0x20, 0x40) : QColor(Qt::white);
}

} // namespace

void PaintTokenWave(QPainter &painter, int left, int right, int y)
{
    QPainterPath wave;
    wave.moveTo(left, y);
    bool up = true;
    // Steps two pixels at a time, alternating between y - 2 and y. From left 10 to right 15 the
    // points after the start are 12, 14 and 16, so the wave may end one pixel past right.
    for (int x = left + 2; x <= right + 1; x += 2, up = !up)
        wave.lineTo(x, up ? y - 2 : y);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(kProblemColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    painter.restore();
}

// The label colour is derived from the same fill PaintTokenChip uses, so changing a fill cannot
// leave its label unreadable. Plain text falls out of the switch to an invalid QColor, which
// callers must test for before using it as a pen.
QColor TokenLabelColour(const text::TokenRun &run)
{
    switch (run.kind) {
    case text::RunKind::Text:
        break;
    case text::RunKind::Token:
        return chipLabel(chipFill(run));
    case text::RunKind::Unknown:
    case text::RunKind::Unclosed:
        return kProblemColour;
    }
    return {};
}

void PaintTokenChip(QPainter &painter, const QRectF &chip, const text::TokenRun &run)
{
    const QColor fill = chipFill(run);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The outline is the fill made 1.4 times darker, so even a white chip keeps a visible edge.
    painter.setPen(fill.darker(140));
    painter.setBrush(fill);
    painter.drawRoundedRect(chip, 3, 3);
    painter.restore();
}

QColor GameTextColour(text::TextColour colour)
{
    switch (colour) {
    case text::TextColour::Red:
        return QColor(0xB4, 0x19, 0x1D);
    case text::TextColour::Green:
        return QColor(0x2D, 0x9A, 0x3A);
    case text::TextColour::Blue:
        return QColor(0x32, 0x5A, 0xC8);
    case text::TextColour::Yellow:
        return QColor(0xF0, 0xC8, 0x32);
    case text::TextColour::Purple:
        return QColor(0xA8, 0x6E, 0xE0);
    case text::TextColour::White:
        return QColor(0xFF, 0xFF, 0xFF);
    case text::TextColour::Black:
        return QColor(0x10, 0x10, 0x10);
    case text::TextColour::Highlight:
        return QColor(0xFF, 0x96, 0x28);
    case text::TextColour::Standard:
        break;
    }
    // Reached for Standard and for a value outside the enumeration: a light grey.
    return QColor(0xC8, 0xC8, 0xC8);
}

// Walks the runs of bytes in order and keeps the next free position in x. Empty bytes give no
// pieces and a width of 0.
TokenMarkLayout LayoutTokenMarks(std::string_view bytes, const QFont &font)
{
    const QFontMetrics metrics(font);
    TokenMarkLayout layout;
    int x = 0;
    auto add = [&](TokenMarkPiece piece) {
        const int advance = metrics.horizontalAdvance(piece.label);
        const bool chip = piece.run.kind == text::RunKind::Token;
        // A chip takes a gap on each side and padding inside its width. With an advance of 20 at x
        // = 0 it gets left 1 and width 24, and the next piece starts at 26. Gaps belong to no
        // piece, so TokenMarkAt finds nothing there.
        piece.left = x + (chip ? kChipGap : 0);
        piece.width = advance + (chip ? 2 * kChipPadding : 0);
        piece.shown.setText(piece.label);
        // Without this QStaticText guesses the format, and a text that looks like markup would be
        // drawn as rich text.
        piece.shown.setTextFormat(Qt::PlainText);
        piece.shown.prepare(QTransform(), font);
        x = piece.left + piece.width + (chip ? kChipGap : 0);
        layout.pieces.push_back(std::move(piece));
    };
    // Plain text is cut where the map's writing of it changes: runs it
    // writes, and runs it would save as spaces.
    auto addText = [&](size_t begin, size_t length) {
        // Each round takes the longest stretch of equally writable bytes. If only the bytes 2 and
        // 3 of a five-byte run cannot be written, the pieces cover 0-1, 2-3 and 4. The kind of run
        // is not set here, so these pieces rely on a new TokenRun being plain text.
        for (size_t at = begin, end = begin + length; at < end;) {
            const bool unwritable = !GXT2Rus::IsWritable(bytes[at]);
            size_t next = at + 1;
            while (next < end && !GXT2Rus::IsWritable(bytes[next]) == unwritable)
                ++next;
            TokenMarkPiece piece;
            piece.run.begin = at;
            piece.run.length = next - at;
            piece.unwritable = unwritable;
            piece.label = encoding::FromCp1251(bytes.substr(at, next - at));
            add(std::move(piece));
            at = next;
        }
    };
    if (!text::HasTokens(bytes)) {
        addText(0, bytes.size());
    } else {
        for (const auto &run : text::ReadTokens(bytes)) {
            if (run.kind == text::RunKind::Text) {
                addText(run.begin, run.length);
                continue;
            }
            TokenMarkPiece piece;
            piece.run = run;
            // keyName points into bytes, which the layout outlives.
            piece.run.keyName = {};
            piece.label = encoding::FromCp1251(text::RunText(bytes, run));
            add(std::move(piece));
        }
    }
    layout.width = x;
    return layout;
}

void PaintTokenMarks(QPainter &painter, const TokenMarkLayout &layout, const QRect &rect,
                     const QFont &font, const QColor &textColour)
{
    const QFontMetrics metrics(font);
    const int top = rect.top() + (rect.height() - metrics.height()) / 2;
    const int baseline = top + metrics.ascent();
    painter.save();
    // Intersects with the clip already set, so a partial repaint of the view stays within its own
    // area.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    for (const TokenMarkPiece &piece : layout.pieces) {
        const int left = rect.left() + piece.left;
        // Pieces are stored in rising left order, so nothing after this one can be visible.
        if (left > rect.right())
            break;
        switch (piece.run.kind) {
        case text::RunKind::Text:
            painter.setPen(piece.unwritable ? kProblemColour : textColour);
            painter.drawStaticText(left, top, piece.shown);
            // The wave runs three pixels below the baseline, but in a low cell it is held at the
            // bottom row so that the clip does not cut it off.
            if (piece.unwritable)
                PaintTokenWave(painter, left, left + piece.width, std::min(baseline + 3, rect.bottom()));
            break;
        case text::RunKind::Token:
            // The half-pixel shift and the size less one put the one-pixel outline on pixel
            // centres, which keeps it sharp under antialiasing.
            PaintTokenChip(painter, QRectF(left + 0.5, top + 0.5, piece.width - 1, metrics.height() - 1), piece.run);
            painter.setPen(TokenLabelColour(piece.run));
            painter.drawStaticText(left + kChipPadding, top, piece.shown);
            break;
        case text::RunKind::Unknown:
        case text::RunKind::Unclosed:
            painter.setPen(kProblemColour);
            painter.drawStaticText(left, top, piece.shown);
            PaintTokenWave(painter, left, left + piece.width, std::min(baseline + 3, rect.bottom()));
            break;
        }
    }
    painter.restore();
}

bool NeedsTokenMarks(const QString &text)
{
    // The characters the current map cannot write, by their UTF-16 code:
    // a cell is looked at for every paint, without converting its text.
    static unsigned madeFor = ~0u;
    static std::array<bool, 128> ascii {};
    static std::vector<char16_t> others; // sorted
    // The tables are rebuilt only when the map's generation changes. They are static and filled
    // without a lock, so calls must stay on one thread.
    if (madeFor != GXT2Rus::MapGeneration()) {
        madeFor = GXT2Rus::MapGeneration();
        ascii = {};
        others.clear();
        for (int b = 0; b < 256; ++b) {
            if (GXT2Rus::IsWritable(static_cast<char>(b)))
                continue;
            // Each byte is converted alone to learn its UTF-16 code, because the text tested is a
            // QString while the map is asked about bytes.
            const char16_t c = encoding::FromCp1251(std::string(1, static_cast<char>(b))).at(0).unicode();
            if (c < 0x80)
                ascii[c] = true;
            else
                others.push_back(c);
        }
        // binary_search below needs this order: the upper half of Windows-1251 does not follow the
        // order of the UTF-16 codes.
        std::sort(others.begin(), others.end());
    }
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        // A character that Windows-1251 lacks is in neither table, so it does not ask for marks by
        // itself.
        if (c == u'~' || (c < 0x80 ? ascii[c] : std::binary_search(others.begin(), others.end(), c)))
            return true;
    }
    return false;
}

// The right edge is exclusive, so a pixel where two plain pieces meet belongs to the second one.
const TokenMarkPiece *TokenMarkAt(const TokenMarkLayout &layout, int x)
{
    for (const TokenMarkPiece &piece : layout.pieces)
        if (x >= piece.left && x < piece.left + piece.width)
            return &piece;
    return nullptr;
}

// Skips pieces that end at or before offset. In "ab~r~cd" the pieces cover bytes 0-1, 2-4 and 5-6:
// offset 3 gives the chip's left edge, offset 6 the third piece's left plus the width of "c", and
// offset 7 or more the whole width.
int TokenMarkOffsetX(const TokenMarkLayout &layout, const QFont &font, size_t offset)
{
    const QFontMetrics metrics(font);
    for (const TokenMarkPiece &piece : layout.pieces) {
        if (offset >= piece.run.begin + piece.run.length)
            continue;
        if (piece.run.kind != text::RunKind::Text || offset <= piece.run.begin)
            return piece.left;
        return piece.left + metrics.horizontalAdvance(piece.label.left(static_cast<qsizetype>(offset - piece.run.begin)));
    }
    return layout.width;
}

int TokenMarkOffsetAt(const TokenMarkLayout &layout, const QFont &font, int x)
{
    const TokenMarkPiece *piece = TokenMarkAt(layout, x);
    if (!piece || piece->run.kind != text::RunKind::Text)
        return -1;
    const QFontMetrics metrics(font);
    // Measures growing prefixes until one reaches past x, so kerning is counted as it is in the
    // drawn text. One byte is one character in Windows-1251, so index i in the label is byte begin
    // + i: the "d" of "ab~r~cd" gives 5 + 1 = 6.
    for (qsizetype i = 0; i < piece->label.size(); ++i)
        if (x < piece->left + metrics.horizontalAdvance(piece->label.left(i + 1)))
            return static_cast<int>(piece->run.begin + static_cast<size_t>(i));
    return -1;
}

void PaintStretchWaves(QPainter &painter, const TokenMarkLayout &layout, const QRect &rect, const QFont &font,
                       const std::vector<TextStretch> &stretches)
{
    if (stretches.empty())
        return;
    const QFontMetrics metrics(font);
    const int top = rect.top() + (rect.height() - metrics.height()) / 2;
    // The same height as the waves of PaintTokenMarks, so both kinds line up in a cell.
    const int y = std::min(top + metrics.ascent() + 3, rect.bottom());
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (const TextStretch &s : stretches) {
        const int left = rect.left() + TokenMarkOffsetX(layout, font, s.begin);
        // Stops at the first stretch beyond the right edge, so stretches must come sorted by begin
        // or later visible ones would be left out.
        if (left > rect.right())
            break;
        // The end is where the character after the stretch begins, less one pixel, so the wave
        // stops under the last character.
        PaintTokenWave(painter, left, rect.left() + TokenMarkOffsetX(layout, font, s.begin + s.length) - 1, y);
    }
    painter.restore();
}

QString TokenMarkHint(const TokenMarkPiece &piece)
{
    switch (piece.run.kind) {
    case text::RunKind::Text:
        if (piece.unwritable)
            return piece.label.size() == 1
                       ? QStringLiteral("The font map cannot write \"%1\": a Save writes a space for it").arg(piece.label)
                       : QStringLiteral("The font map cannot write \"%1\": a Save writes a space for each").arg(piece.label);
        break;
    case text::RunKind::Token: {
        // A run of kind Token must carry a valid tokenIndex, which is used here as the position in
        // the hint list without a check.
        const std::string_view hint = text::TokenHints[static_cast<size_t>(piece.run.tokenIndex)];
        return QString::fromLatin1(hint.data(), static_cast<qsizetype>(hint.size()));
    }
    case text::RunKind::Unknown:
        // "~k~~" and the closing "~" make five characters, so a label of that size has no name
        // between them. For "~k~~ABC~", of size 8, mid(4, 3) gives "ABC".
        if (piece.label.startsWith(QLatin1String("~k~~")))
            return piece.label.size() == 5
                       ? QStringLiteral("Key token without a control name")
                       : QStringLiteral("Unknown control name \"%1\"").arg(piece.label.mid(4, piece.label.size() - 5));
        return QStringLiteral("Unknown token \"%1\"").arg(piece.label);
    case text::RunKind::Unclosed:
        return QStringLiteral("\"~\" is not closed");
    }
    return {};
}

} // namespace quillet::ui
