// The headers most files of a widgets target include, precompiled once per
// target when QUILLET_PCH is ON (cmake/QuilletPch.cmake). Other targets get
// an empty one: their headers are cheap, and loading a larger precompiled
// header costs them more than it saves. Qt stays out of those also because
// its headers make "slots", "signals" and "emit" macros, which plain C++
// code may use as names.
#pragma once

#ifdef QT_WIDGETS_LIB
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPainter>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#ifdef QT_TESTLIB_LIB
#include <QSignalSpy>
#include <QTest>
#endif
#endif
