// Program entry. The application shell grows here; for now it only names itself.
#include <cstdio>

#include "baselib/version.h"

int main() {
  std::printf("%s (%s)\n", bl::kWindowTitle, bl::kProgramName);
  return 0;
}
