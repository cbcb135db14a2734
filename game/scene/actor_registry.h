// The scene's registries of actors by identifier (EScene::mActors, mPersons, ...,
// game/scene/escene.h), for code that names a registry without reading the whole scene.
#pragma once

#include <cstdint>

#include "baselib/maptree.h"

class Actor;

// Identifier -> actor, iterated in identifier order. Erasing while an iteration is declared
// (SetIterating) only marks the node.
using ActorRegistry = BLMapTree<int32_t, Actor*>;
