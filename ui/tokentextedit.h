#pragma once

// A text that wraps over as many lines as it needs, with the table's token
// marks: known tokens on chips (colour tokens in the colour they set), a
// "~" left open or a token not in the game's list in red with a wavy
// underline. Every character of the raw text is shown and edited; the
// marks are only the look. The translation editor and the source text of
// the translation editor are such texts.

#include <QList>
#include <QPlainTextEdit>
#include <QTextLayout>

#include <functional>
#include <vector>

class QSyntaxHighlighter;

namespace quillet::ui {

class TokenTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TokenTextEdit(QWidget *parent = nullptr);

    // Shows text (line breaks as new lines), as text from the program, not
    // as typing.
    void setShownText(const QString &text);
    // Returns the text as the user sees it: every character as typed
    // (no-break spaces included), "\n" between lines.
    QString rawText() const;

    // More marks on each line of the text: marks receives a line's
    // characters and adds its formats (a spelling check's waves, say). They
    // are applied after the token marks, every time a line is marked.
    using LineMarks = std::function<void(const QString &line, QList<QTextLayout::FormatRange> &formats)>;
    void addLineMarks(LineMarks marks);
    // Marks every line again (what the added marks find has changed).
    void markAgain();

    // Lets only text that test accepts be typed, pasted or dropped; what
    // it refuses changes nothing. Without a test everything is taken.
    void setCharacterTest(std::function<bool(const QString &text)> test);

    // Keeps the height at what the text needs, from one line up to
    // maxLines lines (more scroll); 0 (the default) leaves the height to
    // the layout.
    void fitHeightToText(int maxLines);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Marker;
    // Calls paint(run, rect, line, first) for every line part of every
    // token run of the lines in view: rect in the viewport's coordinates
    // (a chip's padding after its last character included), first for the
    // part where the run begins.
    template <typename Paint>
    void forEachTokenRect(const QRect &area, Paint &&paint) const;
    void fitHeight();
    bool takes(const QString &text) const;

    Marker *m_marker;
    std::vector<LineMarks> m_lineMarks;
    std::function<bool(const QString &)> m_characterTest;
    int m_maxLines = 0;
};

} // namespace quillet::ui
