#include "level/PlayerControls.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "level/GameManager.h"
#include "level/mission_steps.h"

namespace {

void setActive(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (engine::GameObject* o = obj.get()) o->SetActive(on);
}

template <class T>
void setObjectActive(const engine::Ref<T>& component, bool on) {
    if (T* c = component.get()) c->gameObject().SetActive(on);
}

/// The legacy animation of the first active object with `tag`, or null.
engine::Animation* animationWithTag(engine::World& world, std::string_view tag) {
    engine::GameObject* obj = world.findWithTag(tag);
    return obj ? obj->GetComponent<engine::Animation>() : nullptr;
}

/// The vehicle's component of type T: the first enabled one in the scene, else the one on the
/// object tagged "Player" (a controller that is disabled in the scene, as the flight controller
/// is at load, is not seen by the find by type).
template <class T>
T* vehicleComponent(engine::World& world) {
    if (T* t = world.findObjectOfType<T>()) return t;
    engine::GameObject* player = world.findWithTag("Player");
    return player ? player->GetComponent<T>() : nullptr;
}

} // namespace

void PlayerControls::Start() {
    engine::World& w = world();
    thisCar = vehicleComponent<NewCarController>(w);
    thisFlight = vehicleComponent<FlightController>(w);
    if (!thisCar) report("no NewCarController in the scene");
    if (!thisFlight) report("no FlightController in the scene");

    if (engine::Animation* a = animationWithTag(w, "LeftWings")) leftWing = a;
    else report("no active object tagged \"LeftWings\" with an Animation");
    if (engine::Animation* a = animationWithTag(w, "RightWings")) rightWing = a;
    else report("no active object tagged \"RightWings\" with an Animation");

    setObjectActive(flightThrottle, false);
    if (NewCarController* car = thisCar.get()) car->setEnabled(true);
    if (FlightController* flight = thisFlight.get()) flight->setEnabled(false);
    setActive(JoyStick, false);
}

void PlayerControls::FlyButton() {
    // Freeze rotations. The flight controller may never have started (it starts disabled), so
    // its _rigidBody can still be empty: take the vehicle's body then.
    if (engine::Rigidbody* body = flightBody()) body->setConstraints(engine::RigidbodyConstraints::FreezeRotation);

    // The flight controller takes over from the car controller.
    if (NewCarController* car = thisCar.get()) car->setEnabled(false);
    if (FlightController* flight = thisFlight.get()) flight->setEnabled(true);

    // The bus hangs still until FlyRigidBody lets it go.
    if (engine::Rigidbody* body = carBody()) body->setKinematic(true);

    // Take-off throttle.
    if (FlightController* flight = thisFlight.get())
        if (engine::Slider* slider = flight->throttle.get()) slider->setValue(1);

    // Flight controls in, car controls out.
    setActive(JoyStick, true);
    setActive(flyButton, false);
    setActive(CarButton, true);
    setObjectActive(flightThrottle, true);
    setActive(CarPanelButtons, false);

    // Wings out.
    setObjectActive(leftWing, true);
    setObjectActive(rightWing, true);
    if (engine::Animation* a = leftWing.get()) a->Play("LeftWingAnim");
    if (engine::Animation* a = rightWing.get()) a->Play("RightWingAnim");

    // After the hang time the body is let go, to fly.
    Invoke("FlyRigidBody", kHangTime);

    // The level-1 take-off instruction has done its job.
    if (GameManager* gm = GameManager::Instance.get()) setActive(gm->flyIns, false);
}

void PlayerControls::FlyRigidBody() {
    // A won level holds the vehicle until the scene is left, also when the player takes off
    // again from the hospital or the finish (CAR, then FLY).
    if (mission::levelWon()) return;
    if (engine::Rigidbody* body = carBody()) body->setKinematic(false);
}

void PlayerControls::CarCuttonFn() {
    if (NewCarController* car = thisCar.get()) car->setEnabled(true);
    if (FlightController* flight = thisFlight.get()) flight->setEnabled(false);

    setObjectActive(leftWing, false);
    setObjectActive(rightWing, false);
    setObjectActive(flightThrottle, false);

    if (engine::Rigidbody* body = flightBody()) body->setConstraints(engine::RigidbodyConstraints::None);

    setActive(CarPanelButtons, true);
    setActive(JoyStick, false);
    setActive(flyButton, true);
    setActive(CarButton, false);

    if (FlightController* flight = FlightController::InstanceFlight.get()) flight->AmbientSpeed = 0;

    if (GameManager* gm = GameManager::Instance.get()) setActive(gm->busIns, false);
}

engine::Rigidbody* PlayerControls::carBody() const {
    NewCarController* car = thisCar.get();
    return car ? car->gameObject().GetComponent<engine::Rigidbody>() : nullptr;
}

engine::Rigidbody* PlayerControls::flightBody() {
    FlightController* flight = thisFlight.get();
    if (!flight) return nullptr;
    if (!flight->_rigidBody) flight->_rigidBody = flight->gameObject().GetComponent<engine::Rigidbody>();
    return flight->_rigidBody.get();
}

void PlayerControls::report(const std::string& what) {
    engine::Debug::LogError("PlayerControls on '" + gameObject().path() + "': " + what);
}

void PlayerControls::reflect(engine::TypeBuilder<PlayerControls>& t) {
    t.field("thisCar", &PlayerControls::thisCar);
    t.field("thisFlight", &PlayerControls::thisFlight);
    t.field("flightThrottle", &PlayerControls::flightThrottle).required();
    t.field("flyButton", &PlayerControls::flyButton).required();
    t.field("CarButton", &PlayerControls::CarButton).required();
    t.field("CarPanelButtons", &PlayerControls::CarPanelButtons).required();
    t.field("JoyStick", &PlayerControls::JoyStick).required();
    t.field("leftWing", &PlayerControls::leftWing);
    t.field("rightWing", &PlayerControls::rightWing);
    t.method("FlyButton", &PlayerControls::FlyButton);
    t.method("CarCuttonFn", &PlayerControls::CarCuttonFn);
    t.method("FlyRigidBody", &PlayerControls::FlyRigidBody);
}
