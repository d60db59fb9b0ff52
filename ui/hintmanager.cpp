#include "ui/hintmanager.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace quillet::ui {

HintManager::HintManager(QObject *parent)
    : QObject(parent)
    , m_window(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                            | Qt::WindowDoesNotAcceptFocus)
{
    m_window.setObjectName(QStringLiteral("HintWindow"));
    // A hint may open under the pointer (a token's hint does): it must not
    // take the pointer, or the control would lose it and the hint would go.
    m_window.setAttribute(Qt::WA_TransparentForMouseEvents);
    m_window.setAttribute(Qt::WA_ShowWithoutActivating);
    m_window.setFocusPolicy(Qt::NoFocus);
    m_window.setStyleSheet(QStringLiteral(
        "QLabel { background: #FFFFE1; color: red; font-weight: bold;"
        " border: 1px solid #808080; padding: 2px; }"));
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowDelayMs);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    connect(&m_showTimer, &QTimer::timeout, this, [this] {
        if (m_control)
            showHintFor(m_control, m_control->mapFromGlobal(m_global));
    });
    connect(&m_hideTimer, &QTimer::timeout, this, &HintManager::hideHint);
    qApp->installEventFilter(this);
}

HintManager::~HintManager()
{
    qApp->removeEventFilter(this);
}

void HintManager::setShowHintHook(ShowHintHook hook)
{
    m_hook = std::move(hook);
}

void HintManager::setShowsHints(QWidget *control, bool on)
{
    if (on)
        m_showsHints.insert(control);
    else
        m_showsHints.remove(control);
}

void HintManager::cancelHint()
{
    hideHint();
    if (m_control)
        m_showTimer.start();
}

bool HintManager::showHintFor(QWidget *control, const QPoint &local)
{
    QString text = control->toolTip();
    bool canShow = true;
    // By default the hint sits just below the pointer.
    HintInfo info{control, control->mapToGlobal(local) + QPoint(0, 20)};
    if (m_hook)
        m_hook(text, canShow, info);
    if (!canShow || text.isEmpty()) {
        hideHint();
        return false;
    }
    m_window.setText(text);
    // One line when it fits; wrapped at the widest a hint may be otherwise.
    m_window.setWordWrap(false);
    m_window.setMaximumWidth(QWIDGETSIZE_MAX);
    const int natural = m_window.sizeHint().width();
    m_window.setWordWrap(natural > kMaxWidth);
    m_window.setFixedWidth(std::min(natural, kMaxWidth));
    m_window.adjustSize();
    m_window.move(info.position);
    m_window.show();
    m_hideTimer.start();
    return true;
}

bool HintManager::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || widget == &m_window)
        return false;
    switch (event->type()) {
    case QEvent::ToolTip:
        // A menu shows its items' hints itself; every other hint is ours.
        return !qobject_cast<QMenu *>(widget);
    case QEvent::MouseMove: {
        auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton)
            pointerAt(widget, move->globalPosition().toPoint());
        break;
    }
    case QEvent::Leave:
        // Some window systems report a leave when a hint is mapped under
        // the pointer, although the hint lets the pointer through: the
        // pointer has not left while it rests on the hint.
        if (hintControl(widget) == m_control && !pointerOnHint()) {
            m_control = nullptr;
            m_showTimer.stop();
            hideHint();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        m_showTimer.stop();
        hideHint();
        break;
    default:
        break;
    }
    return false;
}

QWidget *HintManager::hintControl(QWidget *widget) const
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // A scroll area's viewport asks on behalf of the area.
        auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
        QWidget *control = area && area->viewport() == w ? area : w;
        if (m_showsHints.contains(control) || !control->toolTip().isEmpty())
            return control;
        if (control->isWindow())
            break;
        w = control;
    }
    return nullptr;
}

void HintManager::pointerAt(QWidget *widget, const QPoint &global)
{
    m_global = global;
    QWidget *control = hintControl(widget);
    if (control == m_control)
        return;
    hideHint();
    m_control = control;
    if (control)
        m_showTimer.start();
    else
        m_showTimer.stop();
}

bool HintManager::pointerOnHint() const
{
    return m_window.isVisible() && m_window.geometry().contains(QCursor::pos());
}

void HintManager::hideHint()
{
    m_hideTimer.stop();
    m_window.hide();
}

} // namespace quillet::ui
