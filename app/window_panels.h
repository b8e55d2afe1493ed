#pragma once
// What the windowed game draws over the world with ImGui besides the game's own UI: the platform
// stand-ins' overlays (ads, leaderboard) and the F1 inspector.

#include <imgui.h>

#include "engine/core/world.h"

namespace app {

/// The platform stand-ins' overlays: banners and native boxes where they are placed, the
/// full-screen ones over everything with their close box.
void drawOverlays(engine::World& world, ImDrawList& dl, float screenH);

/// F1: the objects of the world, their active flags and their components' fields.
void drawInspector(engine::World& world);

} // namespace app
