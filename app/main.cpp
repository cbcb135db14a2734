// Program entry: reads the command line, runs the application's frame loop until it asks to
// quit, and shuts down.
#include "app/engine_app.h"
#include "app/entry.h"

int main(int argc, char** argv) {
  // The launch mode and map name are for the game layer's start-up, which builds on this one.
  [[maybe_unused]] const LaunchOptions options = ParseCommandLine(argc, argv);
  EngineApp app;
  if (app.Startup()) {
    while (app.Run()) {
    }
  }
  app.Shutdown();
  return 0;
}
