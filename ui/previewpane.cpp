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

using namespace quillet::document;

namespace {

const QColor kBackground(0x1E, 0x22, 0x2A);
const QColor kKeyBackground(0x3A, 0x40, 0x4C);
const QColor kProblem(0xFF, 0x50, 0x50);

QString arrowOf(document::ArrowDirection arrow)
{
    switch (arrow) {
    case document::ArrowDirection::Up:
        return QStringLiteral("\u25B2");
    case document::ArrowDirection::Down:
        return QStringLiteral("\u25BC");
    case document::ArrowDirection::Left:
        return QStringLiteral("\u25C0");
    case document::ArrowDirection::Right:
        return QStringLiteral("\u25B6");
    case document::ArrowDirection::None:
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
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Text, GameTextColour(document::TextColour::Standard));
    setPalette(palette);
    QFont font = this->font();
    font.setBold(true);
    // Larger than the table's text, as the game's is on screen.
    font.setPixelSize(std::max(18, QFontInfo(font).pixelSize() * 3 / 2));
    document()->setDefaultFont(font);
}

void PreviewPane::showText(std::string_view bytes)
{
    QTextDocument *doc = document();
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const document::TokenRun &run : document::ReadTokens(bytes)) {
        QTextCharFormat format;
        format.setForeground(GameTextColour(run.colour));
        switch (run.kind) {
        case document::RunKind::Text:
            cursor.insertText(document::FromCp1251(document::RunText(bytes, run)), format);
            break;
        case document::RunKind::Unknown:
        case document::RunKind::Unclosed:
            format.setForeground(kProblem);
            format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            format.setUnderlineColor(kProblem);
            cursor.insertText(document::FromCp1251(document::RunText(bytes, run)), format);
            break;
        case document::RunKind::Token:
            switch (run.effect) {
            case document::TokenEffect::LineBreak:
                cursor.insertBlock();
                break;
            case document::TokenEffect::SampleNumber:
                cursor.insertText(QString::fromLatin1(kSampleNumber), format);
                break;
            case document::TokenEffect::SampleText:
                cursor.insertText(QString::fromLatin1(kSampleText), format);
                break;
            case document::TokenEffect::Arrow:
                cursor.insertText(arrowOf(run.arrow), format);
                break;
            case document::TokenEffect::Key: {
                const std::string_view name = document::ControlName(run.keyName);
                format.setBackground(kKeyBackground);
                cursor.insertText(QLatin1Char(' ')
                                      + QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))
                                      + QLatin1Char(' '),
                                  format);
                break;
            }
            case document::TokenEffect::Colour:
            case document::TokenEffect::Other:
            case document::TokenEffect::None:
                break; // shows nothing itself
            }
            break;
        }
    }
    cursor.endEditBlock();
}

} // namespace quillet::ui
