#pragma once

// A pane of the main window that keeps its place: the dock area it was
// left in, its size across the window, whether it floats (and where), and
// whether it is shown, in the user's window settings under a group of its
// own, from one run to the next.

#include <QDockWidget>

#include <memory>

class QMainWindow;
class QSettings;

namespace quillet::ui {

class KeptDock : public QDockWidget
{
    Q_OBJECT
public:
    // Docks itself into window where the user left it last time (under the
    // table, defaultSize pixels high, at first), hidden; the settings are
    // kept under group ("Preview").
    KeptDock(const QString &title, const QString &group, int defaultSize, QMainWindow *window);
    ~KeptDock() override;

    // Returns whether the user left it shown last time.
    bool shownLastTime() const;
    // Returns whether a place of the user's was found (rather than the
    // first one, under the table).
    bool placeKept() const;
    // Shows or hides it as the user left it last time (called once the
    // dock has what it shows).
    void showAsLastTime();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void restorePlace();
    void storePlace();
    QString key(const char *name) const;

    QMainWindow *m_window;
    QString m_group;
    int m_defaultSize;
    std::unique_ptr<QSettings> m_settings;
    Qt::DockWidgetArea m_area = Qt::BottomDockWidgetArea;
    int m_restoredSize = 0; // applied at the first show
    bool m_restoring = false;
};

} // namespace quillet::ui
