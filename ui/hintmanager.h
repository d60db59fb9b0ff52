#pragma once

// The program's hints: a light-yellow window with bold red text, at most 240
// pixels wide, shown half a second after the pointer comes onto a control
// with a hint and hidden after five seconds. Before a hint is shown, the
// application's show-hint hook may change its text and place.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>

namespace quillet::ui {

// What the show-hint hook receives besides the text: the control that asks
// for the hint and the hint's screen position (its top-left corner).
struct HintInfo
{
    QWidget *control = nullptr;
    QPoint position;
};

class HintManager : public QObject
{
    Q_OBJECT
public:
    using ShowHintHook = std::function<void(QString &text, bool &canShow, HintInfo &info)>;

    static constexpr int kShowDelayMs = 500;
    static constexpr int kMaxWidth = 240;
    static constexpr int kHideDelayMs = 5000;

    // Watches the whole application for pointers resting on controls.
    explicit HintManager(QObject *parent = nullptr);
    ~HintManager() override;

    // Makes hook the application's one show-hint hook (empty: none).
    void setShowHintHook(ShowHintHook hook);

    // Lets control ask for hints although it has no hint text of its own.
    void setShowsHints(QWidget *control, bool on);

    // Hides the hint on screen; a fresh one follows after the usual delay.
    void cancelHint();

    // Asks the hook and shows the hint of control for the pointer at local
    // point, as the end of the delay does. Returns whether a hint is shown.
    bool showHintFor(QWidget *control, const QPoint &local);

    // The hint window, for looking at what is shown.
    const QLabel *hintWindow() const { return &m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *hintControl(QWidget *widget) const;
    void pointerAt(QWidget *widget, const QPoint &global);
    void hideHint();
    bool pointerOnHint() const;

    ShowHintHook m_hook;
    QSet<QWidget *> m_showsHints;
    QPointer<QWidget> m_control; // the control under the pointer
    QPoint m_global;             // the pointer's last screen position
    QTimer m_showTimer;
    QTimer m_hideTimer;
    QLabel m_window;
};

} // namespace quillet::ui
