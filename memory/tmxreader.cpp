/*
 * Streams through a TMX document once, collecting either the languages it mentions or the text
 * pairs for two of them. Element starts and ends set the parser's state, and character data is
 * kept only while that state says it belongs to a wanted segment. Each closing <tu> yields at most
 * one unit. A malformed document throws TmxRefused with the path and line, and what was read up to
 * there is dropped.
 */
#include "memory/tmxreader.h"

#include "encoding/cp1251.h"
#include "files/textfile.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <optional>

namespace quillet::memory {

namespace {

// The reader resolves prefixes, so xml:lang has to be asked for by its namespace and the local
// name lang.
const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");

[[noreturn]] void refuse(const std::string &path, qint64 line, const QString &why)
{
    throw TmxRefused(path + ":" + std::to_string(line) + ": " + why.toStdString());
}

// Reads the TMX document in bytes. With pair null, collects the languages;
// otherwise the units of the pair (the two languages given).
class TmxParser
{
public:
    // Neither bytes nor path is copied: both must outlive the parser. The reader is used up by one
    // run, so a parser serves a single call of languages or units.
    TmxParser(const std::string &bytes, const std::string &path)
        : m_reader(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())))
        , m_path(path)
    {
    }

    std::vector<std::string> languages()
    {
        run(nullptr);
        return m_languages;
    }

    TmxReading units(const QString &source, const QString &target, int origin)
    {
        m_pair[0] = source;
        m_pair[1] = target;
        m_origin = origin;
        run(m_pair);
        return std::move(m_reading);
    }

private:
    void noteLanguage(const QString &language)
    {
        // Keeps the first spelling met: after "en-US", a later "EN-us" adds nothing.
        for (const std::string &known : m_languages)
            if (QString::fromStdString(known).compare(language, Qt::CaseInsensitive) == 0)
                return;
        m_languages.push_back(language.toStdString());
    }

    // Returns which of the pair language is, or -1.
    int sideOf(QStringView language) const
    {
        // Whole codes are compared, so "en" does not match "en-US". If both of the pair are the
        // same, side 0 is always the answer and no unit can be completed.
        for (int side = 0; side < 2; ++side)
            if (language.compare(m_pair[side], Qt::CaseInsensitive) == 0)
                return side;
        return -1;
    }

    void startElement(const QString *pair)
    {
        const QStringView name = m_reader.name();
        const qint64 line = m_reader.lineNumber();
        if (!m_sawRoot) {
            if (name != u"tmx")
                refuse(m_path, line, QStringLiteral("not a TMX file: the document element is <%1>, not <tmx>").arg(name));
            m_sawRoot = true;
            return;
        }
        // Inside a segment only <sub> matters. Other inline elements leave the depth alone, so
        // text within them becomes part of the segment.
        if (m_inSeg) {
            if (name == u"sub")
                ++m_subDepth;
            return;
        }
        if (name == u"header") {
            const QString source = m_reader.attributes().value(QLatin1StringView("srclang")).toString();
            // In TMX "*all*" means that any language may be the source, so it is not listed as
            // one.
            if (!pair && !source.isEmpty() && source != u"*all*")
                noteLanguage(source);
        } else if (name == u"body") {
            m_sawBody = true;
        } else if (name == u"tu") {
            // Without this, a <tu> lacking one language would be paired with the text of an
            // earlier one.
            m_segs[0].reset();
            m_segs[1].reset();
        } else if (name == u"tuv") {
            const QXmlStreamAttributes attributes = m_reader.attributes();
            QString language = attributes.value(kXmlNamespace, QLatin1StringView("lang")).toString();
            if (language.isEmpty())
                language = attributes.value(QLatin1StringView("lang")).toString(); // TMX 1.1
            if (language.isEmpty())
                refuse(m_path, line, QStringLiteral("a <tuv> without xml:lang"));
            if (!pair)
                noteLanguage(language);
            // With -1 the text of this <tuv> is skipped, which is the case for other languages and
            // whenever languages are only being listed.
            m_side = pair ? sideOf(language) : -1;
        } else if (name == u"seg") {
            m_inSeg = true;
            m_subDepth = 0;
            m_seg.clear();
        }
    }

    void endElement()
    {
        const QStringView name = m_reader.name();
        if (m_inSeg) {
            if (name == u"seg") {
                m_inSeg = false;
                // The first segment of a language wins, even an empty one; later ones in the same
                // <tu> are ignored.
                if (m_side >= 0 && !m_segs[m_side])
                    m_segs[m_side] = m_seg;
            } else if (name == u"sub") {
                --m_subDepth;
            }
            return;
        }
        // A <seg> outside any <tuv> must not be credited to the last language.
        if (name == u"tuv")
            m_side = -1;
        else if (name == u"tu")
            addUnit();
    }

    void addUnit()
    {
        if (!m_segs[0] || !m_segs[1] || m_segs[0]->isEmpty() || m_segs[1]->isEmpty())
            return;
        const std::optional<std::string> source = encoding::ToCp1251(*m_segs[0]);
        const std::optional<std::string> target = encoding::ToCp1251(*m_segs[1]);
        // Both texts must be expressible in Windows-1251. Otherwise the unit is counted and left
        // out, and reading goes on.
        if (!source || !target) {
            ++m_reading.unwritable;
            return;
        }
        m_reading.units.add(*source, *target, m_origin);
    }

    // Drives the whole parse; pair is null when listing languages. The loop also ends at an XML
    // error, so that is checked first: a broken file would otherwise be reported as one without a
    // <body>.
    void run(const QString *pair)
    {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                startElement(pair);
                break;
            case QXmlStreamReader::EndElement:
                endElement();
                break;
            case QXmlStreamReader::Characters:
                if (m_inSeg && m_subDepth == 0 && m_side >= 0)
                    m_seg += m_reader.text();
                break;
            default:
                break;
            }
        }
        if (m_reader.hasError())
            refuse(m_path, m_reader.lineNumber(), m_reader.errorString());
        if (!m_sawRoot)
            refuse(m_path, m_reader.lineNumber(), QStringLiteral("not a TMX file: it holds no element"));
        if (!m_sawBody)
            refuse(m_path, m_reader.lineNumber(), QStringLiteral("not a TMX file: it has no <body>"));
    }

    QXmlStreamReader m_reader;
    const std::string &m_path;
    std::vector<std::string> m_languages;
    QString m_pair[2];
    int m_origin = 0;
    TmxReading m_reading;
    bool m_sawRoot = false, m_sawBody = false, m_inSeg = false;
    int m_subDepth = 0;
    int m_side = -1;
    QString m_seg;
    // By side of the pair, for the current <tu>. No value means not seen yet, which differs from
    // an empty segment.
    std::optional<QString> m_segs[2];
};

} // namespace

std::vector<std::string> TmxLanguages(const std::string &path)
{
    // Held in a variable because the parser reads from it without a copy.
    const std::string bytes = files::ReadFileOrThrow(path);
    return TmxParser(bytes, path).languages();
}

// The path serves only for the messages of TmxRefused; nothing is opened here.
TmxReading ReadTmxBytes(const std::string &bytes, const std::string &path, const std::string &sourceLanguage,
                        const std::string &targetLanguage, int origin)
{
    return TmxParser(bytes, path)
        .units(QString::fromStdString(sourceLanguage), QString::fromStdString(targetLanguage), origin);
}

TmxReading ReadTmx(const std::string &path, const std::string &sourceLanguage, const std::string &targetLanguage,
                   int origin)
{
    // The temporary holding the file lives until the full expression ends, so it outlasts the
    // parser working on it.
    return ReadTmxBytes(files::ReadFileOrThrow(path), path, sourceLanguage, targetLanguage, origin);
}

} // namespace quillet::memory
