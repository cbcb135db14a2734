/*
 * Starts from default options and overwrites only what the arguments specify.
 */
#include "app/entry.h"

#include <strings.h>

LaunchOptions ParseCommandLine(int argc, const char* const* argv) {
  LaunchOptions options;
  const char* first = argc > 1 ? argv[1] : "";
  if (strcasecmp(first, "-editor") == 0) {
    options.mode = LaunchMode::Editor;
    return options;
  }
  // Assigning a null pointer to std::string is undefined.
  if (argc > 2 && argv[2]) options.mapName = argv[2];
  return options;
}
