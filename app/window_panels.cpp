/*
 * Draws two layers over the game with ImGui, both rebuilt from the world's current state on each
 * call and keeping no state of their own here. One reads the PlatformOverlays service and paints
 * its items straight into the draw list it is given, in list order, so later items cover earlier
 * ones. The other opens an ordinary ImGui window and walks the object tree from the roots down; it
 * can also change the world, since its checkboxes call SetActive. Both need an ImGui frame in
 * progress.
 */
#include "app/window_panels.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/json.h"
#include "engine/platform/overlays.h"

namespace app {

namespace {

ImU32 rgba(int r, int g, int b, int a = 255) { return IM_COL32(r, g, b, a); }

} // namespace

/// The platform stand-ins' overlays: banners and native boxes where they are placed, the
/// full-screen ones over everything with their close box.
void drawOverlays(engine::World& world, ImDrawList& dl, float screenH) {
    auto* overlays = world.service<engine::PlatformOverlays>();
    if (!overlays) return;
    const double now = overlays->now();
    const float css = overlays->pixelRatio(); // pixels per CSS pixel: texts and bars keep their size for the eye
    for (const engine::PlatformOverlay& o : overlays->items()) {
        if (o.held) continue;
        // Overlay rects have y pointing up from the bottom edge while ImGui's y points down from
        // the top, so the top corner uses y + h. With screenH 720, a rect at y 0 and 100 high
        // spans 620 to 720.
        ImVec2 a(o.rect.x, screenH - o.rect.y - o.rect.h), b(o.rect.x + o.rect.w, screenH - o.rect.y);
        using K = engine::OverlayKind;
        bool full = o.fullScreen();
        // The leaderboard is tested first, so it keeps its own colour even when it fills the
        // screen.
        ImU32 bg = o.kind == K::Leaderboard ? rgba(18, 28, 48, 240)
                   : full                   ? rgba(12, 12, 16, 235)
                                            : rgba(250, 250, 245, 235);
        ImU32 fg = full ? rgba(240, 240, 240) : rgba(30, 30, 30);
        dl.AddRectFilled(a, b, bg, full ? 0 : 4);
        if (!full) dl.AddRect(a, b, rgba(60, 120, 200), 4 * css, 0, 2 * css);
        // A boxed title scales with its box within limits: at css 1, a height of 50 gives 17.5 px,
        // while a height of 20 would give 7 and is raised to 10.
        float titlePx = full ? 32 * css : std::clamp(o.rect.h * 0.35f, 10.0f * css, 20.0f * css);
        float y = full ? a.y + (b.y - a.y) * 0.3f : a.y + (o.rect.h > 80 * css ? 20 : 4) * css;
        auto centred = [&](const std::string& s, float px, float yy, ImU32 col) {
            ImFont* f = ImGui::GetFont();
            ImVec2 sz = f->CalcTextSizeA(px, FLT_MAX, 0, s.c_str());
            dl.AddText(f, px, ImVec2((a.x + b.x - sz.x) * 0.5f, yy), col, s.c_str());
        };
        if (!full) {
            dl.AddRectFilled(ImVec2(a.x + 4 * css, a.y + 4 * css), ImVec2(a.x + 30 * css, a.y + 18 * css),
                             rgba(250, 200, 40), 2 * css);
            dl.AddText(ImGui::GetFont(), 11 * css, ImVec2(a.x + 8 * css, a.y + 5 * css), rgba(30, 30, 30), "AD");
        }
        centred(o.title, titlePx, y, fg);
        centred(o.detail, titlePx * 0.6f, y + titlePx * 1.3f, full ? rgba(200, 200, 200) : rgba(80, 80, 80));
        if (o.kind == K::VideoAd || o.kind == K::RewardedVideo) {
            float total = static_cast<float>(o.endsAt - o.shownAt);
            // Clamped at zero so that the bar stops at full width once now has passed endsAt.
            float left = static_cast<float>(std::max(0.0, o.endsAt - now));
            // Guards the division by total below.
            if (total > 0) {
                float w = (b.x - a.x) * 0.6f, x0 = (a.x + b.x - w) * 0.5f, yb = a.y + (b.y - a.y) * 0.7f;
                const float bar = 8 * css;
                dl.AddRectFilled(ImVec2(x0, yb), ImVec2(x0 + w, yb + bar), rgba(70, 70, 70), bar / 2);
                // Fills as time passes: shown at 10, ending at 40 and now 25, left / total is 15 /
                // 30 and half the bar is green.
                dl.AddRectFilled(ImVec2(x0, yb), ImVec2(x0 + w * (1 - left / total), yb + bar), rgba(90, 200, 90),
                                 bar / 2);
                char buf[64];
                std::snprintf(buf, sizeof buf, o.kind == K::RewardedVideo ? "Reward in %.0f s" : "Video ends in %.0f s",
                              std::ceil(left));
                centred(buf, 20 * css, yb + 16 * css, fg);
            }
        }
        if (o.kind == K::Leaderboard) {
            float ry = y + titlePx * 2.6f;
            const float rowPx = 20 * css;
            for (const auto& row : o.rows) {
                char buf[160];
                // The temporary from to_string lives until the whole call ends, so its c_str()
                // stays valid while snprintf reads it.
                std::snprintf(buf, sizeof buf, "%3d   %-24s %10s", row.rank, row.player.c_str(),
                              row.scoreText.empty() ? std::to_string(row.score).c_str() : row.scoreText.c_str());
                centred(buf, rowPx, ry, fg);
                ry += rowPx * 1.3f;
                // Tested after drawing, so the first row appears however small the box is.
                if (ry > b.y - rowPx * 1.6f) break;
            }
        }
        if (o.closable) {
            engine::OverlayRect c = engine::PlatformOverlays::closeBox(o);
            ImVec2 ca(c.x, screenH - c.y - c.h), cb(c.x + c.w, screenH - c.y);
            ImVec2 m((ca.x + cb.x) * 0.5f, (ca.y + cb.y) * 0.5f);
            float r = std::min(c.w, c.h) * 0.32f;
            dl.AddCircleFilled(m, r * 1.3f, rgba(255, 255, 255, 60), 24);
            dl.AddLine(ImVec2(m.x - r * 0.6f, m.y - r * 0.6f), ImVec2(m.x + r * 0.6f, m.y + r * 0.6f),
                       rgba(255, 255, 255), 3 * css);
            dl.AddLine(ImVec2(m.x - r * 0.6f, m.y + r * 0.6f), ImVec2(m.x + r * 0.6f, m.y - r * 0.6f),
                       rgba(255, 255, 255), 3 * css);
        }
    }
}

/// F1: the objects of the world, their active flags and their components' fields.
void drawInspector(engine::World& world) {
    ImGui::SetNextWindowSize(ImVec2(420, 520), ImGuiCond_FirstUseEver);
    // ImGui requires End() even when Begin() returns false for a collapsed window.
    if (!ImGui::Begin("Inspector (F1)")) {
        ImGui::End();
        return;
    }
    ImGui::Text("scene %d \"%s\", %zu objects, t = %.2f s", world.activeSceneIndex(), world.activeSceneName().c_str(),
                world.objectCount(), world.time().time);
    // A local struct gives the recursion a named static function to call itself by.
    struct Walk {
        static void node(engine::GameObject& go) {
            // The address as ID keeps objects with equal names, and their identically labelled
            // checkboxes, apart.
            ImGui::PushID(&go);
            bool active = go.activeSelf();
            if (ImGui::Checkbox("##active", &active)) go.SetActive(active);
            ImGui::SameLine();
            ImGuiTreeNodeFlags flags = go.transform().childCount() == 0 ? ImGuiTreeNodeFlags_Leaf : 0;
            // The same condition guards push and pop, and nothing between them changes the flag,
            // so the style stack stays balanced.
            if (!go.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(150, 150, 150, 255));
            bool open = ImGui::TreeNodeEx(go.name().c_str(), flags);
            if (!go.activeInHierarchy()) ImGui::PopStyleColor();
            if (open) {
                for (const auto& c : go.components()) {
                    // Identified by pointer, not label, so the node stays open when " (disabled)"
                    // comes or goes.
                    if (ImGui::TreeNode(c.get(), "%s%s", c->typeName().c_str(), c->enabled() ? "" : " (disabled)")) {
                        for (const engine::FieldInfo& f : c->type().fields) {
                            std::string v = engine::fieldValue(f, *c).dump();
                            // An 81-character value becomes 77 characters plus three dots, 80 in
                            // all.
                            if (v.size() > 80) v = v.substr(0, 77) + "...";
                            ImGui::TextWrapped("%s: %s", f.name.c_str(), v.c_str());
                        }
                        ImGui::TreePop();
                    }
                }
                for (engine::Transform* child : go.transform().children()) node(child->gameObject());
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
    };
    for (engine::GameObject* root : world.roots()) Walk::node(*root);
    ImGui::End();
}

} // namespace app
