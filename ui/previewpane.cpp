/*
 * Turns a text's bytes into a coloured, read-only document. showText() walks the runs of
 * ReadTokens() in order and inserts each at one cursor, with a format built anew from the run's
 * colour. Plain text and broken tokens appear as their own characters, other tokens as their
 * effect asks.
 */
#include "ui/previewpane.h"

#include "encoding/cp1251.h"
#include "text/tokenreader.h"
#include "ui/tokenmarks.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>

#include <algorithm>

namespace quillet::ui {

using namespace quillet::encoding;
using namespace quillet::text;

namespace {

const QColor kBackground(0x1E, 0x22, 0x2A);
const QColor kKeyBackground(0x3A, 0x40, 0x4C);
const QColor kProblem(0xFF, 0x50, 0x50);

// A run without a direction gives an empty text, so nothing is inserted for it.
QString arrowOf(ArrowDirection arrow)
{
    switch (arrow) {
    case ArrowDirection::Up:
        return QStringLiteral("\u25B2");
    case ArrowDirection::Down:
        return QStringLiteral("\u25BC");
    case ArrowDirection::Left:
        return QStringLiteral("\u25C0");
    case ArrowDirection::Right:
        return QStringLiteral("\u25B6");
    case ArrowDirection::None:
        break;
    }
    return {};
}

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("PreviewPane"));
    setReadOnly(true);
    // A view of the row: the keyboard stays with the table.
    setFocusPolicy(Qt::NoFocus);
    // Must follow setReadOnly(), which sets interaction flags of its own that let the mouse select
    // text.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Text, GameTextColour(TextColour::Standard));
    setPalette(palette);
    QFont font = this->font();
    font.setBold(true);
    // Larger than the table's text, as the game's is on screen.
    font.setPixelSize(std::max(18, QFontInfo(font).pixelSize() * 3 / 2));
    // The size is now 24 pixels where the widget's font had 16, and 18 where it had 10, since 15
    // is below the floor. The formats in showText() set no font, so this one holds for all runs.
    document()->setDefaultFont(font);
}

void PreviewPane::showText(std::string_view bytes)
{
    QTextDocument *doc = document();
    doc->clear();
    QTextCursor cursor(doc);
    // Groups the insertions into one edit, so the document is laid out once at the end and not
    // after each run.
    cursor.beginEditBlock();
    for (const TokenRun &run : ReadTokens(bytes)) {
        QTextCharFormat format;
        format.setForeground(GameTextColour(run.colour));
        switch (run.kind) {
        case RunKind::Text:
            cursor.insertText(FromCp1251(RunText(bytes, run)), format);
            break;
        case RunKind::Unknown:
        case RunKind::Unclosed:
            // Replaces the run's own colour, so a broken token stands out even within coloured
            // text.
            format.setForeground(kProblem);
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(kProblem);
            cursor.insertText(FromCp1251(RunText(bytes, run)), format);
            break;
        case RunKind::Token:
            switch (run.effect) {
            case TokenEffect::LineBreak:
                // Starts a new paragraph: two breaks in a row leave an empty line between them.
                cursor.insertBlock();
                break;
            case TokenEffect::SampleNumber:
                cursor.insertText(QString::fromLatin1(kSampleNumber), format);
                break;
            case TokenEffect::SampleText:
                cursor.insertText(QString::fromLatin1(kSampleText), format);
                break;
            case TokenEffect::Arrow:
                cursor.insertText(arrowOf(run.arrow), format);
                break;
            case TokenEffect::Key: {
                // The spaces around the name carry the background too, which gives the key a
                // margin. The format belongs to this run alone, so the background does not spread
                // to the next.
                const std::string_view name = ControlName(run.keyName);
                format.setBackground(kKeyBackground);
                cursor.insertText(QLatin1Char(' ')
                                      + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))
                                      + QLatin1Char(' '),
                                  format);
                break;
            }
            // A colour token's effect is seen through the colour of the runs that hold text.
            case TokenEffect::Colour:
            case TokenEffect::Other:
            case TokenEffect::None:
                break; // shows nothing itself
            }
            break;
        }
    }
    cursor.endEditBlock();
}

} // namespace quillet::ui
