// Points every test of the program at its own temporary home (tests/app/temp_home.h) before the
// first test runs.
#include <gtest/gtest.h>

#include "tests/app/temp_home.h"

namespace {

class TempHomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(mHome.IsValid());
    mHome.Apply();
  }

 private:
  apptest::TempHome mHome;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);

}  // namespace
