/*
 * Reads a TBX glossary in two stages. A single pass over the XML stream collects each concept
 * entry with its terms by language and one note, keeping the current entry and language as state
 * between elements. Once the whole document has parsed, a second loop chooses a source and a
 * translation for each entry and converts them to Windows-1251. Trouble with the file is reported
 * by RefuseGlossary, which throws, so no partial glossary is returned.
 */
#include "translation/glossaryparts.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace quillet::translation {

namespace {

// One entry as read: its terms by language, and its note.
struct Entry
{
    // Where the reader stood when the entry's start tag was read; later refusals about the entry's
    // text name this line.
    int line = 0;
    std::vector<std::pair<QString, QString>> terms; // language, term
    QString note;
};

// Takes the bare code or one with a region, in any case: "ru", "RU", "ru-RU" and "ru_RU" pass,
// while "rue" does not, because the prefix must end in a separator.
bool isRussian(const QString &language)
{
    return language.compare(QLatin1String("ru"), Qt::CaseInsensitive) == 0
           || language.startsWith(QLatin1String("ru-"), Qt::CaseInsensitive)
           || language.startsWith(QLatin1String("ru_"), Qt::CaseInsensitive);
}

int lineOf(const QXmlStreamReader &xml)
{
    return static_cast<int>(xml.lineNumber());
}

} // namespace

Glossary ParseTbx(std::string_view bytes, const std::string &name)
{
    // fromRawData makes no copy, so bytes must stay alive and unchanged until parsing ends.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    std::vector<Entry> entries;
    Entry *entry = nullptr;
    QString language; // of the language section read now
    bool rootSeen = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView element = xml.name();
            // Only the first start element is tested as the root, and it is then passed over, so
            // it cannot open an entry itself.
            if (!rootSeen) {
                rootSeen = true;
                if (element != QLatin1String("tbx") && element != QLatin1String("martif"))
                    RefuseGlossary(name, lineOf(xml), "not a TBX file: its root is <"
                                                          + element.toString().toStdString() + ">, not <tbx>");
                continue;
            }
            if (element == QLatin1String("conceptEntry") || element == QLatin1String("termEntry")) {
                entries.push_back({lineOf(xml), {}, {}});
                // push_back may move the earlier entries, so the pointer is taken anew after each
                // one and points at the last element until the next push.
                entry = &entries.back();
            } else if (entry && (element == QLatin1String("langSec") || element == QLatin1String("langSet"))) {
                language = xml.attributes().value(QLatin1String("xml:lang")).toString();
            } else if (entry && element == QLatin1String("term")) {
                // This reads on past the closing tag, so the loop does not meet the end of a term.
                // Text inside nested markup is kept as part of the term.
                const QString term = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!xml.hasError())
                    entry->terms.emplace_back(language, term.simplified());
            } else if (entry && entry->note.isEmpty()
                       && (element == QLatin1String("note")
                           || (element == QLatin1String("descrip")
                               && xml.attributes().value(QLatin1String("type")) == QLatin1String("definition")))) {
                // The first note or definition with any text wins; an empty one leaves the way
                // open for a later one. simplified() turns line breaks and runs of spaces into
                // single spaces.
                entry->note = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            }
        } else if (xml.isEndElement()) {
            const QStringView element = xml.name();
            if (element == QLatin1String("conceptEntry") || element == QLatin1String("termEntry"))
                entry = nullptr;
            else if (element == QLatin1String("langSec") || element == QLatin1String("langSet"))
                language.clear();
        }
    }
    // The loop also stops on an XML error, so this must come before the entries are used.
    if (xml.hasError()) {
        std::string what = xml.errorString().toStdString();
        while (!what.empty() && what.back() == '.')
            what.pop_back(); // the message ends with its own full stop
        RefuseGlossary(name, lineOf(xml), "broken XML: " + what);
    }
    if (!rootSeen)
        RefuseGlossary(name, lineOf(xml), "not a TBX file: it holds no element");

    Glossary glossary;
    glossary.path = name;
    for (const Entry &e : entries) {
        // The translation is the Russian term; the source the first term of
        // another language. Without Russian, the first two languages.
        const std::pair<QString, QString> *source = nullptr, *target = nullptr;
        for (const auto &t : e.terms) {
            if (!target && isRussian(t.first))
                target = &t;
            else if (!source && !isRussian(t.first))
                source = &t;
        }
        // With en "sword", en "blade", de "Schwert", the source is "sword" and the translation
        // "Schwert": a second term of the same language is a synonym, not a translation.
        if (!target && e.terms.size() >= 2) {
            source = &e.terms[0];
            for (const auto &t : e.terms)
                if (t.first != source->first) {
                    target = &t;
                    break;
                }
        }
        // An entry lacking either side is skipped quietly; only a file where no entry is left is
        // refused below.
        if (!source || !target || source->second.isEmpty() || target->second.isEmpty())
            continue;
        GlossaryTerm term;
        term.line = e.line;
        term.source = GlossaryText(source->second.toStdString(), name, e.line);
        term.translation = GlossaryText(target->second.toStdString(), name, e.line);
        term.note = GlossaryText(e.note.toStdString(), name, e.line);
        glossary.terms.push_back(std::move(term));
    }
    if (glossary.terms.empty())
        RefuseGlossary(name, 1, "the file holds no term with its translation");
    return glossary;
}

} // namespace quillet::translation
