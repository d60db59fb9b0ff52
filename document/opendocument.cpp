/*
 * Loads and saves the open document and tells whether its file has changed on disk since. Reading
 * and saving both handle the FXT file first, then its stamp, then the state file. The stamp noted
 * there is what changedOnDisk compares with the file's present one.
 */
#include "document/opendocument.h"

#include "document/fxtfile.h"
#include "document/statefile.h"

namespace quillet::document {

std::string FxtSaveAsPath(const std::string &chosen)
{
    // The last separator decides: "a.b/c" becomes "a.b/c.fxt", while "a/b.txt" becomes "a/b.fxt".
    size_t last = chosen.find_last_of("./\\:");
    if (last != std::string::npos && chosen[last] == '.')
        return chosen.substr(0, last) + ".fxt";
    return chosen + ".fxt";
}

std::string FileNameOfPath(const std::string &path)
{
#ifdef _WIN32
    const char *separators = "/\\:";
#else
    const char *separators = "/"; // "\" and ":" are ordinary characters here
#endif
    size_t last = path.find_last_of(separators);
    return last == std::string::npos ? path : path.substr(last + 1);
}

OpenDocument::OpenDocument()
{
    m_history.setListener([this] { m_observers.tell([](DocumentObserver &o) { o.historyChanged(); }); });
}

std::optional<NulStop> OpenDocument::load(const std::string &path)
{
    m_currentFileName = path;
    try {
        return read(path);
    } catch (...) {
        m_currentFileName.clear();
        throw;
    }
}

std::optional<NulStop> OpenDocument::read(const std::string &path)
{
    // Cleared before the read, so a failed one leaves no states of the earlier document.
    m_states.clear();
    std::optional<NulStop> stop = LoadFxtFile(path, m_table, m_limits);
    rememberFileOnDisk(path);
    LoadStateFile(path, m_states, m_limits);
    return stop;
}

void OpenDocument::save()
{
    SaveFxtFile(m_currentFileName, m_table, m_limits);
    // Stamped before the state file is written, so a failure there does not make this write look
    // like another program's change.
    rememberFileOnDisk(m_currentFileName);
    SaveStateFile(m_currentFileName, m_states, m_table, m_limits);
    changeModified(0);
    m_observers.tell([this](DocumentObserver &o) { o.documentSaved(m_currentFileName); });
}

bool OpenDocument::changedOnDisk() const
{
    if (!m_stamp || m_stampPath != m_currentFileName)
        return false;
    const std::optional<files::FileStamp> now = files::StampOfFile(m_currentFileName);
    return now && *now != *m_stamp;
}

void OpenDocument::rememberFileOnDisk(const std::string &path)
{
    m_stampPath = path;
    m_stamp = files::StampOfFile(path);
}

} // namespace quillet::document
