/*
 * Spreads work over forked child processes and brings the results back through memory files. The
 * caller picks a count, and each child writes its bytes into a file that the parent opened before
 * the fork. The parent waits for the children it started before it reads a file, so no part is
 * read half written.
 */
#include "tools/fxtconv/processpool.h"

#include "tools/fxtconv/memoryfile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace quillet::fxtconv {

int AutomaticProcesses(size_t messages)
{
    if (messages < 20000)
        return 1;
    // A single core halves to 0, and a failed sysconf gives -1, which also halves to 0; the clamp
    // makes both 1. Eight cores give 4, sixteen give 6.
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(std::clamp<long>(cores / 2, 1, 6));
}

bool RunInProcesses(int count, const std::function<bool(int, std::string &)> &work, std::vector<std::string> &parts)
{
    std::vector<std::unique_ptr<MemoryFile>> files;
    std::vector<pid_t> children;
    bool good = true;
    // Buffered output is written out first, or each child would inherit a copy and could print it
    // again.
    std::fflush(nullptr);
    for (int i = 0; i < count && good; ++i) {
        // The file must exist before fork so that parent and child share it; what work changes in
        // ordinary memory stays in the child.
        files.push_back(std::make_unique<MemoryFile>());
        if (!files.back()->isOpen()) {
            good = false;
            break;
        }
        pid_t pid = fork();
        if (pid < 0) {
            good = false;
            break;
        }
        if (pid == 0) {
            std::string bytes;
            bool done = work(i, bytes) && files.back()->write(bytes);
            // _exit skips the exit handlers and static destructors inherited from the parent; the
            // status is how the child reports failure.
            _exit(done ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Children already started are waited for even after a failure, so none is left as a zombie.
    for (pid_t pid : children) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        good = good && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!good)
        return false;
    parts.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (!files[i]->readAll(parts[i]))
            return false;
    return true;
}

} // namespace quillet::fxtconv
