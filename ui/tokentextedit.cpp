/*
 * Shows wrapped text with its tokens marked while each character stays editable. The highlighter
 * reads a line into runs, formats its characters and keeps the runs in the line's block data;
 * painting takes them from there, so a line has to be marked before its chips and waves can
 * appear. The letter spacing set while marking makes the room that painting fills, so both must
 * reckon padding and gap alike. Typing, input methods and pastes pass one optional character test.
 */
#include "ui/tokentextedit.h"

#include "encoding/cp1251.h"
#include "text/tokenreader.h"
#include "ui/tokenmarks.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include <algorithm>

namespace quillet::ui {

namespace {

// The room a chip takes beside its characters on one side: its padding
// and the gap to its neighbour. Two chips side by side need both sides'.
constexpr qreal kChipSide = kTokenChipPadding + kTokenChipGap;

// The token runs of one line, as the marker read them, and the room left
// after each one's last character.
struct LineRuns : QTextBlockUserData
{
    // Positions are byte offsets in the line's Windows-1251 form; with one byte per character they
    // serve as character positions too.
    std::vector<text::TokenRun> runs;
    std::vector<qreal> roomAfter;
};

// Letter spacing is added after a character, so giving this format to a single character opens a
// gap behind it without changing the text.
QTextCharFormat spacedAfter(QTextCharFormat format, qreal pixels)
{
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(pixels);
    return format;
}

} // namespace

// Reads each line's tokens, colours their characters and leaves room for
// the chips, which the editor draws behind them.
class TokenTextEdit::Marker : public QSyntaxHighlighter
{
public:
    Marker(TokenTextEdit &edit) : QSyntaxHighlighter(edit.document()), m_edit(edit) {}

protected:
    void highlightBlock(const QString &line) override
    {
        // The cast relies on LineRuns being what is set as block data on this document. The block
        // owns it, and it is reused when the line is marked again.
        auto *data = static_cast<LineRuns *>(currentBlockUserData());
        if (!data) {
            data = new LineRuns;
            setCurrentBlockUserData(data);
        }
        data->runs.clear();
        // The editor holds only what Windows-1251 can hold; anything else is
        // shown unmarked.
        const std::optional<std::string> bytes = encoding::ToCp1251(line);
        if (bytes && text::HasTokens(*bytes))
            text::ReadTokens(*bytes, data->runs);
        // Plain text needs no mark. The room is sized after this removal, so that both vectors
        // keep the same indexes.
        std::erase_if(data->runs, [](const text::TokenRun &run) { return run.kind == text::RunKind::Text; });
        data->roomAfter.assign(data->runs.size(), 0);
        for (size_t i = 0; i < data->runs.size(); ++i) {
            text::TokenRun &run = data->runs[i];
            run.keyName = {}; // it pointed into bytes
            const int begin = static_cast<int>(run.begin);
            const int length = static_cast<int>(run.length);
            QTextCharFormat format;
            format.setForeground(TokenLabelColour(run));
            setFormat(begin, length, format);
            if (run.kind != text::RunKind::Token)
                continue;
            // Room for the chip after its characters, and before them
            // after the character in front (the chip before, if any).
            data->roomAfter[i] = kChipSide;
            setFormat(begin + length - 1, 1, spacedAfter(format, kChipSide));
            if (begin == 0)
                continue;
            // Runs at characters 0 to 2 and 3 to 5 touch, since 0 + 3 == 3: character 2 then
            // carries the room of both chips, the right side of its own and the left side of the
            // next.
            const bool chipBefore = i > 0 && data->runs[i - 1].kind == text::RunKind::Token
                                 && data->runs[i - 1].begin + data->runs[i - 1].length == run.begin;
            if (chipBefore)
                data->roomAfter[i - 1] = 2 * kChipSide;
            // Starts from the format the character already has, so a token in front keeps its
            // colour and just the spacing is replaced.
            setFormat(begin - 1, 1, spacedAfter(QSyntaxHighlighter::format(begin - 1), chipBefore ? 2 * kChipSide : kChipSide));
        }
        for (const LineMarks &marks : m_edit.m_lineMarks) {
            QList<QTextLayout::FormatRange> added;
            marks(line, added);
            for (const QTextLayout::FormatRange &range : added)
                for (int i = range.start; i < range.start + range.length && i < line.size(); ++i) {
                    // Merged one character at a time, because neighbours may differ in colour and
                    // spacing; what the added range leaves unset stays as the token marks made it.
                    QTextCharFormat merged = QSyntaxHighlighter::format(i);
                    merged.merge(range.format);
                    setFormat(i, 1, merged);
                }
        }
    }

private:
    using QSyntaxHighlighter::format;
    TokenTextEdit &m_edit;
};

TokenTextEdit::TokenTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_marker(new Marker(*this))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TokenTextEdit::fitHeight);
}

// setPlainText emits textChanged as an edit does and moves the caret to the start, so a caller
// that stores edits has to tell the two apart itself.
void TokenTextEdit::setShownText(const QString &text)
{
    setPlainText(text);
}

QString TokenTextEdit::rawText() const
{
    // toPlainText would turn no-break spaces into ordinary ones; the raw text keeps them but parts
    // its lines with U+2029.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void TokenTextEdit::addLineMarks(LineMarks marks)
{
    m_lineMarks.push_back(std::move(marks));
    markAgain();
}

void TokenTextEdit::markAgain()
{
    m_marker->rehighlight();
}

void TokenTextEdit::setCharacterTest(std::function<bool(const QString &)> test)
{
    m_characterTest = std::move(test);
}

bool TokenTextEdit::takes(const QString &text) const
{
    return !m_characterTest || m_characterTest(text);
}

void TokenTextEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Enter, Backspace and the like carry control characters, which are not printable, and reach
    // the base class untested.
    if (!typed.isEmpty() && typed.at(0).isPrint() && !takes(typed)) {
        event->accept(); // refused: typed nowhere
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TokenTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!takes(event->commitString())) {
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool TokenTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return QPlainTextEdit::canInsertFromMimeData(source) && (!source->hasText() || takes(source->text()));
}

void TokenTextEdit::insertFromMimeData(const QMimeData *source)
{
    // One refused character drops the whole paste.
    if (source->hasText() && !takes(source->text()))
        return; // a paste of refused characters changes nothing
    QPlainTextEdit::insertFromMimeData(source);
}

void TokenTextEdit::fitHeightToText(int maxLines)
{
    m_maxLines = maxLines;
    fitHeight();
}

void TokenTextEdit::fitHeight()
{
    if (m_maxLines <= 0)
        return;
    // The plain text layout measures the document in lines.
    const int lines = std::clamp(static_cast<int>(document()->documentLayout()->documentSize().height()), 1, m_maxLines);
    const int margins = static_cast<int>(2 * document()->documentMargin()) + 2 * frameWidth();
    // Nine wrapped lines with a limit of 6 count as 6; with a line spacing of 15, a document
    // margin of 4 and a frame of 1 the height is 6 * 15 + 8 + 2 + 1 = 101.
    setFixedHeight(lines * fontMetrics().lineSpacing() + margins + 1);
}

void TokenTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // A new width wraps the text differently. The height set here can cause another resize, which
    // ends once the height stays the same.
    fitHeight();
}

template <typename Paint>
void TokenTextEdit::forEachTokenRect(const QRect &area, Paint &&paint) const
{
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > area.bottom())
            break;
        const auto *data = static_cast<const LineRuns *>(block.userData());
        if (!data || !block.isVisible())
            continue;
        const QTextLayout *layout = block.layout();
        for (size_t r = 0; r < data->runs.size(); ++r) {
            const text::TokenRun &run = data->runs[r];
            const qreal roomAfter = data->roomAfter[r];
            const int from = static_cast<int>(run.begin);
            const int to = from + static_cast<int>(run.length);
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // Cuts the run to this wrapped line: a run from 10 up to 16, over lines that start
                // at 0 and 13, gives the parts 10 to 13 and 13 to 16, and just the first has a ==
                // from.
                const int a = std::max(from, line.textStart());
                const int b = std::min(to, line.textStart() + line.textLength());
                if (a >= b)
                    continue;
                const qreal x1 = line.cursorToX(a);
                const qreal x2 = line.cursorToX(b);
                // The last character's room after it is no part of the chip but its padding.
                const qreal right = b == to && roomAfter > 0 ? x2 - roomAfter + kTokenChipPadding : x2;
                paint(run, QRectF(box.left() + x1, box.top() + line.y(), right - x1, line.height()), line, a == from);
            }
        }
    }
}

// Paints three layers in a fixed order: chips, the base class's characters, then waves on top. The
// first painter has a block of its own because it must end before the base class starts painting
// the same viewport.
void TokenTextEdit::paintEvent(QPaintEvent *event)
{
    const QRect area = event->rect();
    {
        // Chips behind the characters: the base class draws no background
        // of its own over them.
        QPainter painter(viewport());
        forEachTokenRect(area, [&](const text::TokenRun &run, QRectF rect, const QTextLine &, bool first) {
            if (run.kind != text::RunKind::Token)
                return;
            if (first)
                rect.setLeft(rect.left() - kTokenChipPadding);
            PaintTokenChip(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), run);
        });
    }
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    forEachTokenRect(area, [&](const text::TokenRun &run, const QRectF &rect, const QTextLine &line, bool) {
        if (run.kind == text::RunKind::Token)
            return;
        // Three pixels under the baseline, but not below the line: top 20, ascent 13 and height 15
        // give min(36, 35) = 35.
        const int y = static_cast<int>(std::min(rect.top() + line.ascent() + 3, rect.bottom()));
        PaintTokenWave(painter, static_cast<int>(rect.left()), static_cast<int>(rect.right()), y);
    });
}

} // namespace quillet::ui
