// Helpers of the route finder's tests: component-wise comparisons of vectors and rotations.
#pragma once

#include <gtest/gtest.h>

#include "engine/math.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"

namespace routertest {

inline void ExpectNear(const eng::Vec3& got, const eng::Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

inline void ExpectNear(const eng::Mat3& got, const eng::Mat3& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "element " << i;
}

// An object of the prototype file added to the scene and then put at the pose (as maps and
// scripts do: the object enters the route finder first and moves afterwards); null, with a test
// failure, when either cannot be had.
inline EGenericObject* PlacePrototypeObject(EScene& scene, PrototypeManager& prototypes, const char16_t* file,
                                            const eng::Vec3& at, const eng::Mat3& rotation = eng::Mat3::Identity()) {
  Prototype* prototype = prototypes.GetPrototype(BLWString(file));
  EXPECT_NE(prototype, nullptr);
  if (prototype == nullptr) return nullptr;
  auto* object = dynamic_cast<EGenericObject*>(scene.AddObjectFromPrototype(prototype, -1));
  EXPECT_NE(object, nullptr);
  if (object != nullptr) object->SetTransform(at, rotation);
  return object;
}

}  // namespace routertest
