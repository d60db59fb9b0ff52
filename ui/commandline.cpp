/*
 * Decides from the first argument whether a text is to be printed or the window is to start; the
 * text is built here and returned, and printing it is left to the caller.
 */
#include "ui/commandline.h"

#include "files/settingsfolders.h"
#include "generated/version.h"

namespace quillet::ui {

namespace {

std::string versionLine()
{
    return std::string("Quillet (Rus) ") + kProgramVersion + "\n";
}

std::string helpText()
{
    // The folder has to end in its separator, as the file name is joined straight to it.
    const std::string fontMap = files::FontMapFolder(files::ProgramSettingsLayout()) + "FONTS.dtf";
    return "Usage: quillet [FILE.fxt]\n"
           "       quillet --help | --version\n"
           "\n"
           "Edits FXT files, the tables of game texts, in Cyrillic through the font\n"
           "map \"FONTS.dtf\". FILE.fxt, when given, opens once the window is first\n"
           "activated; further arguments are ignored. A file called \"--help\" or\n"
           "\"--version\" opens as ./--help or ./--version.\n"
           "\n"
           "  --help     show this text and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Font map read at start: " + fontMap + "\n";
}

} // namespace

std::optional<std::string> CommandLineReply(const std::vector<std::string> &arguments)
{
    // Guards the reads of arguments[1] below; an empty list also means that the window starts.
    if (arguments.size() < 2)
        return std::nullopt;
    if (arguments[1] == "--help")
        return helpText();
    if (arguments[1] == "--version")
        return versionLine();
    return std::nullopt;
}

} // namespace quillet::ui
