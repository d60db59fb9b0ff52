/*
 * Runs the placement callback on request and, if the frame then still measures zero, once more
 * when a move, resize or activation event finds a frame.
 */
#include "ui/framedplacement.h"

#include <QEvent>
#include <QWidget>

namespace quillet::ui {

// The window, as parent, deletes this object along with itself.
FramedPlacement::FramedPlacement(QWidget *window, std::function<void()> place)
    : QObject(window)
    , m_window(window)
    , m_place(std::move(place))
{
    window->installEventFilter(this);
}

QSize FramedPlacement::frameSize(const QWidget *window)
{
    return window->frameGeometry().size() - window->geometry().size();
}

void FramedPlacement::centreOver(QWidget *window, const QWidget *over)
{
    const QRect outer = over->frameGeometry();
    const QSize size = window->geometry().size() + frameSize(window);
    // move() takes the frame's corner: over at x 100, 800 wide, and a framed width of 300 give 100
    // + 250 = 350.
    window->move(outer.x() + (outer.width() - size.width()) / 2,
                 outer.y() + (outer.height() - size.height()) / 2);
}

void FramedPlacement::placeNow()
{
    m_place();
    m_waitingForFrame = frameSize(m_window).isNull();
}

bool FramedPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_waitingForFrame) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (!frameSize(m_window).isNull()) {
                // Cleared first, since moving or resizing inside the callback can re-enter this
                // filter.
                m_waitingForFrame = false;
                m_place();
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quillet::ui
