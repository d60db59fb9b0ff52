#pragma once

// Answering a dialog that a call is about to open modally: the handler runs
// from the dialog's own event loop, once it is the active modal window.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs handle on the modal dialog of type T that the next call opens; a
// test failure when no such dialog comes.
template <typename T>
void OnNextModal(std::function<void(T *)> handle)
{
    QTimer::singleShot(0, [handle] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came";
            return;
        }
        handle(dialog);
    });
}
