// The kill test of the recovery journal: an edit session through the real
// window (journalsession.cpp) is killed with SIGKILL at a random moment,
// before, during and between the journal's writes, and the editor started
// again recovers it through its start-up question. Every time, the
// recovered document equals the rows after one of the changes the session
// made, at least the last one the journal had reported on disk (never rows
// that were no state of the session), and the file on disk is untouched.
// Four shards of 50 kills each (10 under the sanitizers), so that ctest runs
// them side by side.

#include "tests/reliability/rowshash.h"
#include "tests/support/mainwindowfixture.h"

#include "files/lockedfile.h"
#include "recovery/sessionrecovery.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace quillet::recovery;
namespace files = quillet::files;

namespace {

constexpr int kShards = 4;
constexpr int kKillsPerShard = QUILLET_KILLS_PER_SHARD;

// What a session reported before it died.
struct SessionReport
{
    bool ready = false;
    std::map<uint64_t, uint64_t> hashes; // seq -> the rows' hash after it
    uint64_t flushed = 0;                // the last change reported on disk
    uint64_t made = 0;                   // the last change reported made
    std::string pending;                 // the start of a line not yet whole

    void take(const char *bytes, size_t size)
    {
        pending.append(bytes, size);
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            std::istringstream line(pending.substr(0, end));
            char kind = 0;
            uint64_t seq = 0, hash = 0;
            line >> kind;
            if (kind == 'R')
                ready = true;
            else if (kind == 'C' && line >> seq >> hash)
                hashes[seq] = hash, made = std::max(made, seq);
            else if (kind == 'F' && line >> seq)
                flushed = std::max(flushed, seq);
        }
    }
};

class ReliabilityJournalKill : public MainWindowFixture, public ::testing::WithParamInterface<int>
{
protected:
    std::string journalFolder() const { return stateFolder.path().string() + "/quillet/journal"; }

    // Starts a session on file; returns its pid and sets out to the read
    // end of its reports.
    pid_t startSession(const std::string &file, unsigned seed, int &out)
    {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        const std::string program = QUILLET_JOURNAL_SESSION;
        const std::string folder = programFolder.path().string();
        const std::string seedText = std::to_string(seed);
        char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(folder.c_str()),
                        const_cast<char *>(file.c_str()), const_cast<char *>(seedText.c_str()), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        out = pipe[0];
        return pid;
    }

    // Reads reports from fd into report until until() holds, the reports
    // end, or timeout passes.
    static void readReports(int fd, SessionReport &report, std::chrono::milliseconds timeout,
                            const std::function<bool()> &until)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        char buffer[4096];
        while (!until()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return;
            pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            report.take(buffer, static_cast<size_t>(n));
        }
    }
};

TEST_P(ReliabilityJournalKill, AKilledSessionIsRecoveredAsItWasAtALastFlushOrLater)
{
    QByteArray bytes;
    for (int i = 0; i < 60; ++i)
        bytes += "KEY" + QByteArray::number(i) + " text of entry " + QByteArray::number(i) + " with a ~n~ token\r\n";
    writeFile("session.fxt", bytes);
    const std::string file = stdPath("session.fxt");
    std::mt19937 random(1000 + static_cast<unsigned>(GetParam()));
    int recovered = 0;
    uint64_t most = 0;
    for (int kill = 0; kill < kKillsPerShard; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill) + " of shard " + std::to_string(GetParam()));
        const unsigned seed = static_cast<unsigned>(random());
        int fd = -1;
        const pid_t pid = startSession(file, seed, fd);
        ASSERT_GT(pid, 0);
        SessionReport report;
        // One kill in ten lands while the window starts; the others while
        // it edits, up to a fifth of a second in.
        const bool duringStart = random() % 10 == 0;
        if (!duringStart)
            readReports(fd, report, std::chrono::seconds(20), [&] { return report.ready; });
        const auto delay = std::chrono::milliseconds(random() % (duringStart ? 60 : 200));
        readReports(fd, report, delay, [] { return false; });
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        readReports(fd, report, std::chrono::seconds(5), [] { return false; }); // to the end of the pipe
        ::close(fd);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the session ended by itself: " << status;
        ASSERT_TRUE(duringStart || report.ready) << "the session never started";
        EXPECT_EQ(readFile("session.fxt"), bytes) << "the file on disk is the user's to save";

        // The editor starts again and is answered Yes.
        const std::vector<LeftJournal> left = FindLeftJournals(journalFolder());
        ASSERT_LE(left.size(), 1u);
        const uint64_t changes = left.empty() ? 0 : left.front().changes;
        EXPECT_GE(changes, report.flushed) << "a change reported on disk was lost";
        EXPECT_LE(changes, report.made);
        const int asked = prompts.count("ask");
        if (!left.empty())
            prompts.yesNo.push_back(true);
        start();
        if (!left.empty()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count("ask") > asked; }, 5000));
            QApplication::processEvents();
            ASSERT_EQ(report.hashes.count(changes), 1u) << "no state of the session has " << changes << " changes";
            EXPECT_EQ(RowsHash(rows()), report.hashes[changes]) << "recovered rows that were no state of the session";
            EXPECT_EQ(doc().CurrentFileName(), file);
            EXPECT_EQ(doc().Modified(), 1);
            ++recovered;
            most = std::max(most, changes);
        } else {
            QTest::qWait(5);
            EXPECT_EQ(prompts.count("ask"), asked);
            EXPECT_TRUE(rows().isEmpty());
        }
        EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
        doc().setModified(0);
        window.reset();
        std::filesystem::remove_all(journalFolder());
        if (::testing::Test::HasFatalFailure())
            return;
    }
    std::printf("shard %d: %d kills, %d recovered (up to %llu changes), %d with nothing on disk\n", GetParam(),
                kKillsPerShard, recovered, static_cast<unsigned long long>(most), kKillsPerShard - recovered);
    // Most kills come after some change reached the journal.
    EXPECT_GE(recovered, kKillsPerShard / 2);
}

INSTANTIATE_TEST_SUITE_P(Shard, ReliabilityJournalKill, ::testing::Range(0, kShards));

} // namespace
