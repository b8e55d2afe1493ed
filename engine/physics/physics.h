#pragma once
// The physics layer as game code sees it: bodies, colliders, wheels, ray casts and events.

#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
