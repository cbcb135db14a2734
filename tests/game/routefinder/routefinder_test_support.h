// Helpers of the route finder's tests: component-wise comparisons of vectors and rotations.
#pragma once

#include <gtest/gtest.h>

#include "engine/math.h"

namespace routertest {

inline void ExpectNear(const eng::Vec3& got, const eng::Vec3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

inline void ExpectNear(const eng::Mat3& got, const eng::Mat3& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "element " << i;
}

}  // namespace routertest
