#pragma once

// Reports compared whole on every system: on Windows a folder that a test
// names with "/" and the file name that the program adds with "\" meet in
// one path, so both sides are given the system's separators first.

#include <QDir>
#include <QStringList>

// Returns texts with every "/" as the system's separator.
inline QStringList WithNativeSeparators(QStringList texts)
{
    for (QString &text : texts)
        text = QDir::toNativeSeparators(text);
    return texts;
}
