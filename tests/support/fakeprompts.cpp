#include "fakeprompts.h"

namespace {

template<class T>
T take(std::deque<T> &queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

bool isReport(const QString &kind)
{
    return kind == QLatin1String("platformError") || kind == QLatin1String("error")
        || kind == QLatin1String("message") || kind == QLatin1String("mapError")
        || kind == QLatin1String("mapMessage");
}

} // namespace

FakePrompts::FakePrompts()
{
    UserPrompts::setInstance(this);
    m_previousReporter = GXT2Rus::SetReporter(this);
}

FakePrompts::~FakePrompts()
{
    GXT2Rus::SetReporter(m_previousReporter);
    UserPrompts::setInstance(nullptr);
}

void FakePrompts::platformError(QWidget *, const QString &message)
{
    shown.push_back({QStringLiteral("platformError"), UserPrompts::withFinalPeriod(message)});
}

void FakePrompts::error(QWidget *, const QString &message)
{
    shown.push_back({QStringLiteral("error"), message});
}

void FakePrompts::message(QWidget *, const QString &message)
{
    shown.push_back({QStringLiteral("message"), message});
}

bool FakePrompts::askYesNo(QWidget *, const QString &question)
{
    shown.push_back({QStringLiteral("ask"), question});
    return take(yesNo, false);
}

QString FakePrompts::openFileName(QWidget *)
{
    shown.push_back({QStringLiteral("open"), QString()});
    return take(openNames, QString());
}

QString FakePrompts::saveFileName(QWidget *)
{
    shown.push_back({QStringLiteral("save"), QString()});
    return take(saveNames, QString());
}

void FakePrompts::openUrl(const QString &url)
{
    shown.push_back({QStringLiteral("url"), url});
}

void FakePrompts::showError(const std::string &message)
{
    shown.push_back({QStringLiteral("mapError"), QString::fromStdString(message)});
}

void FakePrompts::showMessage(const std::string &message)
{
    shown.push_back({QStringLiteral("mapMessage"), QString::fromStdString(message)});
}

QStringList FakePrompts::texts(const QString &kind) const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

int FakePrompts::count(const QString &kind) const
{
    return static_cast<int>(texts(kind).size());
}

QStringList FakePrompts::reports() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (isReport(s.kind))
            out << s.text;
    return out;
}

QStringList FakePrompts::log() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.kind + QStringLiteral(": ") + s.text;
    return out;
}
