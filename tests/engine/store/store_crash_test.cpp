// A game killed at any moment (crash, power button, task killer) loses at most the frame it was in
// and never leaves a file that fails to open or holds a mix of two frames.

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "store_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>

namespace {

using engine::Store;
using store_test::TempDir;

constexpr int kSlots = 50; // keys "k0".."k49": each step sets one and deletes another

std::string slotKey(int j) { return "k" + std::to_string(j); }

/// What "k<j>" holds after steps 1..step: step s sets k[s % kSlots] = s and deletes
/// k[(s + kSlots / 2) % kSlots]. Returns -1 when absent.
int expectedSlot(int step, int j) {
    auto lastAtOrBefore = [step](int residue) {
        if (step < 1) return -1;
        int s = step - ((step - residue) % kSlots + kSlots) % kSlots;
        return s >= 1 ? s : -1;
    };
    int set = lastAtOrBefore(j);
    int del = lastAtOrBefore((j + kSlots / 2) % kSlots);
    return set > del ? set : -1;
}

/// The child: the frame loop of a game that earns coins and commits at every frame end, telling
/// the parent each step whose commit returned.
[[noreturn]] void playUntilKilled(const std::string& folder, int reportFd) {
    engine::Debug::setStderr(false);
    auto store = Store::openFolder(folder);
    if (!store->persistent()) _exit(3);
    for (int step = store->GetInt("step") + 1;; ++step) {
        store->SetInt("coin", store->GetInt("coin") + 10);
        store->SetInt("step", step);
        store->SetInt(slotKey(step % kSlots), step);
        store->DeleteKey(slotKey((step + kSlots / 2) % kSlots));
        if (!store->commit()) _exit(4);
        if (write(reportFd, &step, sizeof step) != sizeof step) _exit(5);
    }
}

TEST(StoreCrash, KilledWriterLeavesAnIntactFileWithTheLastCommittedFrame) {
    TempDir dir;
    std::mt19937 random(20240601u);
    std::uniform_int_distribution<int> delayUs(0, 10000);
    int lastSeen = 0;
    int roundsWithProgress = 0;

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            alarm(30);
            playUntilKilled(dir.path(), fds[1]);
        }
        close(fds[1]);
        // Even rounds may kill it while it opens the file; odd rounds only once it is saving.
        int confirmed = lastSeen, step = 0;
        if (round % 2 == 1 && read(fds[0], &step, sizeof step) == sizeof step) confirmed = step;
        usleep(useconds_t(delayUs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, exit " << WEXITSTATUS(status);
        while (read(fds[0], &step, sizeof step) == sizeof step) confirmed = step;
        close(fds[0]);

        // Killed before it created the file (likely in round 0 under load): nothing to check, and
        // nothing may have been confirmed.
        if (std::filesystem::exists(dir.db())) ASSERT_EQ(store_test::integrityCheck(dir.db()), "ok");
        else ASSERT_EQ(confirmed, 0) << "a commit was confirmed, yet there is no file";
        engine::LogCapture log;
        auto store = Store::openFolder(dir.path());
        ASSERT_TRUE(store->persistent());
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;

        // Durable once commit() returned; at most the one commit in flight may have landed too.
        int stored = store->GetInt("step");
        ASSERT_GE(stored, confirmed);
        ASSERT_LE(stored, confirmed + 1);
        // Every key comes from the same frame: one transaction per commit.
        EXPECT_EQ(store->GetInt("coin"), 10 * stored);
        for (int j = 0; j < kSlots; ++j)
            EXPECT_EQ(store->GetInt(slotKey(j), -1), expectedSlot(stored, j)) << slotKey(j);

        if (stored > lastSeen) ++roundsWithProgress;
        lastSeen = stored;
    }
    EXPECT_TRUE(dir.entries("progress.db.corrupt").empty());
    // Proof that kills landed while saving, not only at start-up.
    EXPECT_GE(roundsWithProgress, 20);
}

} // namespace
