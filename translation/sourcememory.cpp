#include "translation/sourcememory.h"

#include "files/textfile.h"

#include <utility>
#include <vector>

namespace quillet::translation {

namespace {

const std::string kDocument = "Document=";
const std::string kSource = "Source=";

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Returns the (document, source) pairs of the file, in order; lines that
// are not such a pair are skipped.
Pairs ReadPairs(const std::string &folder, files::IoLimits *limits)
{
    Pairs pairs;
    std::vector<std::string> lines;
    if (files::ReadSettingsLines(folder + "SOURCES.ini", lines, limits) != files::ReadStatus::Ok)
        return pairs;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(kDocument, 0) == 0 && lines[i + 1].rfind(kSource, 0) == 0) {
            pairs.emplace_back(lines[i].substr(kDocument.size()), lines[i + 1].substr(kSource.size()));
            ++i;
        }
    }
    return pairs;
}

} // namespace

std::string RememberedSource(const std::string &folder, const std::string &documentPath, files::IoLimits *limits)
{
    const std::string full = files::FullPathToKeep(documentPath);
    for (const auto &[document, source] : ReadPairs(folder, limits))
        if (document == full)
            return source;
    return {};
}

void RememberSource(const std::string &folder, const std::string &givenDocument, const std::string &givenSource,
                    files::IoLimits *limits)
{
    // In full, so that the pair names these files from any folder the
    // editor is started in next.
    const std::string documentPath = files::FullPathToKeep(givenDocument);
    const std::string sourcePath = files::FullPathToKeep(givenSource);
    // A path with a line end in it cannot be a line of the file.
    auto oneLine = [](const std::string &path) { return path.find_first_of("\r\n") == std::string::npos; };
    if (!oneLine(documentPath) || !oneLine(sourcePath))
        return;
    Pairs pairs = ReadPairs(folder, limits);
    std::string bytes;
    int written = 0;
    if (!sourcePath.empty()) {
        bytes += kDocument + documentPath + "\r\n" + kSource + sourcePath + "\r\n";
        ++written;
    }
    for (const auto &[document, source] : pairs) {
        if (document == documentPath || written >= kRememberedSources)
            continue;
        bytes += kDocument + document + "\r\n" + kSource + source + "\r\n";
        ++written;
    }
    files::WriteFileSafely(folder + "SOURCES.ini", bytes, limits);
}

} // namespace quillet::translation
