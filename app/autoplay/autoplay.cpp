/*
 * Runs the bot headless over one or more levels and reports whether it won them all, handing over
 * to the replay or as-player run when one of those is asked for. Options are checked before a
 * session exists. In the loop the bot acts through the hands, the world steps, and the watcher and
 * view look at the result. Outcomes gathered by the watcher decide the verdict, and a recording is
 * written if requested.
 */
#include "app/autoplay/autoplay.h"
#include "app/autoplay/as_player.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/autoplay/bot.h"
#include "app/autoplay/frame_clock.h"
#include "app/autoplay/player_view.h"
#include "app/autoplay/watcher.h"
#include "app/autoplay/world_reading.h"
#include "app/replay.h"
#include "engine/core/log.h"
#include "game/session.h"
#include "menus/LevelSelection.h"
#include "menus/LevelSelections.h"
#include "shared/progress_keys.h"

namespace app {

namespace {

int levelCount(const std::string& flow) {
    return flow == "alternate" ? LevelSelections::kLevelCount : LevelSelection::kLevelCount;
}

/// Info lines (the game's own chatter, many a frame) stay quiet; errors still reach stderr.
class QuietLog {
public:
    QuietLog() {
        engine::Debug::setStderr(false);
        // Only the variable's presence counts; even an empty value turns tracing on.
        const bool trace = std::getenv("SKYBUS_AUTOPLAY_TRACE") != nullptr;
        sink_ = engine::Debug::addSink([trace](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) std::cerr << "error: " << text << '\n';
            else if (trace && text != "Abc" && text != "Brake lagi") std::cerr << "log: " << text << '\n';
        });
    }
    ~QuietLog() {
        engine::Debug::removeSink(sink_);
        engine::Debug::setStderr(true);
    }

private:
    int sink_ = -1;
};

} // namespace

int runAutoplay(const Options& o) {
    // A replay wins over as-player. Both leave before QuietLog is made, so runAsPlayer's own sink
    // is the only one of the two printing errors.
    if (!o.replay.empty()) return runReplay(o);
    if (!o.asPlayer.empty()) return runAsPlayer(o);
    QuietLog quiet;
    const int count = levelCount(o.flow);
    std::vector<int> levels;
    // With all levels asked for, a given single level is ignored. With neither option the list is
    // filled here and cut to level 1 further down.
    if (o.allLevels || !o.level) {
        for (int l = 1; l <= count; ++l) levels.push_back(l);
    } else if (*o.level >= 1 && *o.level <= count) {
        levels.push_back(*o.level);
    } else {
        std::cerr << "autoplay: --level must be 1 to " << count << " in the " << o.flow << " flow\n";
        return 2;
    }
    if (!o.allLevels && !o.level) levels.resize(1);
    if (o.checkMode && o.flow == "alternate") {
        std::cerr << "autoplay: --mode check is a mode of the primary flow; the alternate flow has none\n";
        return 2;
    }
    using autoplay::Mistake;
    Mistake mistake = Mistake::None;
    // Any other text leaves the bot playing without a deliberate mistake.
    if (o.botMistake == "hazard") mistake = Mistake::Hazard;
    else if (o.botMistake == "timeout") mistake = Mistake::Timeout;

    game::SessionOptions so;
    so.flow = o.flow;
    // Without a save folder the bot plays on a fresh store in memory: it never touches the
    // player's own progress.
    if (o.dataDir.empty()) so.memoryStore = true;
    else so.dataDir = o.dataDir;
    try {
        game::Session session(so);
        engine::World& w = session.world();
        Recording rec;
        rec.flow = o.flow;
        rec.frameTime = o.frameTime;
        // The scratch store unlocks the one level asked for, as a player who got that far has it;
        // a save folder is played as it stands (a level still locked there says so).
        if (so.memoryStore && o.level && !o.allLevels) {
            const std::string_view unlocked = o.flow == "alternate" ? keys::level
                                              : o.checkMode         ? keys::unlockCheckSelect
                                                                    : keys::unlockBoxSelect;
            // Raises the unlocked level but never lowers it; a stored 1 with level 5 asked for
            // becomes 5.
            if (session.store().GetInt(unlocked, 1) < *o.level) session.store().SetInt(unlocked, *o.level);
        }
        // Taken after the unlock and before the session starts, so the recording holds the
        // progress the run really began with.
        rec.store = progressSnapshot(session.store());
        std::cout << "autoplay: " << o.flow << " flow, level" << (levels.size() > 1 ? "s " : " ") << levels.front()
                  << (levels.size() > 1 ? " to " + std::to_string(levels.back()) : std::string())
                  << (o.flow == "alternate" ? ", car " : ", bus ") << o.car << (o.checkMode ? ", check mode" : "")
                  << (o.frameJitter ? ", irregular frames (seed " + std::to_string(*o.frameJitter) + ")"
                                    : std::string())
                  << ", " << progressText(o.flow, session.store()) << '\n';
        session.start(0);
        PlayerHands hands(!o.record.empty());
        Watcher watcher(std::cout);
        autoplay::PlayerView view(std::cout);
        autoplay::FrameClock clock(o.frameTime, o.frameJitter);
        autoplay::Bot bot(levels, mistake, std::cout, o.flow == "alternate", o.car, o.checkMode);
        bot.dawdle(o.botDawdle);
        // The bot must hear of the first scene here, as the loop reports only those that follow a
        // load.
        bot.sceneChanged(w, hands);
        // Generous: the countdowns of every asked level, plus the menus and loading screens.
        const long maxFrames = static_cast<long>((levels.size() * 900.0 + 120.0) / o.frameTime);
        long frame = 0;
        for (; frame < maxFrames && !bot.finished() && !w.quitRequested(); ++frame) {
            hands.setFrame(frame);
            bot.beforeFrame(w, hands, watcher);
            // Leaving here skips both the step and the increment, so frame stays equal to the
            // number of steps taken, which is what the recording stores.
            if (bot.finished()) break;
            // Must be read before the step, which may finish the load; afterwards the bot would
            // not learn of the new scene.
            const bool loading = w.sceneLoadPending();
            w.step(clock.next(loading));
            watcher.afterFrame(w, session.store());
            view.afterFrame(w, watcher.won());
            if (loading) bot.sceneChanged(w, hands);
        }
        view.finish();
        const uint64_t hash = stateHash(w, session.store());
        // Written whatever the outcome, so a failed run can be recorded as well; a failed write
        // ends with 2 before any verdict is printed.
        if (!o.record.empty()) {
            rec.events = hands.events();
            rec.frames = frame;
            std::string error;
            if (!writeRecording(o.record, rec, error)) {
                std::cerr << "autoplay: " << error << '\n';
                return 2;
            }
        }
        int won = 0;
        double worst = 0;
        for (const Watcher::Outcome& oc : watcher.outcomes())
            if (oc.won) {
                ++won;
                // The largest share of a countdown used by any won level: 45 s out of 60 gives
                // 0.75, printed as 75%. A zero countdown is skipped to avoid dividing by it.
                if (oc.countdown > 0) worst = std::max(worst, oc.seconds / oc.countdown);
            }
        // Wins alone are not enough: a failure noted by the bot fails the run even when the count
        // matches.
        const bool allWon = won == static_cast<int>(levels.size()) && bot.failure().empty();
        std::cout << "state hash: " << hexHash(hash) << '\n';
        std::cout << "autoplay " << (allWon ? "passed" : "FAILED") << ": won " << won << " of " << levels.size()
                  << " levels, " << frame << " frames, " << autoplay::fmt1(w.time().time)
                  << " s of game time, most of a countdown used " << static_cast<int>(std::lround(worst * 100)) << "%, "
                  << progressText(o.flow, session.store()) << '\n';
        if (frame >= maxFrames && !bot.finished()) std::cout << "autoplay: ran out of frames\n";
        // 1 means the bot did not win everything; 2 is kept for bad options, an unwritten
        // recording or a load error.
        return allWon ? 0 : 1;
    } catch (const engine::LoadError& e) {
        std::cerr << "autoplay: " << e.what() << '\n';
        return 2;
    }
}

} // namespace app
