// Program name and version text.
#pragma once

namespace bl {

inline constexpr const char* kProgramName = "zun";
inline constexpr const char* kWindowTitle = "Torvek Kalen";

}  // namespace bl
