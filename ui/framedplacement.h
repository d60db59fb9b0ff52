#pragma once

// Places a window by its outer geometry, frame included. A window manager
// reports the frame only after the window is mapped, so a placement made
// while the window is shown measures no frame: it is made again, once, when
// the frame becomes known.

#include <QObject>

#include <functional>

class QWidget;

namespace quillet::ui {

class FramedPlacement : public QObject
{
public:
    // place: sets the window's geometry from its frame as measured now.
    FramedPlacement(QWidget *window, std::function<void()> place);

    // Places the window now, and again when a frame it did not measure yet
    // is reported.
    void placeNow();

    // Returns the size of window's frame: its outer size less its inner one
    // (empty while the window system has reported no frame).
    static QSize frameSize(const QWidget *window);

    // Moves window so that its outer rectangle is centred on over's.
    static void centreOver(QWidget *window, const QWidget *over);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void()> m_place;
    bool m_waitingForFrame = false;
};

} // namespace quillet::ui
