/*
 * Looks up the display name of a kind bit in a constant table and gives the default area test,
 * which goes through the virtual GetPolygon, so a kind that overrides only GetPolygon gets a
 * matching AreaContains.
 */
#include "game/scene/actor.h"

#include "game/scene/polygon.h"

namespace {

struct KindName {
  uint32_t kind;
  const char* name;
};

constexpr KindName kKindNames[] = {
    {AK_UNKNOWN, "Unknown actor type"}, {AK_OBJECT, "Object"},
    {AK_HOUSE, "House"},                {AK_VEHICLE, "Vehicle"},
    {AK_PERSON, "Person"},              {AK_LIQUID, "Liquid"},
    {AK_VIRTUAL_OBJECT, "Virtual object"}, {AK_FIRE_OBJECT, "Fire object"},
    {AK_PATH, "Path"},                  {AK_FORCE_FIELD, "Force field"},
    {AK_FORCE_VOLUME, "Force volume"},  {AK_TRIGGER, "Trigger"},
    {AK_STREET, "Street"},              {AK_OPEN_HOUSE, "Open house"},
    {AK_SPAWN, "Spawn"},                {AK_DETAILPOLY, "Detailpoly"},
    {AK_WAITPOINT, "Waitpoint"},        {AK_AMBIENTPOLY, "Ambientpoly"},
    {AK_BRIDGEINSTALL, "Brigdeinstall"}, {AK_STOPPINGPOINT, "Stoppingpoint"},
    {AK_DECAL, "Decal"},                {AK_STARTENTRYPOINT, "StartEntrypoint"},
};

}  // namespace

// Kinds are compared whole, not bit by bit: AK_OBJECT | AK_HOUSE is 6 and matches no row.
// AK_UNKNOWN and the fallback share one text, so the result cannot tell them apart. The names are
// literals that live as long as the program and are not to be freed.
const char* GetActorKindName(uint32_t kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "Unknown actor type";
}

Actor::Actor(uint32_t kind, int32_t id) : mKind(kind), mId(id) {}

Actor::~Actor() = default;

bool Actor::AreaContains(float x, float y) const {
  const Polygon* polygon = GetPolygon();
  return polygon != nullptr && polygon->Contains(x, y);
}
