/*
 * Checks a TMX document in one pass over its XML tokens and gathers the findings as text instead
 * of stopping at the first. A stack of open elements gives the parent of a start tag, and that
 * parent selects the rules for the tag. Counters for the current <tu> and <tuv> are filled by
 * their children and judged when the end tag pops the stack. A syntax error ends the walk and
 * becomes the last finding, so the earlier ones are kept.
 */
#include "tests/memory/tmxstructure.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QXmlStreamReader>

std::vector<std::string> TmxStructureProblems(const std::string &tmx)
{
    std::vector<std::string> problems;
    // Given raw bytes, the reader decodes them itself, by the XML declaration or as UTF-8 when
    // there is none.
    QXmlStreamReader r(QByteArray::fromStdString(tmx));
    auto problem = [&](const QString &what) {
        problems.push_back("line " + std::to_string(r.lineNumber()) + ": " + what.toStdString());
    };
    const QSet<QString> inlineElements = {"bpt", "ept", "it", "ph", "hi", "ut", "sub"};
    const QSet<QString> segTypes = {"block", "paragraph", "sentence", "phrase"};
    const QStringList headerRequired = {"creationtool", "creationtoolversion", "segtype", "o-tmf",
                                        "adminlang",    "srclang",             "datatype"};
    QStringList path; // the open elements
    int headers = 0, bodies = 0, tuvsInTu = 0, segsInTuv = 0;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            const QString name = r.name().toString();
            const QString parent = path.isEmpty() ? QString() : path.back();
            const QXmlStreamAttributes a = r.attributes();
            if (path.isEmpty()) {
                if (name != "tmx")
                    problem("the document element is <" + name + ">");
                else if (a.value("version") != u"1.4")
                    problem("<tmx> without version=\"1.4\"");
            } else if (parent == "tmx") {
                if (name == "header") {
                    // headers++ yields the old count, so the first header passes and a second one
                    // is reported.
                    if (bodies || headers++)
                        problem("<header> out of place");
                    for (const QString &required : headerRequired)
                        if (!a.hasAttribute(required))
                            problem("<header> without " + required);
                    if (!segTypes.contains(a.value("segtype").toString()))
                        problem("<header> with segtype \"" + a.value("segtype").toString() + "\"");
                } else if (name == "body") {
                    if (!headers || bodies++)
                        problem("<body> out of place");
                } else {
                    problem("<" + name + "> inside <tmx>");
                }
            } else if (parent == "body") {
                if (name != "tu")
                    problem("<" + name + "> inside <body>");
                tuvsInTu = 0;
            } else if (parent == "tu") {
                if (name == "tuv") {
                    ++tuvsInTu;
                    segsInTuv = 0;
                    // The xml prefix stands for this namespace, so the attribute is looked up by
                    // namespace and local name. An empty value counts as missing.
                    if (a.value("http://www.w3.org/XML/1998/namespace", "lang").isEmpty())
                        problem("<tuv> without xml:lang");
                } else if ((name != "note" && name != "prop") || tuvsInTu) {
                    // A <note> or <prop> ends up here too once a <tuv> was seen, because they have
                    // to come before it.
                    problem("<" + name + "> inside <tu>");
                }
            } else if (parent == "tuv") {
                if (name == "seg")
                    ++segsInTuv;
                else if ((name != "note" && name != "prop") || segsInTuv)
                    problem("<" + name + "> inside <tuv>");
            } else if (parent == "seg" || inlineElements.contains(parent)) {
                if (!inlineElements.contains(name))
                    problem("<" + name + "> inside <" + parent + ">");
            } else if (parent != "header" && parent != "note" && parent != "prop") {
                problem("<" + name + "> inside <" + parent + ">");
            }
            // Pushed only after the checks, which need the enclosing element on top. An empty
            // element such as <ph/> gives a start and an end token, so it is popped again as well.
            path.push_back(name);
        } else if (t == QXmlStreamReader::EndElement) {
            // The reader reports an end tag only for an element it has open, so the stack cannot
            // be empty here.
            const QString name = path.takeLast();
            if (name == "tu" && tuvsInTu < 1)
                problem("<tu> without <tuv>");
            if (name == "tuv" && segsInTuv != 1)
                problem("<tuv> without exactly one <seg>");
        } else if (t == QXmlStreamReader::Characters && !r.isWhitespace() && !path.isEmpty()) {
            const QString &parent = path.back();
            if (parent != "seg" && !inlineElements.contains(parent) && parent != "note" && parent != "prop")
                problem("text inside <" + parent + ">");
        }
    }
    // After a syntax error the loop stopped early, and a missing header or body would only be a
    // consequence of that.
    if (r.hasError())
        problem("not well-formed: " + r.errorString());
    else if (!headers || !bodies)
        problem("no <header> or no <body>");
    return problems;
}
