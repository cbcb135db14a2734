#include "game/freeplay/freeplay_play.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <map>

#include <unistd.h>

#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/freeplay/events/attack_events.h"
#include "game/freeplay/events/blackout_events.h"
#include "game/freeplay/events/culprit_events.h"
#include "game/freeplay/events/crowd_events.h"
#include "game/freeplay/events/danger_events.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/rain_events.h"
#include "game/freeplay/events/swarm_events.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/events/terror_events.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/freeplay/railway_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/objects/traffic_light.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/order_stack.h"
#include "game/session/unit_catalogue.h"
#include "game/session/unit_order.h"

namespace {

// The height the ground under an order's point is searched down from.
constexpr float kFreeplayPlayGroundSearchHeight = 100000.0f;

struct FreeplayPlayClass {
  int32_t type = -1;
  FreeplayPlayMaker maker = nullptr;
};

std::map<std::string, FreeplayPlayClass>& FreeplayPlayClasses() {
  static std::map<std::string, FreeplayPlayClass> classes;
  return classes;
}

// A whole decimal number in the int32 range.
bool FreeplayPlayInteger(const std::string& word, int32_t& value) {
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || end == nullptr || *end != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX)
    return false;
  value = static_cast<int32_t>(number);
  return true;
}

// "Y-M-D" and "H:M" as a local date (month 1 to 12, day 1 to 31, hour 0 to 23, minute 0 to 59).
bool FreeplayPlayParseDate(const std::string& day, const std::string& time, std::tm& date) {
  int year = 0, month = 0, mday = 0, hour = 0, minute = 0;
  char end = 0;
  if (std::sscanf(day.c_str(), "%d-%d-%d%c", &year, &month, &mday, &end) != 3) return false;
  if (std::sscanf(time.c_str(), "%d:%d%c", &hour, &minute, &end) != 2) return false;
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || mday < 1 || mday > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59)
    return false;
  date = std::tm{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = mday;
  date.tm_hour = hour;
  date.tm_min = minute;
  date.tm_isdst = -1;
  return true;
}

// The values a comparison reads: the score, the money, the rating's level and the clock.
bool FreeplayPlayIsValue(const std::string& word) {
  if (word == "bodies") return true;  // the dead persons lying in the scene
  if (word == "markers") return true;  // the destruction markers waiting in the controller's queue
  // The scene's persons and vehicles, and the process's resident size in megabytes: a long play
  // sees the town keep its size.
  if (word == "persons" || word == "vehicles" || word == "resident") return true;
  // The players of a multiplayer match, and the slot whose turn it is to order.
  if (word == "players" || word == "turn") return true;
  // The step the freeplay tutorial has come to.
  if (word == "tutorial") return true;
  // The vehicles burnt out (burn state 4): crashed at a broken crossing, or burnt.
  if (word == "wrecks") return true;
  // The vehicles put out of action: broken down smoking (a saboteur's work), a wreck, or burnt out.
  if (word == "wrecked") return true;
  // The persons carrying a contamination: a play sees an infection spread through a crowd.
  if (word == "contaminated") return true;
  return word == "score" || word == "money" || word == "level" || word == "clock";
}

// The owner of the first burning fire object tagged with the event number, else of the first
// tagged one that burns no longer; null when no fire object carries the tag.
EGenericObject* FreeplayPlayFindTaggedFire(EScene& scene, int32_t eventNumber) {
  EGenericObject* burntOut = nullptr;
  for (auto* node = scene.mFireObjects.First(); node != nullptr; node = scene.mFireObjects.Next(node)) {
    const auto* fire = dynamic_cast<const EFireObject*>(node->mValue);
    if (fire == nullptr || fire->mEventId != eventNumber || fire->mOwner == nullptr) continue;
    if (fire->IsBurning()) return fire->mOwner;
    if (burntOut == nullptr) burntOut = fire->mOwner;
  }
  return burntOut;
}

// The owner of the last burning fire object tagged with the event number ("last tagged fire of
// KIND"): with two objects alight, the one "tagged fire of KIND" does not name.
EGenericObject* FreeplayPlayFindLastTaggedFire(EScene& scene, int32_t eventNumber) {
  EGenericObject* last = nullptr;
  for (auto* node = scene.mFireObjects.First(); node != nullptr; node = scene.mFireObjects.Next(node)) {
    const auto* fire = dynamic_cast<const EFireObject*>(node->mValue);
    if (fire != nullptr && fire->mEventId == eventNumber && fire->mOwner != nullptr && fire->IsBurning()) last = fire->mOwner;
  }
  return last;
}

// Of a kind's list of persons, the first dog still to be stopped: present, shown, unhurt (a shot
// dog lies dying), in no vehicle or container and led by nobody.
int32_t FreeplayPlayFirstDog(EScene& scene, const std::vector<int32_t>& dogs) {
  for (int32_t id : dogs) {
    const auto* dog = id >= 0 ? dynamic_cast<const EPerson*>(scene.FindPerson(id)) : nullptr;
    if (dog != nullptr && !dog->IsHidden() && !EGenericObject::IsObjectHidden(*dog) && dog->GetInjuryState() <= 0 &&
        dog->GetVehicleId() < 0 && !dog->IsInContainer() && !dog->IsLinked())
      return id;
  }
  return -1;
}

// Of a run's terrorists, the first still to be taken away: alive, in no vehicle or container
// (arrested ones stay named until they are put into a car); a shown one before the hidden ones,
// so that the one a search uncovered is named first.
int32_t FreeplayPlayFirstTerrorist(EScene& scene, const std::vector<int32_t>& terrorists) {
  int32_t hidden = -1;
  for (int32_t id : terrorists) {
    const auto* terrorist = id >= 0 ? dynamic_cast<const EPerson*>(scene.FindPerson(id)) : nullptr;
    if (terrorist == nullptr || terrorist->GetInjuryState() == 3 || terrorist->GetVehicleId() >= 0 ||
        terrorist->IsInContainer())
      continue;
    if (!terrorist->IsHidden()) return id;
    if (hidden < 0) hidden = id;
  }
  return hidden;
}

// The person the kind follows by identifier without tagging it (the drowning, track and window
// suicides and the missing person: their persons carry no event tag; the rowdy, the arsonist,
// the rabid dog, the sniper and the amok driver; the first dog of a hydrophobia or savage-dog run still to be stopped; the first
// terrorist of a bomb attack or threat still to be taken away); null for another kind or none.
// With `ordinal` 1 or more, the dog or terrorist of that place in the run's list (1 for the
// first) whatever became of it, as long as the scene holds it.
EGenericObject* FreeplayPlayFindEndangered(EScene& scene, const EFreeplayEvent* event, int32_t ordinal = 0) {
  int32_t id = -1;
  const std::vector<int32_t>* dogs = nullptr;
  const std::vector<int32_t>* terrorists = nullptr;
  if (const auto* rabid = dynamic_cast<const EFPHydrophobia*>(event)) dogs = &rabid->GetDogs();
  if (const auto* pack = dynamic_cast<const EFPSavageDogs*>(event)) dogs = &pack->GetDogs();
  if (const auto* attack = dynamic_cast<const EFPTerroristAttack*>(event)) terrorists = &attack->GetTerrorists();
  if (const auto* threat = dynamic_cast<const EFPTerrorists*>(event)) terrorists = &threat->GetTerrorists();
  if (const auto* jailbreak = dynamic_cast<const EFPJailbreak*>(event)) terrorists = &jailbreak->GetReleased();
  if (const std::vector<int32_t>* list = dogs != nullptr ? dogs : terrorists; list != nullptr && ordinal > 0) {
    // The slots of a pack that no dog took are no place of the list.
    int32_t place = 0;
    for (int32_t entry : *list) {
      if (entry >= 0 && ++place == ordinal) id = entry;
    }
    return id >= 0 ? dynamic_cast<EGenericObject*>(scene.FindPerson(id)) : nullptr;
  }
  if (ordinal > 0) return nullptr;
  if (dogs != nullptr) id = FreeplayPlayFirstDog(scene, *dogs);
  if (terrorists != nullptr) id = FreeplayPlayFirstTerrorist(scene, *terrorists);
  if (const auto* drowning = dynamic_cast<const EFPEventSuicideDrowning*>(event)) id = drowning->mPersonId;
  if (const auto* track = dynamic_cast<const EFPEventSuicideTrack*>(event)) id = track->mVictimId;
  if (const auto* window = dynamic_cast<const EFPEventSuicideWindow*>(event)) id = window->mVictimId;
  if (const auto* missing = dynamic_cast<const EFPMissingPerson*>(event)) id = missing->mVictimId;
  if (const auto* rowdy = dynamic_cast<const EFPRowdy*>(event)) id = rowdy->GetRowdyId();
  if (const auto* arsonist = dynamic_cast<const EFPArsonist*>(event)) id = arsonist->GetArsonistId();
  if (const auto* dog = dynamic_cast<const EFPRabidDog*>(event)) id = dog->GetDogId();
  if (const auto* sniper = dynamic_cast<const EFPSniper*>(event)) id = sniper->GetSniperId();
  if (const auto* amok = dynamic_cast<const EFPAmokDrive*>(event)) id = amok->GetDriverId();
  return id > 0 ? dynamic_cast<EGenericObject*>(scene.FindPerson(id)) : nullptr;
}

// The index of "at" after the crew words of "UNIT crew ID...", or the end of the words.
size_t FreeplayPlayCrewEnd(const std::vector<std::string>& args) {
  size_t at = 2;
  while (at < args.size() && args[at] != "at") ++at;
  return at;
}

// The crew slots of the named personnel units ("DIVER"), one a name, as the order screen adds
// them; false with `error` set for a unit the vehicle does not carry or a seat too many.
bool FreeplayPlayChooseCrew(const VehicleOrderInfo& info, const std::vector<std::string>& args, std::vector<int>& crew,
                            std::string& error) {
  int32_t seatsUsed = 0;
  for (size_t i = 2; i < FreeplayPlayCrewEnd(args); ++i) {
    int type = -1;
    for (int slot = 0; slot < VehicleOrderInfo::kCrewSlots; ++slot) {
      const CrewSlotInfo& candidate = info.crew[slot];
      if (candidate.index >= 0 && candidate.unitId == BLString(args[i].c_str()).ToWide()) type = slot;
    }
    if (type < 0 || !CanAddUnitCrew(info, static_cast<int>(crew.size()), seatsUsed, type)) {
      error = "the unit " + args[0] + " takes no further " + args[i];
      return false;
    }
    crew.push_back(type);
    seatsUsed += info.crew[type].seats;
  }
  return true;
}

}  // namespace

void RegisterFreeplayPlayObserver(const char* className, int32_t type, FreeplayPlayMaker maker) {
  if (className == nullptr) return;
  if (maker == nullptr) {
    FreeplayPlayClasses().erase(className);
    return;
  }
  FreeplayPlayClasses()[className] = FreeplayPlayClass{type, maker};
}

int32_t FindFreeplayPlayObserverType(const std::string& className) {
  const auto found = FreeplayPlayClasses().find(className);
  return found != FreeplayPlayClasses().end() ? found->second.type : -1;
}

int32_t FreeplayPlayObjectId(const std::string& word, std::string& error) {
  char* end = nullptr;
  const long number = std::strtol(word.c_str(), &end, 10);
  if (!word.empty() && end != nullptr && *end == '\0' && number >= -1 && number <= INT32_MAX)
    return static_cast<int32_t>(number);
  const EScene* scene = EScene::Get();
  const Actor* actor = nullptr;
  if (scene != nullptr) {
    actor = scene->FindObjectByName(word.c_str());
    if (actor == nullptr) actor = scene->FindPersonByName(word.c_str());
    if (actor == nullptr) actor = scene->FindVehicleByName(word.c_str());
  }
  if (actor == nullptr) {
    error = "no object " + word;
    return -1;
  }
  return actor->GetId();
}

namespace {

// "offender of KIND" and "injured of KIND": of the persons an event tagged (a murderer and the one
// he shot carry one tag), the one turned gangster, or the hurt one still waiting for help (one
// already aboard an ambulance is on its way out, and the next hurt one is meant); "runaway of
// KIND": the first gangster of them still free (unhurt, led by nobody, shown and aboard nothing),
// so that several offenders of one event are arrested one after another; "victim of KIND" takes
// the first tagged person.
bool FreeplayPlayIsTaggedPersonWord(const std::string& word) {
  return word == "victim" || word == "offender" || word == "injured" || word == "leader" || word == "runaway";
}

// "leader of KIND": the person a crowd kind follows (the demonstration's first demonstrator, the
// riot's or the brawl's instigator); null for other kinds or once it let go of it.
EGenericObject* FreeplayPlayFindLeader(EScene& scene, const EFreeplayEvent* event) {
  int32_t id = -1;
  if (const auto* demonstration = dynamic_cast<const EFPDemonstration*>(event)) id = demonstration->GetDemonstrantId();
  if (const auto* crowd = dynamic_cast<const EFPCrowdEvent*>(event)) id = crowd->GetInstigatorId();
  return id >= 0 ? dynamic_cast<EGenericObject*>(scene.FindPerson(id)) : nullptr;
}

bool FreeplayPlayTaggedPersonFits(const EGenericObject& person, const std::string& word) {
  if (word == "offender") return person.GetRoleType() == PRT_GANGSTER;
  if (word == "runaway") {
    const auto* free = dynamic_cast<const EPerson*>(&person);
    return person.GetRoleType() == PRT_GANGSTER && free != nullptr && free->GetInjuryState() <= 0 && !free->IsLinked() &&
           free->GetPartnerId() == -1 && !free->IsHidden() && free->GetVehicleId() < 0;
  }
  if (word == "injured") {
    const auto* hurt = dynamic_cast<const EPerson*>(&person);
    return person.GetInjuryState() > 0 && (hurt == nullptr || hurt->GetVehicleId() < 0);
  }
  return true;
}

// "victim N of KIND", "runaway N of KIND" and "person N of KIND": the number N (1 for the first);
// false for other words.
bool FreeplayPlayVictimOrdinal(const std::vector<std::string>& words, int32_t& ordinal) {
  return words.size() == 4 && (words[0] == "victim" || words[0] == "runaway" || words[0] == "person") &&
         words[2] == "of" &&
         FreeplayPlayInteger(words[1], ordinal) && ordinal >= 1;
}

// "wreck of KIND": the broken-down car of the running car defect of that kind, or the crashed car
// of the running car accident of that kind; null once the event let go of it (it was towed away
// or burnt out).
EGenericObject* FreeplayPlayFindWreck(const EFreeplay& controller, EScene& scene, const std::string& kind) {
  const EFreeplayEvent* event = controller.FindEventByType(kind.c_str());
  int32_t id = -1;
  if (const auto* defect = dynamic_cast<const EFPEventCivilcarDefect*>(event)) id = defect->GetVehicleId();
  if (const auto* accident = dynamic_cast<const EFPEventCarAccident*>(event)) id = accident->GetAccidentCarId();
  if (id >= 0) return dynamic_cast<EGenericObject*>(scene.FindVehicle(id));
  // Any other kind: the first vehicle tagged with its number that is a wreck or burnt out.
  if (event == nullptr || event->GetEventId() < 0) return nullptr;
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
    if (vehicle != nullptr && vehicle->mEventType == event->GetEventId() &&
        (vehicle->IsWrecked() || vehicle->mObjectState == 4))
      return vehicle;
  }
  return nullptr;
}

// "truck of KIND": the vehicle a plunder of that kind brought along; null before it starts and
// once the truck is gone.
EGenericObject* FreeplayPlayFindTruck(const EFreeplay& controller, EScene& scene, const std::string& kind) {
  const auto* plunder = dynamic_cast<const EFPPlunder*>(controller.FindEventByType(kind.c_str()));
  if (plunder == nullptr || plunder->GetTruckId() < 0) return nullptr;
  return dynamic_cast<EGenericObject*>(scene.FindVehicle(plunder->GetTruckId()));
}

// "bomb of KIND": the first bomb of the running bomb threat of that kind still in place (shown);
// null once every bomb was defused or went off.
EGenericObject* FreeplayPlayFindBomb(const EFreeplay& controller, EScene& scene, const std::string& kind) {
  const auto* threat = dynamic_cast<const EFPTerrorists*>(controller.FindEventByType(kind.c_str()));
  if (threat == nullptr) return nullptr;
  for (int32_t id : threat->GetBombs()) {
    EGenericObject* bomb = scene.FindGenericObject(id);
    if (bomb != nullptr && !bomb->IsHidden()) return bomb;
  }
  return nullptr;
}

// "swarm of KIND": the bee swarm of the running killer bees of that kind (the first swarm still
// flying of the multiplayer form); null once it has left.
EGenericObject* FreeplayPlayFindSwarm(EFreeplay& controller, EScene& scene, const std::string& kind) {
  const EFreeplayEvent* event = controller.FindEventByType(kind.c_str());
  if (const auto* bees = dynamic_cast<const EFPKillerBees*>(event))
    return bees->GetSwarmId() >= 0 ? scene.FindGenericObject(bees->GetSwarmId()) : nullptr;
  if (event == nullptr || event->GetEventId() < 0) return nullptr;
  for (int32_t n = 0;; ++n) {
    const auto* observer = dynamic_cast<const EFPObserverKillerBees*>(
        controller.GetObservers().FindWatchingByType(fpswarm::kSwarmObserverType, n));
    if (observer == nullptr) return nullptr;
    if (observer->GetEventNumber() != event->GetEventId() || observer->IsDone()) continue;
    if (EGenericObject* swarm = scene.FindGenericObject(observer->GetSwarmId())) return swarm;
  }
}

bool FreeplayPlaySwarmWord(const std::vector<std::string>& words) {
  return words.size() == 3 && words[0] == "swarm" && words[1] == "of";
}

// "debris of KIND": the first shown object whose enabled link names a person tagged with the
// running event's number; null once every such object was pulled off (its link let go).
EGenericObject* FreeplayPlayFindDebris(const EFreeplay& controller, EScene& scene, const std::string& kind) {
  const EFreeplayEvent* event = controller.FindEventByType(kind.c_str());
  if (event == nullptr || event->GetEventId() < 0) return nullptr;
  for (auto* node = scene.mObjects.First(); node != nullptr; node = scene.mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object->IsHidden() || !object->mLinkEnabled || object->mLinkName.IsEmpty()) continue;
    const EGenericObject* linked = object->FindLinkedObject();
    if (linked != nullptr && linked->GetKind() == AK_PERSON && linked->mEventType == event->GetEventId()) return object;
  }
  return nullptr;
}

// "meteor N of KIND": the N-th meteor (from 1) the running meteor shower dropped, in the order of
// its strikes (the cars' before the persons'), whatever became of it; the burning copies of the
// target areas are not meteors. False when the words are not of this form.
bool FreeplayPlayMeteorOrdinal(const std::vector<std::string>& words, int32_t& ordinal) {
  if (words.size() != 4 || words[0] != "meteor" || words[2] != "of") return false;
  char* end = nullptr;
  const long n = std::strtol(words[1].c_str(), &end, 10);
  if (end == words[1].c_str() || *end != '\0' || n < 1 || n > INT32_MAX) return false;
  ordinal = static_cast<int32_t>(n);
  return true;
}

EGenericObject* FreeplayPlayFindMeteor(const EFreeplay& controller, EScene& scene, const std::string& kind,
                                       int32_t ordinal) {
  const auto* shower = dynamic_cast<const EFPMeteorShower*>(controller.FindEventByType(kind.c_str()));
  if (shower == nullptr) return nullptr;
  for (const EFPMeteorShower::MeteorObject& meteor : shower->GetMeteorObjects()) {
    if (!meteor.debris.IsEmpty()) continue;
    if (--ordinal == 0) return scene.FindGenericObject(meteor.id);
  }
  return nullptr;
}

}  // namespace

bool FreeplayPlaySelectorKnown(const std::vector<std::string>& words) {
  int32_t ordinal = 0;
  if (FreeplayPlayVictimOrdinal(words, ordinal)) return true;
  if (FreeplayPlayMeteorOrdinal(words, ordinal)) return true;
  if (FreeplayPlaySwarmWord(words)) return true;
  if (words.size() == 3 && (words[0] == "wreck" || words[0] == "bomb" || words[0] == "debris" || words[0] == "truck"))
    return words[1] == "of";
  if (words.size() == 3) return (FreeplayPlayIsTaggedPersonWord(words[0]) || words[0] == "person") && words[1] == "of";
  if (words.size() == 5) return words[0] == "last" && words[1] == "tagged" && words[2] == "fire" && words[3] == "of";
  return words.size() == 4 && words[0] == "tagged" &&
         (words[1] == "vehicle" || words[1] == "object" || words[1] == "fire") && words[2] == "of";
}

EGenericObject* FreeplayPlayFindTagged(const std::vector<std::string>& words) {
  EFreeplay* controller = EFreeplay::Running();
  EScene* scene = EScene::Get();
  if (controller == nullptr || scene == nullptr || !FreeplayPlaySelectorKnown(words)) return nullptr;
  if (FreeplayPlaySwarmWord(words)) return FreeplayPlayFindSwarm(*controller, *scene, words[2]);
  if (int32_t ordinal = 0; FreeplayPlayMeteorOrdinal(words, ordinal))
    return FreeplayPlayFindMeteor(*controller, *scene, words[3], ordinal);
  if (words[0] == "wreck") return FreeplayPlayFindWreck(*controller, *scene, words[2]);
  if (words[0] == "bomb") return FreeplayPlayFindBomb(*controller, *scene, words[2]);
  if (words[0] == "debris") return FreeplayPlayFindDebris(*controller, *scene, words[2]);
  if (words[0] == "truck") return FreeplayPlayFindTruck(*controller, *scene, words[2]);
  const EFreeplayEvent* event = controller->FindEventByType(words.back().c_str());
  // The person in danger is followed from the trigger on, before the event has a number.
  if (words[0] == "person") {
    int32_t ordinal = 0;
    FreeplayPlayVictimOrdinal(words, ordinal);
    return FreeplayPlayFindEndangered(*scene, event, ordinal);
  }
  if (event == nullptr) return nullptr;
  // A finished event's fires keep its tag: "tagged fire of KIND" still names the fire it set, so
  // a script sending a unit to it does not depend on whether the fire went out just before.
  if (words[0] == "tagged" && words[1] == "fire" && event->GetEventId() < 0) {
    const int32_t number = controller->GetLastEnd(*event).number;
    return number >= 0 ? FreeplayPlayFindTaggedFire(*scene, number) : nullptr;
  }
  // An idle event's number -1 names no event: nothing carries its tag.
  if (event->GetEventId() < 0) return nullptr;
  if (words[0] == "leader") return FreeplayPlayFindLeader(*scene, event);
  if (words[0] == "last") return FreeplayPlayFindLastTaggedFire(*scene, event->GetEventId());
  if (words[1] == "fire") return FreeplayPlayFindTaggedFire(*scene, event->GetEventId());
  // The N-th tagged person counts every one the scene still holds, aboard or not.
  int32_t ordinal = 1;
  FreeplayPlayVictimOrdinal(words, ordinal);
  const bool person = FreeplayPlayIsTaggedPersonWord(words[0]);
  const ActorRegistry& registry = person                  ? scene->mPersons
                                  : words[1] == "vehicle" ? scene->mVehicles
                                                          : scene->mObjects;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && object->mEventType == event->GetEventId() &&
        (!person || FreeplayPlayTaggedPersonFits(*object, words[0])) && --ordinal == 0)
      return object;
  }
  return nullptr;
}

bool FreeplayPlayStepKnown(const std::string& verb, const std::vector<std::string>& args) {
  if (verb == "order") {
    int32_t number = 0;
    // "UNIT crew ID... [at X Y]": the unit with the named crew in place of its default one.
    if (args.size() >= 3 && args[1] == "crew") {
      const size_t at = FreeplayPlayCrewEnd(args);
      return at > 2 && (at == args.size() || (args.size() == at + 3 && FreeplayPlayInteger(args[at + 1], number) &&
                                              FreeplayPlayInteger(args[at + 2], number)));
    }
    // "UNIT [at X Y]" or "PROTOTYPE SPEED [at X Y]": the speed tells the two forms apart.
    const bool speed = args.size() >= 2 && args[1] != "at" && FreeplayPlayInteger(args[1], number) && number >= 0;
    const size_t place = speed ? 2 : 1;
    if (args.empty() || (!speed && args.size() >= 2 && args[1] != "at")) return false;
    return args.size() == place || (args.size() == place + 3 && args[place] == "at" &&
                                    FreeplayPlayInteger(args[place + 1], number) && FreeplayPlayInteger(args[place + 2], number));
  }
  if (verb == "draws") return args.size() == 1 && (args[0] == "on" || args[0] == "off");
  // A state's name may hold spaces ("weather heavy rain"): the words are its name.
  if (verb == "weather") return !args.empty();
  std::tm date{};
  if (verb == "date") return args.size() == 2 && FreeplayPlayParseDate(args[0], args[1], date);
  int32_t index = 0;
  if (verb == "campaign") return args.size() == 2 && args[0] == "played" && FreeplayPlayInteger(args[1], index);
  if (verb != "freeplay") return false;
  if (args.size() == 1) return true;
  int32_t kind = -1;
  return args.size() == 2 && FreeplayPlayInteger(args[0], kind) && kind >= FPM_NEVERENDING && kind <= FPM_CHALLENGE_MP;
}

bool FreeplayPlayStart(const std::vector<std::string>& args, std::string& error) {
  int32_t kind = FPM_NEVERENDING;
  if (args.size() == 2) FreeplayPlayInteger(args[0], kind);
  const std::string& map = args.back();
  Game* game = Game::Get();
  if (game != nullptr) game->StartGame(kind, BLString(map.c_str()).ToWide());
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr || controller->GetMode() != kind) {
    error = "freeplay did not start on " + map;
    return false;
  }
  return true;
}

bool FreeplayPlayCampaign(const std::vector<std::string>& args, std::string& error) {
  ECampaignProgress* progress = ECampaignProgress::Get();
  int32_t index = 0;
  FreeplayPlayInteger(args[1], index);
  if (progress == nullptr || progress->FindMission(index) == nullptr) {
    error = "the campaign has no mission " + args[1];
    return false;
  }
  // As the result screen of a won mission records it.
  const int32_t current = progress->GetCurrentMissionIndex();
  progress->SetCurrentMissionIndex(index);
  progress->RecordScore(1);
  progress->SetCurrentMissionIndex(current);
  return true;
}

bool FreeplayPlayWeather(const std::string& state, std::string& error) {
  EWeatherManager* weather = EWeatherManager::Get();
  WeatherState* found = weather != nullptr ? weather->FindState(BLString(state.c_str()).ToWide()) : nullptr;
  if (found == nullptr) {
    error = weather == nullptr ? "no weather runs" : "no weather state " + state;
    return false;
  }
  weather->SetState(found, -1.0f);
  return true;
}

bool FreeplayPlayDate(const std::string& day, const std::string& time, std::string& error) {
  std::tm date{};
  if (!FreeplayPlayParseDate(day, time, date)) {
    error = "no date " + day + " " + time;
    return false;
  }
  SetFreeplayDateSource([date] { return date; });
  return true;
}

bool FreeplayPlayOrder(const std::vector<std::string>& args, std::string& error) {
  Game* game = Game::Get();
  if (game == nullptr || EScene::Get() == nullptr) {
    error = "no game runs";
    return false;
  }
  const bool crewForm = args.size() >= 3 && args[1] == "crew";
  const bool unitForm = crewForm || args.size() == 1 || args.size() == 4;
  EVehicleOrder order;
  if (unitForm) {
    // The catalogue unit with the crew a fresh order screen chooses, or the named one, priced as
    // the screen does.
    const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
    const EVehicleUnit* unit = catalogue != nullptr ? catalogue->FindVehicle(BLString(args[0].c_str()).ToWide()) : nullptr;
    VehicleOrderInfo info;
    if (unit == nullptr || !VehicleOrderInfo::FromUnit(*unit, info)) {
      error = unit == nullptr ? "no unit " + args[0] : "the unit " + args[0] + " has no variant in this game";
      return false;
    }
    const bool freeplay = EFreeplay::Running() != nullptr;
    std::vector<int> crew = crewForm ? std::vector<int>() : DefaultUnitCrew(info);
    if (crewForm && !FreeplayPlayChooseCrew(info, args, crew, error)) return false;
    order = MakeUnitOrder(info, crew, UnitOrderPrice(info, crew, freeplay), freeplay);
  } else {
    int32_t speed = 0;
    FreeplayPlayInteger(args[1], speed);
    order.prototype = BLString(args[0].c_str()).ToWide();
    order.speed = static_cast<float>(speed);
    order.countdown = 0.0f;
  }
  const size_t placeAt = crewForm ? FreeplayPlayCrewEnd(args) : unitForm ? 1 : 2;
  if (args.size() == placeAt + 3) {
    int32_t x = 0;
    int32_t y = 0;
    FreeplayPlayInteger(args[args.size() - 2], x);
    FreeplayPlayInteger(args[args.size() - 1], y);
    order.hasTarget = true;
    order.target = eng::Vec4{static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f};
  }
  game->GetOrderStack().Push(order);
  // An order that waits to be placed (the fire plane, sent over a point rather than driven to it)
  // gets its point as the player's click on the ground there gives it.
  if (game->IsOrderPlacement() && order.hasTarget) {
    eng::Vec4 ground = order.target;
    if (EScene* scene = EScene::Get())
      ground.z = scene->mGrid.GetGroundHeight(eng::Vec3{ground.x, ground.y, kFreeplayPlayGroundSearchHeight});
    if (!game->ConfirmOrderPosition(ground)) {
      error = "the order could not be placed there";
      return false;
    }
  }
  return true;
}

bool FreeplayPlayDraws(const std::string& state, std::string& error) {
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) {
    error = "no freeplay game runs";
    return false;
  }
  controller->SetDrawsEnabled(state == "on");
  return true;
}

bool FreeplayPlayAddObserver(const std::vector<std::string>& words, std::string& error) {
  const auto found = words.empty() ? FreeplayPlayClasses().end() : FreeplayPlayClasses().find(words[0]);
  if (found == FreeplayPlayClasses().end()) {
    error = "no observer class " + (words.empty() ? std::string() : words[0]);
    return false;
  }
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) {
    error = "no freeplay game runs";
    return false;
  }
  EFreeplayObserver* observer = found->second.maker(std::vector<std::string>(words.begin() + 1, words.end()), error);
  if (observer == nullptr) return false;
  controller->AddObserver(observer);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Destruction markers made by a play

namespace {

// The first actor of the registry with the name; null for none.
Actor* FreeplayPlayNamedIn(const ActorRegistry& registry, const std::string& name) {
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node))
    if (std::string(node->mValue->GetName().GetText()) == name) return node->mValue;
  return nullptr;
}

}  // namespace

bool FreeplayPlayAddMarker(const std::vector<std::string>& words, std::string& error) {
  EFreeplay* controller = EFreeplay::Running();
  EScene* scene = EScene::Get();
  if (controller == nullptr || scene == nullptr) {
    error = "no freeplay game runs";
    return false;
  }
  char* end = nullptr;
  const long type = words.size() >= 2 ? std::strtol(words[0].c_str(), &end, 10) : -1;
  if (end == nullptr || *end != '\0' || type < 0 || type >= EDestructionMarker::kTypeCount) {
    error = "marker TYPE NAME: no marker type " + (words.empty() ? std::string() : words[0]);
    return false;
  }
  const std::string& name = words[1];
  const std::vector<std::string> args(words.begin() + 2, words.end());
  auto* object = dynamic_cast<EGenericObject*>(FreeplayPlayNamedIn(scene->mGenericObjects, name));
  auto needObject = [&]() {
    if (object == nullptr) error = "no game object " + name;
    return object != nullptr;
  };
  EDestructionMarker* marker = nullptr;
  switch (type) {
    case EDestructionMarkerChoppedTree::kType:
      // The tree falls where it stands: the marker keeps its standing place, the tree goes.
      if (!needObject()) return false;
      marker = new EDestructionMarkerChoppedTree(*object, eng::Point(object->mPosition), object->mRotation);
      controller->AddDestructionMarker(marker);
      scene->RemoveGenericObject(object);
      return true;
    case EDestructionMarkerKilledPerson::kType: {
      // Made at a death: a person still alive dies first.
      auto* person = dynamic_cast<EPerson*>(object);
      if (person == nullptr) {
        error = "no person " + name;
        return false;
      }
      if (person->GetInjuryState() < 3) person->Kill(0, -1);
      // The death's own hook has marked the body already: one marker for it.
      if (controller->GetDestructionMarkers().HasRemovingMarker(person->GetId())) return true;
      marker = new EDestructionMarkerKilledPerson(*person);
      break;
    }
    case EDestructionMarkerDeleteObject::kType:
      if (!needObject()) return false;
      marker = new EDestructionMarkerDeleteObject(*object);
      break;
    case EDestructionMarkerDeleteWreck::kType:
      if (!needObject()) return false;
      marker = new EDestructionMarkerDeleteWreck(*object, !args.empty() && args[0] == "keep");
      break;
    case EDestructionMarkerUnburnObject::kType:
      if (!needObject()) return false;
      marker = new EDestructionMarkerUnburnObject(*object);
      break;
    case EDestructionMarkerRestorePosition::kType:
      if (!needObject()) return false;
      marker = new EDestructionMarkerRestorePosition(*object);
      break;
    case EDestructionMarkerHideObject::kType:
      if (!needObject()) return false;
      marker = new EDestructionMarkerHideObject(*object);
      break;
    case EDestructionMarkerLiquid::kType: {
      // marker 8 LIQUID AREA [WAITINGPOINT|-] [clear]
      const Actor* liquid = FreeplayPlayNamedIn(scene->mLiquids, name);
      const Actor* area = args.empty() ? nullptr : FreeplayPlayNamedIn(scene->mVirtualObjects, args[0]);
      const Actor* point = args.size() < 2 || args[1] == "-" ? nullptr : FreeplayPlayNamedIn(scene->mWaitingPoints, args[1]);
      if (liquid == nullptr || area == nullptr || (args.size() >= 2 && args[1] != "-" && point == nullptr)) {
        error = "marker 8 LIQUID AREA [WAITINGPOINT|-] [clear]: a name the map lacks";
        return false;
      }
      const bool clear = args.size() >= 3 && args[2] == "clear";
      marker = new EDestructionMarkerLiquid(*liquid, area->GetId(), point != nullptr ? point->GetId() : -1, clear);
      break;
    }
    case EDestructionMarkerRemoveActor::kType:
      if (!needObject()) return false;
      marker = new EDestructionMarkerRemoveActor(*object, BLString(args.empty() ? "" : args[0].c_str()).ToWide());
      break;
    case EDestructionMarkerFreeArea::kType: {
      const Actor* area = FreeplayPlayNamedIn(scene->mVirtualObjects, name);
      if (area == nullptr) {
        error = "no virtual object " + name;
        return false;
      }
      marker = new EDestructionMarkerFreeArea(*area);
      break;
    }
    default:
      error = "marker type " + words[0] + " is made only by a savegame";
      return false;
  }
  controller->AddDestructionMarker(marker);
  return true;
}

int FreeplayPlayTrigger(const std::string& kind, bool hidden, std::string& error) {
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) {
    error = "no freeplay game runs";
    return 0;
  }
  EFreeplayEvent* event = controller->FindEventByType(kind.c_str());
  if (event == nullptr) {
    error = "no event " + kind;
    return 0;
  }
  if (controller->TryCandidate(event) == 0) {
    error = "the event " + kind + " did not start";
    return 0;
  }
  // A kind that announces itself at once is active now; a hidden start waits unannounced.
  const bool startedHidden = !event->IsActive();
  if (startedHidden == hidden) return 1;
  error = startedHidden ? "the event " + kind + " started hidden, unannounced (\"trigger " + kind + " hidden\")"
                        : "the event " + kind + " was announced at once, not hidden";
  return -1;
}

namespace {

// "bodies": the scene's dead persons (injury state 3), so a script sees a body go.
bool FreeplayPlayCountBodies(double& value, std::string& why) {
  const EScene* scene = EScene::Get();
  int32_t bodies = 0;
  if (scene != nullptr) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = dynamic_cast<const EGenericObject*>(node->mValue);
      if (person != nullptr && person->GetInjuryState() == 3) ++bodies;
    }
  }
  value = bodies;
  why = "bodies is " + std::to_string(bodies);
  return true;
}

// "contaminated": the scene's persons carrying any contamination.
bool FreeplayPlayCountContaminated(double& value, std::string& why) {
  const EScene* scene = EScene::Get();
  int32_t contaminated = 0;
  if (scene != nullptr) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = dynamic_cast<const EPerson*>(node->mValue);
      if (person != nullptr && person->IsContaminated()) ++contaminated;
    }
  }
  value = contaminated;
  why = "contaminated is " + std::to_string(contaminated);
  return true;
}

// "persons", "vehicles": the scene's persons and vehicles, whoever they belong to.
bool FreeplayPlayCountActors(const std::string& name, double& value, std::string& why) {
  const EScene* scene = EScene::Get();
  const int32_t count =
      scene == nullptr ? 0 : name == "persons" ? scene->mPersons.GetCount() : scene->mVehicles.GetCount();
  value = count;
  why = name + " is " + std::to_string(count);
  return true;
}

// "players": the active player records of a running multiplayer match, "turn": the slot whose
// turn it is to order there (-1 while nobody's is); 0 and -1 outside a match (alone, in the
// lobby and while the map loads), so that a play can wait for its match and its turn.
bool FreeplayPlayMatchValue(const std::string& name, double& value, std::string& why) {
  const Game* game = Game::Get();
  const bool match =
      game != nullptr && game->IsMultiplayerSession() && session_kind::IsMatch(game->GetSessionKind());
  int32_t count = 0;
  if (match) {
    for (int slot = 0; slot < Game::kPlayerSlots; ++slot) {
      const MPPlayerInfo* player = game->GetPlayer(slot);
      if (player != nullptr && player->IsActive()) ++count;
    }
  }
  const int32_t result = name == "turn" ? (match ? game->GetTurnPlayer() : -1) : count;
  value = result;
  why = name + " is " + std::to_string(result);
  return true;
}

// "resident": the resident size of the process in whole megabytes, from the second field of
// /proc/self/statm (pages); false where the system does not tell it.
bool FreeplayPlayResidentSize(double& value, std::string& why) {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  unsigned long long size = 0;
  unsigned long long resident = 0;
  const bool read = file != nullptr && std::fscanf(file, "%llu %llu", &size, &resident) == 2;
  if (file != nullptr) std::fclose(file);
  const long page = sysconf(_SC_PAGESIZE);
  if (!read || page <= 0) {
    why = "the resident size is not known";
    return false;
  }
  const unsigned long long megabytes = resident * static_cast<unsigned long long>(page) / (1024ULL * 1024ULL);
  value = static_cast<double>(megabytes);
  why = "resident is " + std::to_string(megabytes) + " MB";
  return true;
}

}  // namespace

bool FreeplayPlayValue(const std::string& name, double& value, std::string& why) {
  if (name == "bodies" && EFreeplay::Running() != nullptr) return FreeplayPlayCountBodies(value, why);
  if ((name == "persons" || name == "vehicles") && EFreeplay::Running() != nullptr)
    return FreeplayPlayCountActors(name, value, why);
  if (name == "resident") return FreeplayPlayResidentSize(value, why);
  if (name == "wrecks" && EFreeplay::Running() != nullptr) {
    const EScene* scene = EScene::Get();
    int32_t wrecks = 0;
    for (auto* node = scene != nullptr ? scene->mVehicles.First() : nullptr; node != nullptr;
         node = scene->mVehicles.Next(node)) {
      const auto* vehicle = dynamic_cast<const EGenericObject*>(node->mValue);
      if (vehicle != nullptr && vehicle->mObjectState == 4) ++wrecks;
    }
    value = wrecks;
    why = "wrecks is " + std::to_string(wrecks);
    return true;
  }
  if (name == "wrecked" && EFreeplay::Running() != nullptr) {
    const EScene* scene = EScene::Get();
    int32_t wrecked = 0;
    for (auto* node = scene != nullptr ? scene->mVehicles.First() : nullptr; node != nullptr;
         node = scene->mVehicles.Next(node)) {
      const auto* vehicle = dynamic_cast<const EGenericObject*>(node->mValue);
      if (vehicle != nullptr && (vehicle->IsSmokingVehicle() || vehicle->IsWrecked() || vehicle->mObjectState == 4))
        ++wrecked;
    }
    value = wrecked;
    why = "wrecked is " + std::to_string(wrecked);
    return true;
  }
  if (name == "players" || name == "turn") return FreeplayPlayMatchValue(name, value, why);
  if (name == "contaminated" && EFreeplay::Running() != nullptr) return FreeplayPlayCountContaminated(value, why);
  if (name == "tutorial") {
    EFreeplay* running = EFreeplay::Running();
    const auto* tutorial = running != nullptr ? dynamic_cast<const EFPObserverTraining*>(
                                                    running->GetObservers().FindByType(EFPObserverTraining::kType))
                                              : nullptr;
    if (tutorial == nullptr) {
      why = "no tutorial runs";
      return false;
    }
    value = tutorial->GetStep();
    why = "tutorial at step " + std::to_string(tutorial->GetStep());
    return true;
  }
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr || !FreeplayPlayIsValue(name)) {
    why = controller == nullptr ? "no freeplay game runs" : "no value " + name;
    return false;
  }
  if (name == "clock") {
    const EScene* scene = EScene::Get();
    if (scene == nullptr) {
      why = "no scene";
      return false;
    }
    const SceneTime& time = scene->GetTimeOfDay();
    value = time.hour * 60 + time.minute;
    char text[48];
    std::snprintf(text, sizeof(text), "clock is %02d:%02d", static_cast<int>(time.hour), static_cast<int>(time.minute));
    why = text;
    return true;
  }
  value = name == "score"     ? controller->GetScore()
          : name == "money"   ? controller->GetMoney()
          : name == "markers" ? const_cast<EFreeplay*>(controller)->GetDestructionMarkers().GetCount()
                              : controller->GetCurrentLevelState();
  std::ostringstream text;
  text << name << " is " << value;
  why = text.str();
  return true;
}

bool FreeplayPlayTaggedFires(const std::string& kind, double& value, std::string& why) {
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) {
    why = "no freeplay game runs";
    return false;
  }
  const EFreeplayEvent* event = controller->FindEventByType(kind.c_str());
  value = event != nullptr && event->GetEventId() >= 0 ? controller->CountBurningObjects(event->GetEventId()) : 0;
  why = std::to_string(static_cast<int>(value)) + " objects of " + kind + " burn";
  return true;
}

bool FreeplayPlayClockNumber(const std::string& word, double& minutes) {
  int hour = 0;
  int minute = 0;
  char end = 0;
  if (std::sscanf(word.c_str(), "%d:%d%c", &hour, &minute, &end) != 2 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || word.find(' ') != std::string::npos || word[0] == '+' || word[0] == '-')
    return false;
  minutes = hour * 60 + minute;
  return true;
}

// "crossing N closed|open": crossing N (0 to 9) of a railway line.
bool FreeplayPlayCrossingKnown(const std::vector<std::string>& words) {
  return words.size() == 3 && words[0] == "crossing" && words[1].size() == 1 && words[1][0] >= '0' &&
         words[1][0] <= '9' && (words[2] == "closed" || words[2] == "open");
}

// Closed: a gate of crossing N of some line is down; open: every line's crossing N that has both
// gates has both up (false without such a crossing).
bool FreeplayPlayCrossingHolds(const std::vector<std::string>& words, std::string& why) {
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return false;
  const int n = words[1][0] - '0';
  bool closed = false, open = false;
  std::string gates;
  for (int32_t index = 0;; ++index) {
    const auto* line = dynamic_cast<const EFPObserverRailway*>(
        controller->GetObservers().FindWatchingByType(EFreeplayObserver::kTypeRailway, index));
    if (line == nullptr) break;
    const EFPObserverRailway::Crossing* crossing = line->GetCrossing(n);
    if (crossing == nullptr || !crossing->HasBothGates()) continue;
    closed = closed || crossing->closedA || crossing->closedB;
    open = open || (!crossing->closedA && !crossing->closedB);
    if (const EGenericObject* engine = line->GetWatchedObject()) {
      char where[96];
      std::snprintf(where, sizeof where, " train at %.0f %.0f%s", static_cast<double>(engine->mPosition.x),
                    static_cast<double>(engine->mPosition.y), line->IsRunning() ? " running" : "");
      gates += where;
    }
  }
  why = "crossing " + words[1] + (closed ? " closed" : open ? " open" : " absent") + gates;
  return words[2] == "closed" ? closed : open && !closed;
}

// "victim|offender|person|leader of KIND arrested" and "victim|person N of KIND arrested": the event's
// tagged person (or the one it follows, or the crowd's leader) is held by an officer.
bool FreeplayPlayArrestedKnown(const std::vector<std::string>& words) {
  if (words.empty() || words.back() != "arrested") return false;
  const std::vector<std::string> selector(words.begin(), words.end() - 1);
  int32_t ordinal = 0;
  if (selector.size() == 4) return FreeplayPlayVictimOrdinal(selector, ordinal);
  return selector.size() == 3 &&
         (words[0] == "victim" || words[0] == "offender" || words[0] == "person" || words[0] == "leader") &&
         words[1] == "of";
}

bool FreeplayPlayArrestedHolds(const std::vector<std::string>& words, std::string& why) {
  const std::vector<std::string> selector(words.begin(), words.end() - 1);
  const EGenericObject* person = FreeplayPlayFindTagged(selector);
  const bool arrested = person != nullptr && person->GetPartnerId() != -1;
  std::string named;
  for (const std::string& word : selector) named += (named.empty() ? "" : " ") + word;
  why = person == nullptr ? "no " + named : arrested ? "arrested" : "not arrested";
  return arrested;
}

// "blackout lamps dark|back" and "blackout crossings blinking|normal": the blackout's lit objects
// that still exist have every lamp off, or every lamp as it was before; its crossings' lights
// that still exist all blink with their triggers on, or none blinks and every trigger is off.
bool FreeplayPlayBlackoutKnown(const std::vector<std::string>& words) {
  return words.size() == 3 && words[0] == "blackout" &&
         ((words[1] == "lamps" && (words[2] == "dark" || words[2] == "back")) ||
          (words[1] == "crossings" && (words[2] == "blinking" || words[2] == "normal")));
}

bool FreeplayPlayBlackoutHolds(const EFreeplay& controller, const std::vector<std::string>& words, std::string& why) {
  const auto* blackout = dynamic_cast<const EFPBlackout*>(controller.GetEventRef(fpevents::kRefBlackout));
  EScene* scene = EScene::Get();
  if (blackout == nullptr || scene == nullptr) {
    why = "no blackout kind";
    return false;
  }
  int32_t matching = 0, other = 0;
  if (words[1] == "lamps") {
    const bool dark = words[2] == "dark";
    for (const EFPBlackout::LitObject& lit : blackout->GetLitObjects()) {
      const EGenericObject* object = scene->FindGenericObject(lit.objectId);
      if (object == nullptr) continue;
      for (size_t i = 0; i < lit.lightIds.size(); ++i) {
        const auto* choice = object->mLightStates.Find(lit.lightIds[i]);
        const bool on = choice == nullptr || choice->mValue != 0;
        const bool before = i >= lit.states.size() || lit.states[i] != 0;
        ++(on == (dark ? false : before) ? matching : other);
      }
    }
    why = std::to_string(matching) + " lamps " + words[2] + ", " + std::to_string(other) + " not";
    return matching > 0 && other == 0;
  }
  const bool blinking = words[2] == "blinking";
  for (const EFPBlackout::Crossing& crossing : blackout->GetCrossings()) {
    const EGenericObject* light = scene->FindGenericObject(crossing.lightId);
    const auto* trigger = static_cast<const ::Trigger*>(scene->FindTrigger(crossing.triggerId));
    if (light == nullptr || trigger == nullptr) continue;
    const bool failed = IsTrafficLightBlinking(*light) && trigger->mActive;
    const bool normal = !IsTrafficLightBlinking(*light) && !trigger->mActive;
    ++((blinking ? failed : normal) ? matching : other);
  }
  why = std::to_string(matching) + " crossing lights " + words[2] + ", " + std::to_string(other) + " not";
  return matching > 0 && other == 0;
}

bool FreeplayPlayConditionKnown(const std::vector<std::string>& words) {
  if (FreeplayPlayArrestedKnown(words)) return true;
  if (FreeplayPlayCrossingKnown(words)) return true;
  if (FreeplayPlayBlackoutKnown(words)) return true;
  if (words.size() == 3 && words[0] == "observer") return words[2] == "present" || words[2] == "gone";
  if (words.size() == 2 && words[0] == "quest") return words[1] == "final";
  if (words.size() == 4 && words[0] == "quest" && words[1] == "task" && words[3] == "done")
    return words[2].find_first_not_of("0123456789") == std::string::npos && words[2] != "0";
  if (words.size() == 3 && words[0] == "event") return words[2] == "active";
  // "score|money|level OP N": the player checks the comparison's own words.
  if (words.size() == 3 && FreeplayPlayIsValue(words[0])) return true;
  if (words.size() == 5 && words[0] == "standing" && words[2] == "at") return true;
  if (words.size() == 2 && words[0] == "markers") return words[1].find_first_not_of("0123456789") == std::string::npos;
  if (words.size() == 4 && words[0] == "event" && words[2] == "finished")
    return words[3] == "ok" || words[3] == "failed" || words[3] == "announced";
  return false;
}

bool FreeplayPlayHolds(const std::vector<std::string>& words, std::string& why) {
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) {
    why = "no freeplay game runs";
    return false;
  }
  if (FreeplayPlayArrestedKnown(words)) return FreeplayPlayArrestedHolds(words, why);
  if (words[0] == "crossing") return FreeplayPlayCrossingHolds(words, why);
  if (FreeplayPlayBlackoutKnown(words)) return FreeplayPlayBlackoutHolds(*controller, words, why);
  if (words[0] == "quest" && words.size() == 2) {
    why = controller->IsCampaignFinalPhase() ? "the quest is solved" : "the quest is not solved";
    return controller->IsCampaignFinalPhase();
  }
  if (words[0] == "quest") {
    const size_t number = std::strtoul(words[2].c_str(), nullptr, 10);
    const std::vector<FreeplayQuestTask>& tasks = controller->GetQuestTasks();
    if (number > tasks.size()) {
      why = "the quest has " + std::to_string(tasks.size()) + " tasks";
      return false;
    }
    why = "task " + words[2] + (tasks[number - 1].done ? " is done" : " is open");
    return tasks[number - 1].done;
  }
  if (words[0] == "standing") {
    // standing PROTOTYPE at X Y: a shown object of the prototype file near the point.
    const EScene* scene = EScene::Get();
    const double x = std::strtod(words[3].c_str(), nullptr), y = std::strtod(words[4].c_str(), nullptr);
    constexpr double kNear = 100.0;
    std::string near;  // what stands there instead
    for (auto* node = scene != nullptr ? scene->mGenericObjects.First() : nullptr; node != nullptr;
         node = scene->mGenericObjects.Next(node)) {
      const auto* object = static_cast<const EGenericObject*>(node->mValue);
      const Prototype* prototype = object->GetPrototype();
      const double dx = object->mPosition.x - x, dy = object->mPosition.y - y;
      if (object->IsHidden() || prototype == nullptr || dx * dx + dy * dy > kNear * kNear) continue;
      const std::string file = prototype->GetFileName().GetText();
      if (BLAnsiCompareNoCase(file.c_str(), words[1].c_str()) == 0) {
        why = words[1] + " stands there";
        return true;
      }
      near += " " + file;
    }
    why = "no " + words[1] + " stands at " + words[3] + " " + words[4] + (near.empty() ? "" : ", but" + near);
    return false;
  }
  if (words[0] == "markers") {
    // The count, and the types still waiting, oldest first.
    EDestructionMarkerQueue& queue = const_cast<EFreeplay*>(controller)->GetDestructionMarkers();
    why = std::to_string(queue.GetCount()) + " markers wait";
    for (int i = 0; i < queue.GetCount(); ++i) why += (i == 0 ? ": type " : ", type ") + std::to_string(queue.Get(i)->GetType());
    return queue.GetCount() == std::strtol(words[1].c_str(), nullptr, 10);
  }
  if (words[0] == "observer") {
    const int32_t type = FindFreeplayPlayObserverType(words[1]);
    const bool present = type >= 0 && controller->HasObserverOfType(type);
    why = words[1] + (present ? " present" : " gone");
    return present == (words[2] == "present");
  }
  // event KIND finished ok|failed|announced, event KIND active
  const EFreeplayEvent* event = controller->FindEventByType(words[1].c_str());
  if (event == nullptr) {
    why = "no event " + words[1];
    return false;
  }
  if (words[2] == "active") {
    why = words[1] + (event->IsActive() ? " active" : " not active");
    return event->IsActive();
  }
  const EFreeplay::EventEnd end = controller->GetLastEnd(*event);
  why = !end.finished ? "not finished" : end.success ? "finished ok" : "finished failed";
  if (end.finished && end.announced) why += " announced";
  if (!end.finished) return false;
  if (words[3] == "announced") return end.announced;
  return end.success == (words[3] == "ok");
}

bool FreeplayPlayReport(std::string& line, std::string& why) {
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) {
    why = "no freeplay game runs";
    return false;
  }
  const EScene* scene = EScene::Get();
  const int32_t hour = scene != nullptr ? scene->GetTimeOfDay().hour : 0;
  const int32_t minute = scene != nullptr ? scene->GetTimeOfDay().minute : 0;
  const EWeatherManager* weather = EWeatherManager::Get();
  const std::string state = weather != nullptr && weather->GetCurrentState() != nullptr
                                ? std::string(weather->GetCurrentStateName().ToNarrow().GetText())
                                : std::string("-");
  char clock[16];
  std::snprintf(clock, sizeof(clock), "%02d:%02d", static_cast<int>(hour), static_cast<int>(minute));
  std::ostringstream text;
  text << "freeplay " << clock << " score " << controller->GetScore() << " money " << controller->GetMoney()
       << " weather " << state;
  line = text.str();
  return true;
}
