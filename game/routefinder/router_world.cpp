/*
 * Keeps a never-null pointer to the current world.
 */
#include "game/routefinder/router_world.h"

namespace {

RouterWorld gNoWorld;
RouterWorld* gRouterWorld = &gNoWorld;

}  // namespace

// The caller keeps ownership; `world` must outlive its installation.
void SetRouterWorld(RouterWorld* world) { gRouterWorld = world != nullptr ? world : &gNoWorld; }

RouterWorld& GetRouterWorld() { return *gRouterWorld; }
