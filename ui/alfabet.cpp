#include "ui/alfabet.h"

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "ui/designfont.h"
#include "ui/fontsslotedit.h"
#include "ui/framedplacement.h"
#include "ui/pathtext.h"
#include "ui/userprompts.h"

#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace quillet::ui {

namespace {

constexpr int kColumns = 16;
constexpr int kCell = 24;
constexpr int kBoxWidth = 24;
constexpr int kBoxHeight = 21;
constexpr int kClientWidth = 386;
constexpr int kClientHeight = 255;
constexpr int kPanelTop = 216;
constexpr int kPanelHeight = 39;

QString codeText(unsigned code)
{
    return QStringLiteral("0x") + QString::number(code, 16).toUpper().rightJustified(2, u'0');
}

} // namespace

TFonts::TFonts(QWidget *parent) : TFonts(UserPrompts::desktop(), parent) {}

TFonts::TFonts(UserPrompts &prompts, QWidget *parent) : QDialog(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("Fonts"));
    setWindowTitle(QStringLiteral("Fonts"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(DesignFont(11, false));
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    setAutoFillBackground(true);

    // The 144 boxes are made when the dialog first shows: a start-up that
    // never opens it does not pay for them.
    buildPanel();
    // Centred on the main window each time it is shown.
    m_placement = new FramedPlacement(this, [this] {
        FramedPlacement::centreOver(this, parentWidget()->window());
    });
}

QString TFonts::SlotHint(int slot)
{
    const unsigned glyph = 0x1Fu + static_cast<unsigned>(slot);
    const unsigned written =
        static_cast<unsigned char>(GXT2Rus::GlyphTemplate()[static_cast<size_t>(slot - 1)]);
    QString hint = QStringLiteral("Game code %1").arg(codeText(glyph));
    // Slot 95 stands for glyph 0x7E, but what it holds is written as "(".
    if (written != glyph)
        hint += QStringLiteral("; written to files as \"%1\" (%2)")
                    .arg(QChar(written)).arg(codeText(written));
    return hint;
}

std::string TFonts::SlotBytes() const
{
    std::string bytes(GXT2Rus::kSlotCount, ' ');
    for (int i = 0; i < GXT2Rus::kSlotCount; ++i) {
        // The boxes only take characters with a byte of their own.
        const std::optional<std::string> encoded = encoding::ToCp1251(m_edits[i]->text());
        if (encoded && encoded->size() == 1)
            bytes[i] = (*encoded)[0];
    }
    return bytes;
}

void TFonts::setVisible(bool visible)
{
    if (visible && !m_edits[0]) {
        buildBoxes();
        buildTabOrder();
    }
    QDialog::setVisible(visible);
}

void TFonts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window restored by the window system keeps what the user typed.
    if (!event->spontaneous()) {
        FormActivate();
        if (parentWidget())
            m_placement->placeNow();
    }
}

void TFonts::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the dialog's cancel button: Escape leaves the
    // dialog open, so a slip of the key does not throw away the boxes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFonts::FormActivate()
{
    const std::string &map = GXT2Rus::FontMap();
    for (int i = 0; i < GXT2Rus::kSlotCount; ++i)
        m_edits[i]->setText(encoding::FromCp1251(std::string_view(&map[static_cast<size_t>(i)], 1)));
    m_edits[0]->selectAll();
    m_edits[0]->setFocus(Qt::OtherFocusReason);
}

void TFonts::BitBtn1Click()
{
    if (!isVisible())
        return; // closed before the click's turn came
    const std::string folder = files::FolderWithSeparator(PathBytes(QDir::toNativeSeparators(QDir::currentPath())));
    try {
        GXT2Rus::SaveFontMapFile(folder, SlotBytes(), m_limits);
        GXT2Rus::LoadFontMap(folder, m_limits);
    } catch (const files::PlatformError &e) {
        m_prompts.platformError(this, QString::fromStdString(e.what()));
        return;
    }
    accept();
}

void TFonts::BitBtn2Click()
{
    reject();
}

void TFonts::buildBoxes()
{
    for (int k = 1; k <= GXT2Rus::kSlotCount; ++k) {
        auto *edit = new FontsSlotEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(k));
        edit->setGeometry(kCell * ((k - 1) % kColumns), kCell * ((k - 1) / kColumns),
                          kBoxWidth, kBoxHeight);
        edit->setToolTip(SlotHint(k));
        m_edits[k - 1] = edit;
    }
    m_edits[0]->setKeepsSelection(true);
}

void TFonts::buildPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setGeometry(0, kPanelTop, kClientWidth, kPanelHeight);

    BitBtn1 = new QPushButton(QStringLiteral("Save Changes"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(64, 6, 129, 25);
    BitBtn1->setFont(DesignFont(11, true));

    BitBtn2 = new QPushButton(QStringLiteral("Canceal"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(224, 6, 75, 25);
    BitBtn2->setFont(DesignFont(11, true));
    QPalette red = BitBtn2->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    BitBtn2->setPalette(red);

    // Enter in a box must not save: neither button is the default one.
    for (QPushButton *button : {BitBtn1, BitBtn2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The save runs once the click has been handled: its reports are
    // modal boxes with event loops of their own.
    connect(BitBtn1, &QPushButton::clicked, this, &TFonts::BitBtn1Click, Qt::QueuedConnection);
    connect(BitBtn2, &QPushButton::clicked, this, &TFonts::BitBtn2Click);
}

void TFonts::buildTabOrder()
{
    for (int i = 1; i < GXT2Rus::kSlotCount; ++i)
        QWidget::setTabOrder(m_edits[i - 1], m_edits[i]);
    QWidget::setTabOrder(m_edits[GXT2Rus::kSlotCount - 1], BitBtn2);
    QWidget::setTabOrder(BitBtn2, BitBtn1);
}

} // namespace quillet::ui
