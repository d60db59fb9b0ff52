/*
 * Builds a small fixed-size dialog whose credits are plain CR LF text turned into HTML with links.
 * Construction creates the widgets, then FormCreate fills the text box and installs the dialog as
 * its viewport's event filter, through which left presses on links reach the prompts object.
 * Showing and hiding pass through setVisible, which keeps the last position: the first showing is
 * placed over the parent, later ones move back.
 */
#include "ui/aboutu.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>

#include "ui/designfont.h"
#include "ui/framedplacement.h"
#include "ui/userprompts.h"

namespace quillet::ui {

namespace {

const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kNavy(0x00, 0x00, 0x80);

// The credits as rich text: one paragraph per line, web addresses made into
// links, as the desktop's automatic address recognition would show them.
QString creditsHtml(const QString &credits)
{
    static const QRegularExpression address(QStringLiteral(R"(https?://\S+)"));
    QStringList lines = credits.split(QStringLiteral("\r\n"));
    // Text ending in CR LF splits into a final empty piece, which would otherwise become a blank
    // paragraph; empty lines elsewhere stay.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    QString html;
    for (const QString &line : lines) {
        QString shown;
        qsizetype from = 0;
        for (const QRegularExpressionMatch &m : address.globalMatch(line)) {
            // Matching runs on the raw line and each piece is escaped afterwards, so entities
            // cannot shift the offsets or end up inside a match.
            shown += line.mid(from, m.capturedStart() - from).toHtmlEscaped();
            const QString url = m.captured().toHtmlEscaped();
            // One arg call fills both %1 places, the target and the visible text.
            shown += QStringLiteral("<a href=\"%1\">%1</a>").arg(url);
            from = m.capturedEnd();
        }
        shown += line.mid(from).toHtmlEscaped();
        html += QStringLiteral("<p style=\"margin:0\">%1</p>").arg(shown);
    }
    return html;
}

} // namespace

TAboutF::TAboutF(QWidget *parent) : TAboutF(UserPrompts::desktop(), parent) {}

TAboutF::TAboutF(UserPrompts &prompts, QWidget *parent) : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("AboutF"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(225, 154);
    setFont(DesignFont(11, false));

    Label1 = new QLabel(QStringLiteral("Quillet (Rus) 1.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(32, 8, 143, 16);
    QFont title = DesignFont(13, true);
    title.setUnderline(true);
    Label1->setFont(title);
    QPalette maroonText = Label1->palette();
    maroonText.setColor(QPalette::WindowText, kMaroon);
    Label1->setPalette(maroonText);

    RichEdit1 = new QTextBrowser(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 32, 209, 73);
    RichEdit1->setReadOnly(true);
    // The browser must not follow links itself, or a click would replace the credits with the
    // link's target. eventFilter handles them instead.
    RichEdit1->setOpenLinks(false);
    RichEdit1->setOpenExternalLinks(false);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setFont(DesignFont(11, true));
    QPalette box = RichEdit1->palette();
    box.setColor(QPalette::Base, box.color(QPalette::ToolTipBase));
    box.setColor(QPalette::Text, kNavy);
    RichEdit1->setPalette(box);

    BitBtn1 = new QPushButton(QStringLiteral("Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(80, 120, 65, 25);
    BitBtn1->setFont(DesignFont(11, true));
    QPalette maroonButton = BitBtn1->palette();
    maroonButton.setColor(QPalette::ButtonText, kMaroon);
    BitBtn1->setPalette(maroonButton);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutF::BitBtn1Click);

    QWidget::setTabOrder(BitBtn1, RichEdit1);
    BitBtn1->setFocus(Qt::OtherFocusReason);

    // The callback dereferences parentWidget(), so it needs a parent; setVisible checks for one
    // before calling placeNow.
    m_placement = new FramedPlacement(this, [this] {
        FramedPlacement::centreOver(this, parentWidget()->window());
    });
    FormCreate();
}

QString TAboutF::CreditsText()
{
    // Each platform branch adds three lines to the seven shared ones, keeping the total at ten.
    // creditsHtml splits on exactly CR LF, so a bare line feed would not start a new paragraph.
    return QStringLiteral(
        "Quillet (Rus) 1.0\r\n"
        "FXT text editor for Russian game fonts\r\n"
        "Made by the Quillet team\r\n"
        "Built with the Qt 6 toolkit:\r\n"
        "https://www.qt.io\r\n"
#ifdef _WIN32
        "Windows-1251 text conversion by\r\n"
        "the code pages of Windows:\r\n"
        "https://learn.microsoft.com/windows/win32/intl/code-pages\r\n"
#else
        "Windows-1251 text conversion by ICU,\r\n"
        "through Qt's text converters:\r\n"
        "https://icu.unicode.org\r\n"
#endif
        "Font map: FONTS.dtf beside the program\r\n"
        "Thank you for translating!\r\n");
}

void TAboutF::setVisible(bool visible)
{
    // Centred over the main window the first time only; later showings
    // return to where the user left the window.
    const bool first = visible && !isVisible() && !m_shownBefore;
    // Visibility is tested before the base call changes it, so a repeated show of a visible box
    // neither moves nor recentres it.
    if (visible && !isVisible() && m_shownBefore)
        move(m_lastPos);
    // The position is taken while the box is still visible. m_shownBefore turns true on the first
    // hide, not on the first show.
    if (!visible && isVisible()) {
        m_lastPos = pos();
        m_shownBefore = true;
    }
    QDialog::setVisible(visible);
    if (first && parentWidget())
        m_placement->placeNow();
}

bool TAboutF::eventFilter(QObject *watched, QEvent *event)
{
    // Presses land on the viewport, not on the browser widget, and anchorAt expects viewport
    // coordinates, so the position needs no mapping.
    if (watched == RichEdit1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            const QString url = RichEdit1->anchorAt(press->position().toPoint());
            if (!url.isEmpty())
                m_prompts.openUrl(this, url);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutF::BitBtn1Click()
{
    // Closing a visible dialog hides it through setVisible(false), which records the position.
    close();
}

void TAboutF::FormCreate()
{
    RichEdit1->viewport()->installEventFilter(this);
    RichEdit1->setHtml(creditsHtml(CreditsText()));
}

} // namespace quillet::ui
