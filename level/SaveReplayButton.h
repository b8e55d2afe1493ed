#pragma once
// The won panel's SAVE REPLAY. A tap asks whoever keeps the recording of the session (the window
// or the browser page; app/run_tape.h) to write it out as the frame ends, named after the run
// won; the answer, where the file went or why there is none, comes back into the note beside the
// button. Nothing here touches the game's state: the tap, the file and the note are the same to a
// replay of the run (which keeps no recording, and says so).

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"
#include "level/run_records.h"

class SaveReplayButton : public engine::Component {
public:
    engine::Ref<engine::Text> note; ///< where the replay went, or why not

    /// The button's tap.
    void Save();
    void Start() override;
    void Update() override;

    /// Asks for the recording of the run `run` of the flow; set by the app that keeps one. The
    /// app answers with answer() once it has written it (or failed to).
    static inline std::function<void(const runs::RunId& run)> request;
    /// The app's answer, shown in the note from the next frame on.
    static void answer(std::string text);
    /// What the note says where no recording is kept.
    static constexpr const char* kNotKept = "This game keeps no recording to save";

    static void reflect(engine::TypeBuilder<SaveReplayButton>& t);

private:
    static inline std::string answer_;
    static inline bool answered_ = false;
};
