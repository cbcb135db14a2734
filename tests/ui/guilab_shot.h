// Runs guilab once in the test's display and decodes the picture it saved.
#pragma once

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace guilabtest {

// guilab (ZUN_GUILAB) with `arguments`, which name `file` as its "--shot": the run must end with
// status 0 before the deadline and the picture must decode; each failure is reported and an
// empty picture answered.
inline eng::Image GuilabShot(const std::vector<std::string>& arguments, const std::string& file) {
  std::remove(file.c_str());
  child::Process guilab(child::ToolProgram(ZUN_GUILAB).c_str(), {"ZUN_HEADLESS=", "ZUN_MAX_FRAMES="}, arguments);
  eng::Image picture;
  EXPECT_TRUE(guilab.IsStarted());
  int status = 0;
  EXPECT_TRUE(guilab.WaitForExit(child::kDeadline, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto bytes = testsupport::ReadFileBytes<std::vector<std::uint8_t>>(file);
  if (!bytes.has_value()) {
    ADD_FAILURE() << file;
    return picture;
  }
  std::string error;
  EXPECT_TRUE(picture.Decode(bytes->data(), bytes->size(), error)) << error;
  return picture;
}

}  // namespace guilabtest
