#include "game/routefinder/router_world.h"

namespace {

RouterWorld gNoWorld;
RouterWorld* gWorld = &gNoWorld;

}  // namespace

void SetRouterWorld(RouterWorld* world) { gWorld = world != nullptr ? world : &gNoWorld; }

RouterWorld& GetRouterWorld() { return *gWorld; }
