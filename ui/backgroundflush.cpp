/*
 * Runs a flush on a worker thread while a nested event loop serves the caller's other events. A
 * count of running flushes decides whether actions queue; the queue is posted when it returns to
 * zero.
 */
#include "ui/backgroundflush.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <thread>
#include <utility>
#include <vector>

namespace quillet::ui {

namespace {

int g_running = 0;
std::vector<std::function<void()>> g_afterFlush;

} // namespace

int FlushInBackground(const std::function<int()> &flush)
{
    QEventLoop loop;
    int result = 0;
    ++g_running;
    std::thread worker([&] {
        result = flush();
        // Queued, so a flush that ends before exec starts still stops the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (--g_running == 0) {
        for (std::function<void()> &action : std::exchange(g_afterFlush, {}))
            QTimer::singleShot(0, qApp, std::move(action));
    }
    return result;
}

bool FlushRunning()
{
    return g_running > 0;
}

void AfterFlush(std::function<void()> action)
{
    if (FlushRunning())
        g_afterFlush.push_back(std::move(action));
    else
        QTimer::singleShot(0, qApp, std::move(action));
}

} // namespace quillet::ui
