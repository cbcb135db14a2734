// The launch impulse of a thrown body (a grenade, a bottle, a stone): the physics manager's throw
// in the two forms the throwing actions use.
#pragma once

#include "engine/math.h"

// For the gravity vector (physics units) and the offset from the start to the target (game
// units): a 45° throw that reaches the offset on level ground, of speed sqrt(|offset| × g) (g the
// gravity's length in game units), times the body's mass.
eng::Vec3 GetThrowImpulse(const eng::Vec3& gravity, const eng::Vec3& offset, float mass);
// The flat throw under a ceiling: the direction of (0.8 a, 0.8 b, 0.1 (|offset| + c)) at the same
// speed (about 7° above level ground).
eng::Vec3 GetIndoorThrowImpulse(const eng::Vec3& gravity, const eng::Vec3& offset, float mass);
