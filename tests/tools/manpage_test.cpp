// The manual page fxtconv(1) keeps up with "fxtconv --help": every command
// and every option the help names is in the page.

#include "tools/fxtconv/commandline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using namespace quillet::fxtconv;

namespace {

// The page's troff source with the escapes that matter here undone: "\-" is
// "-", and font changes (\fB, \fI, \fR) go.
std::string manPageText()
{
    std::ifstream in(FXTCONV_MAN_PAGE);
    std::stringstream source;
    source << in.rdbuf();
    std::string text = std::regex_replace(source.str(), std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

} // namespace

TEST(ToolsManPage, NamesEveryCommandAndOptionOfTheHelp)
{
    const std::string page = manPageText();
    ASSERT_NE(page.find(".TH FXTCONV 1"), std::string::npos) << "no manual page at " << FXTCONV_MAN_PAGE;
    const std::string help = quillet::fxtconv::HelpText();

    // Commands: the lower-case words after "fxtconv" on the usage lines.
    std::set<std::string> commands;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, std::regex(R"(^  fxtconv ((?:[a-z]+ ?)+))"))) {
            std::string command = m[1];
            while (!command.empty() && command.back() == ' ')
                command.pop_back();
            commands.insert(command);
        }
    }
    EXPECT_GE(commands.size(), 3u);
    for (const std::string &command : commands) {
        EXPECT_NE(page.find(".B fxtconv " + command), std::string::npos) << "synopsis lacks " << command;
        EXPECT_NE(page.find(".B " + command + "\n"), std::string::npos) << "no section on " << command;
    }

    // Options: every "--name" and "-x" the help mentions.
    std::set<std::string> options;
    const std::regex option(R"((?:^|[\s\[(,])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[1]);
    EXPECT_GE(options.size(), 5u);
    for (const std::string &name : options)
        EXPECT_NE(page.find(name), std::string::npos) << "the page does not name " << name;
}
