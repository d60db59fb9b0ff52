/*
 * Drops slider changes that would paint the same picture, by comparing look() with the look
 * paintEvent() last recorded.
 */
#include "ui/quietscrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace quillet::ui {

QuietScrollBar::Look QuietScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

void QuietScrollBar::sliderChange(SliderChange change)
{
    // A change of orientation passes even while held. Before the first paint there is no look to
    // compare with.
    if (change != SliderOrientationChange && (m_held || (m_hasPainted && look() == m_painted)))
        return;
    QScrollBar::sliderChange(change);
}

void QuietScrollBar::holdRepaints()
{
    ++m_held;
}

// Holds nest: only the release that brings m_held to 0 may repaint.
void QuietScrollBar::releaseRepaints()
{
    if (--m_held == 0 && !(m_hasPainted && look() == m_painted))
        update();
}

void QuietScrollBar::paintEvent(QPaintEvent *event)
{
    m_painted = look();
    m_hasPainted = true;
    QScrollBar::paintEvent(event);
}

} // namespace quillet::ui
