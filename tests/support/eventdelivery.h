#pragma once

// The widgets whose input events (keys, mouse, focus) are being delivered
// at this moment, outermost first. The test application's notify() keeps
// the list, so a prompt can tell whether it was shown from inside a
// widget's own event handler, and whether that widget was deleted while the
// prompt ran its event loop.

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <vector>

struct WidgetInDelivery
{
    QPointer<QObject> widget;
    const void *address; // kept to name the widget after it is gone
};

inline std::vector<WidgetInDelivery> &WidgetsInDelivery()
{
    static std::vector<WidgetInDelivery> widgets;
    return widgets;
}

// Returns whether event is one a user gives a widget.
inline bool IsInputEvent(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        return true;
    default:
        return false;
    }
}
