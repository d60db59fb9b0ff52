#pragma once

// The side of the document's commands that a window plays, scripted for
// tests without one: answers the questions and dialogs from queues,
// records the reports, the recent list's rewrites and the captions, and
// counts the rows emptied.

#include "document/documentcommands.h"
#include "files/platformerror.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ScriptedSide : public quillet::document::CommandPrompts,
                     public quillet::document::RecentFileList,
                     public quillet::document::DocumentView,
                     public quillet::document::DocumentObserver
{
public:
    bool askYesNo(const std::string &text) override
    {
        asked.push_back(text);
        return take(yesNo, false);
    }
    // The next of answers; when that is empty, the next of yesNo.
    Answer askYesNoCancel(const std::string &text) override
    {
        asked.push_back(text);
        if (!answers.empty())
            return take(answers, Answer::No);
        return take(yesNo, false) ? Answer::Yes : Answer::No;
    }
    std::optional<std::string> openFileName() override { return take(openNames, std::optional<std::string>()); }
    std::optional<std::string> saveFileName(const std::string &again) override
    {
        shownAgain.push_back(again);
        return take(saveNames, std::optional<std::string>());
    }
    void platformError(const std::string &message) override { errors.push_back(message); }
    void notice(const std::string &text) override { notices.push_back(text); }

    void store(const std::string &path, bool putFirst) override
    {
        if (recentFails)
            throw quillet::files::PlatformError("File access denied");
        stored.emplace_back(path, putFirst);
    }

    void rowsReplaced(bool) override
    {
        if (commands->document().table().isEmpty())
            ++cleared;
    }
    void showFileName(const std::string &fileName) override { captions.push_back(fileName); }

    template<typename T>
    static T take(std::deque<T> &queue, T none)
    {
        if (queue.empty())
            return none;
        T next = std::move(queue.front());
        queue.pop_front();
        return next;
    }

    quillet::document::DocumentCommands *commands = nullptr;
    std::deque<bool> yesNo;
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> openNames;
    std::deque<std::optional<std::string>> saveNames;
    std::vector<std::string> asked;
    std::vector<std::string> shownAgain; // what each save dialog was shown at
    std::vector<std::string> errors;
    std::vector<std::string> notices;
    std::vector<std::pair<std::string, bool>> stored;
    bool recentFails = false;
    int cleared = 0;
    std::vector<std::string> captions;
};
