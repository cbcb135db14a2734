/*
 * Turns a type name into an event object by asking a fixed table of group makers one after
 * another. A maker that does not know the name answers null and the next one is asked, so the
 * first object made ends the search. The only state is the constant table.
 */
#include "game/freeplay/events/event_kinds.h"

#include "game/freeplay/events/freeplay_event.h"

namespace fpevents {

// The group makers, one line each (declared here, defined in the group's own file).
std::unique_ptr<EFreeplayEvent> MakeMedicalKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeTechnicalKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeCrimeKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeDangerKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeFireKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeHostageKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeCulpritKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeTerrorKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeAttackKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeCrowdKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeEpidemicKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakePowerKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeTrafficKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeMpDisasterKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeSwarmKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeSeasonalKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeStormKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeSnowKind(const char* typeName);
std::unique_ptr<EFreeplayEvent> MakeRainKind(const char* typeName);

namespace {

// The order is the order of asking; it decides the result only if two makers answer for one name.
constexpr GroupMaker kGroupMakers[] = {
    &MakeMedicalKind, &MakeTechnicalKind, &MakeCrimeKind, &MakeDangerKind, &MakeFireKind, &MakeHostageKind,
    &MakeCulpritKind, &MakeTerrorKind, &MakeAttackKind, &MakeCrowdKind,
    &MakeEpidemicKind,
    &MakePowerKind,
    &MakeTrafficKind,
    &MakeMpDisasterKind,
    &MakeSwarmKind,
    &MakeSeasonalKind,
    &MakeStormKind,
    &MakeSnowKind,
    &MakeRainKind,
};

}  // namespace

// A null name gives null before any maker sees it.
std::unique_ptr<EFreeplayEvent> MakeBuiltKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  for (GroupMaker maker : kGroupMakers) {
    if (maker == nullptr) continue;
    // The first object made is handed to the caller, who owns it; the remaining makers are not
    // asked.
    if (std::unique_ptr<EFreeplayEvent> event = maker(typeName)) return event;
  }
  // No maker knew the name, which the caller must expect.
  return nullptr;
}

}  // namespace fpevents
