#pragma once

// A scroll bar that repaints after a change of its range, value or steps
// only when that changes how it looks: in a document of a million rows a
// row added or removed changes the range by one and moves the slider by
// less than a pixel.

#include <QRect>
#include <QScrollBar>

namespace quillet::ui {

class QuietScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

    // Between these two calls no change repaints; the release repaints once
    // if the look changed. For a range set twice over in one update.
    void holdRepaints();
    void releaseRepaints();

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // What a paint shows of the slider's state.
    struct Look
    {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;

    Look m_painted;
    bool m_hasPainted = false;
    int m_held = 0;
};

} // namespace quillet::ui
