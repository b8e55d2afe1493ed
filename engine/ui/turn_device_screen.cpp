/*
 * Covers the game with a card while the screen is upright. onInput compares the screen shape with
 * showing_ on each call, so show and hide run only when the two disagree; show saves the time
 * scale and audio pause that hide puts back. card builds the objects on first use and hands out
 * the same root afterwards.
 */
#include "engine/ui/turn_device_screen.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Expects an object without a UIRect, as it adds one. With equal anchors, size is the full size in
// canvas units; with anchors 0 and 1 the object follows its parent and size is added to that. The
// centred pivot makes position refer to the middle.
UIRect& placeRect(GameObject& obj, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    UIRect* r = obj.AddComponent<UIRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = Vec2(0.5f);
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return *r;
}

GameObject& child(World& world, GameObject& parent, const char* name) {
    GameObject& obj = world.createObject(name);
    obj.transform().SetParent(&parent.transform(), false);
    return obj;
}

} // namespace

GameObject& TurnDeviceScreen::card(World& world) {
    // The reference reads as null once the card is destroyed, so the next call builds a new one.
    if (GameObject* existing = card_.get()) return *existing;
    GameObject& root = world.createObject(kObjectName);
    world.dontDestroyOnLoad(root);
    // Authored for an upright phone: the canvas scales with the screen's width.
    Canvas* canvas = root.AddComponent<Canvas>();
    canvas->referenceResolution = Vec2(720, 1280);
    // With 0 only the width counts: 1080 pixels give a scale of 1.5, and the 640 unit wide labels
    // keep 40 units free on each side whatever the height.
    canvas->matchWidthOrHeight = 0;
    canvas->sortOrder = kSortOrder;

    GameObject& shade = child(world, root, "Shade");
    placeRect(shade, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
    // The Image keeps its default raycastTarget of true, which lets the shade take the taps meant
    // for the canvases beneath it.
    shade.AddComponent<Image>()->color = Color{0.03f, 0.06f, 0.14f, 1};

    // A phone outline lying on its side, the way the player should hold it.
    GameObject& phone = child(world, root, "Phone");
    placeRect(phone, Vec2(0.5f), Vec2(0.5f), Vec2(0, 150), Vec2(300, 160));
    Image* body = phone.AddComponent<Image>();
    body->color = Color{0.95f, 0.75f, 0.1f, 1};
    body->sprite = "rounded";
    GameObject& glass = child(world, phone, "Screen");
    // Stretched over the phone but smaller by 36 x 28, so 264 x 132 units, leaving a rim of 18 at
    // the sides and 14 above and below.
    placeRect(glass, Vec2(0), Vec2(1), Vec2(0), Vec2(-36, -28));
    Image* screen = glass.AddComponent<Image>();
    screen->color = Color{0.08f, 0.12f, 0.24f, 1};
    screen->sprite = "rounded";

    GameObject& message = child(world, root, "Message");
    placeRect(message, Vec2(0.5f), Vec2(0.5f), Vec2(0, -60), Vec2(640, 120));
    Text* text = message.AddComponent<Text>();
    text->text = kMessage;
    text->fontSize = 48;
    text->color = Color{1, 1, 1, 1};
    text->alignment = TextAnchor::MiddleCenter;
    text->font = "Bold";

    GameObject& hint = child(world, root, "Hint");
    placeRect(hint, Vec2(0.5f), Vec2(0.5f), Vec2(0, -170), Vec2(640, 80));
    Text* small = hint.AddComponent<Text>();
    small->text = "The game goes on in landscape";
    small->fontSize = 30;
    small->color = Color{0.8f, 0.9f, 1, 1};
    small->alignment = TextAnchor::MiddleCenter;

    card_ = Ref<GameObject>(root);
    return root;
}

void TurnDeviceScreen::show(World& world) {
    showing_ = true;
    // Both values must be saved before they are overwritten below. A second show without a hide
    // between would save the stopped state, and hide would then leave the game stopped; the
    // showing_ test in onInput prevents that.
    savedTimeScale_ = world.time().timeScale;
    savedAudioPause_ = AudioListener::pause;
    world.time().timeScale = 0;
    AudioListener::pause = true;
    card(world).SetActive(true);
}

void TurnDeviceScreen::hide(World& world) {
    showing_ = false;
    world.time().timeScale = savedTimeScale_;
    AudioListener::pause = savedAudioPause_;
    // Reads card_ instead of calling card(), so a destroyed card is not rebuilt just to be hidden.
    if (GameObject* c = card_.get()) c->SetActive(false);
}

void TurnDeviceScreen::onInput(World& world) {
    const Input* in = world.service<Input>();
    if (!in) return;
    // Equal width and height do not count as portrait, so a square window takes the card away.
    const bool upright = portrait(in->width(), in->height());
    if (upright && !showing_) show(world);
    else if (!upright && showing_) hide(world);
    else if (showing_ && world.time().timeScale != 0) {
        // A screen that started behind the card set its own time scale: keep it for later.
        savedTimeScale_ = world.time().timeScale;
        // Example: 0.5 was saved and a screen sets 1 behind the card. The saved value becomes 1,
        // time stops again here, and hide later restores 1.
        world.time().timeScale = 0;
    }
}

} // namespace engine
