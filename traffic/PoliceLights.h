#pragma once
// A police light bar: red and blue light groups flashed in a twelve-phase pattern, and the
// siren (the object's audio source) enabled while the bar flashes. The police chase shows and
// hides the bar's object; while it is inactive nothing here runs and lamps and siren are off
// with it. Phase and timer persist, so flashing resumes where it stopped.
//
// Phases, each 1/`time` s counted in whole physics steps (3 steps of 0.02 s by default):
//   1 red, 2 dark, 3 red, 4 dark, 5 blue, 6 dark, 7 blue, 8..12 dark.

#include <array>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/fx/light.h"

class PoliceLights : public engine::Component {
public:
    enum class LightsMode { Active = 1, Inactive = 2 };

    std::vector<engine::Ref<engine::Light>> RedLights;
    std::vector<engine::Ref<engine::Light>> BlueLights;
    float time = 20;                              ///< phases per second: the phase timer runs down by this per second
    engine::Ref<engine::AudioSource> audiosource; ///< the siren; found or added on start
    bool active = false;                          ///< kept for the scene; nothing reads it

    void Start() override;
    void FixedUpdate() override;

    /// Toggles between flashing and dark (bound to a UI button).
    void Active();

    int phase() const { return lightNum; }
    LightsMode mode() const { return lightsMode; }

    static void reflect(engine::TypeBuilder<PoliceLights>& t);

private:
    static void setAll(const std::vector<engine::Ref<engine::Light>>& lights, bool on);
    void setSiren(bool on);

    float timer = 0;  // from 1 down to 0 per phase
    int lightNum = 0; // 1..12, 0 before the first phase
    LightsMode lightsMode = LightsMode::Inactive;
};

template <>
struct engine::EnumNames<PoliceLights::LightsMode> {
    // Stored as 1 and 2; index 0 names no mode.
    static constexpr std::array<const char*, 3> names{"", "Active", "Inactive"};
};
