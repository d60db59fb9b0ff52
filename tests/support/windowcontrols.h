#pragma once

// Finds a window's controls by their object names, as the window's design
// names them ("asf1", "OpenRecent1", "ListBox1", ...), so that tests reach
// the controls the way a user does and not through the window's members.

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Returns the one child of window (at any depth) of type T named name.
// When there is none, or more than one, the test fails and the call throws,
// which ends the test: the caller never receives a null control.
template <class T>
T *control(const QObject *window, const char *name)
{
    const QList<T *> found = window->findChildren<T *>(QString::fromLatin1(name));
    if (found.size() == 1)
        return found.front();
    const std::string what = std::string(found.empty() ? "no " : "more than one ") + T::staticMetaObject.className()
        + " named \"" + name + "\" in the window";
    ADD_FAILURE() << what;
    throw std::runtime_error(what);
}
