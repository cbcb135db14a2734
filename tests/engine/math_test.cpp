#include "engine/math.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineMath, CrossProductFollowsRightHandedAxes) {
  const eng::Vec3 x{1, 0, 0}, y{0, 1, 0};
  EXPECT_EQ(x.Cross(y), (eng::Vec3{0, 0, 1}));
  EXPECT_EQ(y.Cross(x), (eng::Vec3{0, 0, -1}));
}

TEST(EngineMath, Mat3ProductAndTransposeAreConsistent) {
  const eng::Mat3 a{{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  const eng::Vec3 v{1, 0, 0};
  EXPECT_EQ(a * v, (eng::Vec3{1, 4, 7}));
  EXPECT_EQ((a * eng::Mat3::Identity()).Transposed().Transposed().m[5], 6.0f);
  EXPECT_EQ(a.Transposed()(0, 1), 4.0f);
}

}  // namespace
