/*
 * Registers console commands whose printed lines a test can read. Some act and answer at once; the
 * lobby start and the door watch only fill a record (gArmedStart, gDoorWatch) and report that they
 * are armed. MultiplayerNetwork::ReceiveMessages calls the two poll functions after the transports
 * have been updated, and those carry the request to its end and clear the record. Each record
 * holds one request, so arming again replaces the pending one.
 */
#include "game/multiplayer/match_test_commands.h"

#include <cstdio>
#include <cstdlib>

#include "audio/mixer.h"
#include "audio/soundsystem.h"
#include "baselib/blstring.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/lobby.h"
#include "game/objects/door_animator.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/scene/session_kind.h"
#include "game/vehicles/vehicle.h"

namespace {

// One pending lobby start. CmdTestLobbyStart fills it by position, so the field order (armed,
// players, kind, map) has to stay in step with that initializer.
struct ArmedStart {
  bool armed = false;
  int players = 0;
  int32_t kind = 0;
  BLWString map;
};

ArmedStart gArmedStart;

// The mixing window of a door watch, in seconds.
constexpr double kWatchSeconds = 1.0;

// One door watch in two phases: while opened is false it looks for the first movement of a door,
// afterwards it waits for the window of mixed sound to pass and prints the closing line.
struct DoorWatch {
  bool armed = false;
  BLString prototype;
  // The mix's peak over the window as of the last step without an open door.
  int quietPeak = 0;
  // Once a door opened: the vehicle and the mixed frames then.
  bool opened = false;
  // Kept as an id and not a pointer, because the vehicle may leave the scene before the window has
  // passed.
  int32_t vehicleId = -1;
  // Counted in mixed frames and not in clock time, so the window covers sound that was really
  // mixed.
  int64_t openedAt = 0;
};

DoorWatch gDoorWatch;

// The first vehicle of the scene made from the prototype file (any case), or null.
EVehicle* FirstVehicleOf(const BLString& prototype) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    const Prototype* made = vehicle != nullptr ? vehicle->GetPrototype() : nullptr;
    if (made != nullptr && made->GetFileName() == prototype) return vehicle;
  }
  return nullptr;
}

// The most advanced state of the vehicle's turning doors (closed when none moved).
int32_t DoorState(const EVehicle& vehicle) {
  int32_t state = DoorAnimator::kClosed;
  for (const auto& [id, animator] : vehicle.mDoorAnims)
    if (animator != nullptr && animator->mState != DoorAnimator::kClosed) state = animator->mState;
  return state;
}

int MixPeak(double seconds) {
  const AMixer* mixer = AMixer::Get();
  return mixer != nullptr ? mixer->GetRecentPeak(seconds) : 0;
}

int64_t MixedFrames() {
  const AMixer* mixer = AMixer::Get();
  return mixer != nullptr ? mixer->GetMixedFrames() : 0;
}

// Without a mixer the rate, the frames and the peak are all 0, so a watch still ends: 0 - 0 < 0 is
// false on the step after the opening, and the peak printed is 0.
int MixRate() {
  const AMixer* mixer = AMixer::Get();
  return mixer != nullptr ? mixer->GetMixFormat().sampleRate : 0;
}

// A whole number from start to end of the text, else false.
bool WholeNumber(const BLString& text, long& value) {
  const char* begin = text.GetText();
  // An empty text is refused here because strtol would give 0 and stop at its end, which looks
  // like a whole number.
  if (begin == nullptr || *begin == '\0') return false;
  char* end = nullptr;
  // The end pointer stops where the number does: "12" ends at the terminator and passes, "12a"
  // stops at the a and fails. The value is written in both cases, so use it only after true.
  value = std::strtol(begin, &end, 10);
  return end != nullptr && *end == '\0';
}

// The players holding the lobby under a name (the host's own record included).
int NamedPlayers(const Game& game) {
  int named = 0;
  for (int slot = 0; slot < Game::kPlayerSlots; ++slot) {
    const MPPlayerInfo* player = game.GetPlayer(slot);
    if (player != nullptr && player->IsActive() && !player->GetName().IsEmpty()) ++named;
  }
  return named;
}

bool CmdTestLobbyStart(const BLString& text) {
  const BLCmdArgs args(text);
  long players = 0;
  long kind = 0;
  if (args.GetCount() != 3 || !WholeNumber(args.GetArg(0), players) || !WholeNumber(args.GetArg(1), kind)) {
    BLConsolePrintf("?usage: test_lobbystart PLAYERS KIND MAP");
    return false;
  }
  const BLWString map = args.GetArg(2).ToWide();
  // Checked when the command is typed, so that a wrong request fails at once and not steps later
  // in the poll.
  if (!IsMatchMapRequest(static_cast<int32_t>(kind), static_cast<int32_t>(players), map)) {
    BLConsolePrintf("?test_lobbystart: no match of kind %ld for %ld players on '%s'", kind, players,
                    args.GetArg(2).GetText());
    return false;
  }
  const Game* game = Game::Get();
  if (game == nullptr || game->GetSessionKind() != session_kind::kHostLobby) {
    BLConsolePrintf("!lobby not running");
    return false;
  }
  gArmedStart = ArmedStart{true, static_cast<int>(players), static_cast<int32_t>(kind), map};
  BLConsolePrintf("lobby start armed for %ld players", players);
  return true;
}

bool CmdTestNetTranscript(const BLString& text) {
  const BLCmdArgs args(text);
  if (args.GetCount() != 1) {
    BLConsolePrintf("?usage: test_net_transcript TAG");
    return false;
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) {
    BLConsolePrintf("?test_net_transcript: no scene");
    return false;
  }
  const char* tag = args.GetArg(0).GetText();
  int lines = 0;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
    const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
    // Objects without a prototype get no line and do not count in the total.
    if (prototype == nullptr) continue;
    BLConsolePrintf("netscene %s object %d %s", tag, object->GetId(), prototype->GetFileName().GetText());
    ++lines;
  }
  for (ActorRegistry* registry : {&scene->mVehicles, &scene->mPersons}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      const auto* unit = dynamic_cast<const EGenericObject*>(node->mValue);
      if (unit == nullptr) continue;
      // The name's text may be null, which %s must not be given, so an empty text stands in for
      // it.
      BLConsolePrintf("netscene %s unit %d %.1f %.1f player %d %s", tag, unit->GetId(),
                      static_cast<double>(unit->mPosition.x), static_cast<double>(unit->mPosition.y),
                      unit->GetPlayer(), unit->GetName().GetText() != nullptr ? unit->GetName().GetText() : "");
      ++lines;
    }
  }
  BLConsolePrintf("netscene %s end %d", tag, lines);
  return true;
}

bool CmdTestDoorOpen(const BLString& text) {
  const BLCmdArgs args(text);
  if (args.GetCount() != 1) {
    BLConsolePrintf("?usage: test_door_open PROTOTYPE");
    return false;
  }
  EVehicle* vehicle = FirstVehicleOf(args.GetArg(0));
  // Null is passed on from step to step: no vehicle, a prototype of another class or no door child
  // leaves door null and ends in the one message below. A door found therefore proves that vehicle
  // is set.
  const auto* prototype = vehicle != nullptr ? dynamic_cast<const VehiclePrototype*>(vehicle->GetPrototype()) : nullptr;
  const EPrototypeDoor* door = nullptr;
  if (prototype != nullptr)
    for (const PrototypeChild* child : prototype->mDoors)
      if (door == nullptr) door = dynamic_cast<const EPrototypeDoor*>(child);
  if (door == nullptr) {
    BLConsolePrintf("?test_door_open: no vehicle with a door made from '%s'", args.GetArg(0).GetText());
    return false;
  }
  vehicle->OpenDoor(door->mActionType, 1.0f, nullptr);
  BLConsolePrintf("netdoor open %d %d", vehicle->GetId(), door->mActionType);
  return true;
}

bool CmdTestSample3d(const BLString& text) {
  const BLCmdArgs args(text);
  EScene* scene = EScene::Get();
  ESoundSystem* sounds = ESoundSystem::Get();
  if (args.GetCount() != 1 || scene == nullptr || sounds == nullptr) {
    BLConsolePrintf("?usage: test_sample3d FILE (with a scene and the sound system)");
    return false;
  }
  const eng::Vec4& at = scene->mCameraStartPos;
  const int handle = sounds->PlaySample3D(args.GetArg(0).ToWide().GetText(), at.x, at.y, at.z, false);
  BLConsolePrintf("netsample %d", handle);
  // Handle 0 counts as a sound that did not start, so the command fails although its line is
  // printed.
  return handle != 0;
}

bool CmdTestWatchDoor(const BLString& text) {
  const BLCmdArgs args(text);
  if (args.GetCount() != 1) {
    BLConsolePrintf("?usage: test_watch_door PROTOTYPE");
    return false;
  }
  // Starts from a fresh record, so a watch already in its second phase does not pass on its
  // vehicle or frame count.
  gDoorWatch = DoorWatch{};
  gDoorWatch.armed = true;
  gDoorWatch.prototype = args.GetArg(0);
  BLConsolePrintf("door watch armed for %s", gDoorWatch.prototype.GetText());
  return true;
}

bool CmdTestMixPeak(const BLString& text) {
  const BLCmdArgs args(text);
  long ms = 0;
  if (args.GetCount() != 1 || !WholeNumber(args.GetArg(0), ms) || ms <= 0) {
    BLConsolePrintf("?usage: test_mixpeak MS");
    return false;
  }
  // Milliseconds become seconds: 250 gives 0.25.
  BLConsolePrintf("mixpeak %d", MixPeak(static_cast<double>(ms) / 1000.0));
  return true;
}

BLConsoleCommand gCmdTestLobbyStart("test_lobbystart", CmdTestLobbyStart);
BLConsoleCommand gCmdTestNetTranscript("test_net_transcript", CmdTestNetTranscript);
BLConsoleCommand gCmdTestDoorOpen("test_door_open", CmdTestDoorOpen);
BLConsoleCommand gCmdTestSample3d("test_sample3d", CmdTestSample3d);
BLConsoleCommand gCmdTestWatchDoor("test_watch_door", CmdTestWatchDoor);
BLConsoleCommand gCmdTestMixPeak("test_mixpeak", CmdTestMixPeak);

}  // namespace

void PollTestLobbyStart() {
  if (!gArmedStart.armed) return;
  Game* game = Game::Get();
  if (game == nullptr || game->GetSessionKind() != session_kind::kHostLobby) {
    // The lobby closed otherwise (the host left): nothing is started later.
    gArmedStart = ArmedStart{};
    return;
  }
  // Waits for a later step while names are missing; more players than asked for start the game
  // too.
  if (NamedPlayers(*game) < gArmedStart.players) return;
  const ArmedStart start = gArmedStart;
  // Disarmed before the start, so a start that fails is reported once and not tried again on the
  // next step.
  gArmedStart = ArmedStart{};
  if (!GetOwnLobby().StartGame(start.kind, start.map)) BLConsolePrintf("?test_lobbystart: the lobby did not start");
}

void PollTestDoorWatch() {
  DoorWatch& watch = gDoorWatch;
  if (!watch.armed) return;
  if (!watch.opened) {
    const EVehicle* vehicle = FirstVehicleOf(watch.prototype);
    // A vehicle that does not exist yet counts as a closed door, so the watch may be armed before
    // the vehicle is made. The peak is refreshed on each of these steps; the step that sees the
    // door open leaves it alone, which keeps the value from before the movement.
    if (vehicle == nullptr || DoorState(*vehicle) == DoorAnimator::kClosed) {
      watch.quietPeak = MixPeak(kWatchSeconds);
      return;
    }
    watch.opened = true;
    watch.vehicleId = vehicle->GetId();
    watch.openedAt = MixedFrames();
    BLConsolePrintf("netwatch door %d opening before %d", watch.vehicleId, watch.quietPeak);
    return;
  }
  // At a mix rate of 44100 the window is 1.0 * 44100 = 44100 frames after the opening.
  if (MixedFrames() - watch.openedAt < static_cast<int64_t>(kWatchSeconds * MixRate())) return;
  EScene* scene = EScene::Get();
  // The vehicle is looked up anew by its id; if it has left the scene the state is printed as -1.
  const EVehicle* vehicle = scene != nullptr ? dynamic_cast<const EVehicle*>(scene->FindVehicle(watch.vehicleId)) : nullptr;
  BLConsolePrintf("netwatch door %d %d after %d", watch.vehicleId,
                  vehicle != nullptr ? DoorState(*vehicle) : -1, MixPeak(kWatchSeconds));
  // Disarms the watch, since watch refers to the global record.
  watch = DoorWatch{};
}
