#include "ui/toolimages.h"

#include <QPainter>
#include <QPixmap>

namespace quillet::ui {

namespace {

const char *const kThemeNames[8] = {
    "document-new", "document-open", "document-save", "list-add",
    "list-remove", "help-about", "application-exit", "preferences-desktop-font",
};

// A sheet of paper with a folded corner, the base of the file images.
void drawPage(QPainter &p)
{
    QPolygon page({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)});
    p.setBrush(Qt::white);
    p.drawPolygon(page);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

QPixmap drawImage(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    switch (index) {
    case 0: // New
        drawPage(p);
        break;
    case 1: // Open: a folder
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    case 2: // Save: a disk
        p.setBrush(QColor(60, 90, 170));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 2, 7, 4);
        break;
    case 3: // add row: a plus
        p.fillRect(7, 2, 3, 12, QColor(30, 140, 40));
        p.fillRect(2, 7, 12, 3, QColor(30, 140, 40));
        break;
    case 4: // delete row: a minus
        p.fillRect(2, 7, 12, 3, QColor(190, 30, 30));
        break;
    case 5: // About: an "i" in a circle
        p.setBrush(QColor(40, 90, 190));
        p.drawEllipse(1, 1, 13, 13);
        p.fillRect(7, 6, 2, 6, Qt::white);
        p.fillRect(7, 3, 2, 2, Qt::white);
        break;
    case 6: // Exit: a door with an arrow
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(2, 1, 7, 13);
        p.setPen(QPen(QColor(190, 30, 30), 2));
        p.drawLine(8, 8, 14, 8);
        p.drawLine(12, 6, 14, 8);
        p.drawLine(12, 10, 14, 8);
        break;
    case 7: { // font table: a letter on a page
        drawPage(p);
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(3, 4, 10, 10), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    default:
        break;
    }
    return pixmap;
}

} // namespace

QIcon ToolImage(int index)
{
    if (index < 0 || index >= 8)
        return {};
    // Action images come from a desktop's own icon theme. "hicolor", the
    // theme every desktop falls back to (and Qt's where the desktop names
    // none), holds the icons of programs, not of actions: looking there
    // finds none and reads its whole index, a fifth of the start-up.
    const QString theme = QIcon::themeName();
    if (!theme.isEmpty() && theme != QLatin1String("hicolor")) {
        QIcon themed = QIcon::fromTheme(QString::fromLatin1(kThemeNames[index]));
        if (!themed.isNull() && !themed.availableSizes().isEmpty())
            return themed;
    }
    return QIcon(drawImage(index));
}

} // namespace quillet::ui
