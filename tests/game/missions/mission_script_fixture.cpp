/*
 * Turns what a mission asks of its hosts into lists a test can inspect, and puts actors into a
 * scene for its scripts to act on. The hosts append to plain vectors, which the counting and
 * lookup methods scan. AddPerson and AddVehicle need scene_ to exist already, and leave each
 * prototype with the fixture until TearDownScripts. Save and Load use no fixture state, only the
 * mission and file they are given.
 */
#include "tests/game/missions/mission_script_fixture.h"

#include <algorithm>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/missions/mission_factory.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace missiontest {

void RecordingHintHost::PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) {
  (void)voiceFile;
  // The entry is a std::string with its own copy of the characters, so it does not depend on the
  // converted narrow text.
  hints.emplace_back(textId.ToNarrow().GetText());
}

void RecordingHintHost::QueueSupervisorMessage(const BLWString& name) {
  messages.emplace_back(name.ToNarrow().GetText());
}

void RecordingProgressHost::OnMissionCreated(EMission* mission) {
  // With no game the mission is neither stored nor freed here, and GetCurrentMission then returns
  // null.
  if (Game* game = Game::Get()) game->SetMission(mission);
}

EMission* RecordingProgressHost::GetCurrentMission() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

void RecordingProgressHost::QueueSupervisorMessage(const BLWString& name) {
  messages.emplace_back(name.ToNarrow().GetText());
}

int RecordingProgressHost::Dispatched(int32_t type) const {
  // Repeats count separately: after dispatches of types 3, 5 and 3, Dispatched(3) is 2 and
  // Dispatched(4) is 0.
  return static_cast<int>(std::count(dispatched.begin(), dispatched.end(), type));
}

int RecordingProgressHost::Messages(const char* name) const {
  // Compares whole strings by content, case included, so part of a message name does not match.
  return static_cast<int>(std::count(messages.begin(), messages.end(), name));
}

bool RecordingAchievements::IsAchieved(int32_t index) const {
  for (int32_t unlockedIndex : unlocked)
    if (unlockedIndex == index) return true;
  return false;
}

MissionScriptFixture::MissionScriptFixture() = default;
// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the complete types.
MissionScriptFixture::~MissionScriptFixture() = default;

void MissionScriptFixture::SetUpScripts(std::initializer_list<const char*> commandNames) {
  EPerson::RegisterClass();
  EVehicle::RegisterClass();
  EPath::RegisterClass();
  VirtualObject::RegisterClass();
  commands = std::make_unique<ECommandRegistry>();
  for (const char* name : commandNames) new ECommand(name);
  RegisterMissionScripts();
  MusicPlayer::Create();
  device = std::make_unique<FSDeviceLocal>();
}

void MissionScriptFixture::TearDownScripts(int32_t missionNumber) {
  // The scene must go before the prototypes are cleared below, since its actors were constructed
  // with raw pointers to them.
  game_.reset();
  scene_.reset();
  RegisterMissionCreator(missionNumber, nullptr);
  RegisterMissionCreator(0, nullptr);
  MusicPlayer::Destroy();
  device.reset();
  commands.reset();
  prototypes.clear();
  vehiclePrototypes.clear();
}

EPerson* MissionScriptFixture::AddPerson(const char* name, int32_t role) {
  auto prototype =
      std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"test"), BLWString(u"test.zqp"));
  // Set before the person is constructed, so the constructor already sees the role.
  prototype->mRole = role;
  auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype.get()), false));
  person->SetName(BLString(name).ToWide());
  // Moving the unique_ptr leaves the prototype at the same address, so the pointer given to the
  // person stays valid even when the vector grows.
  prototypes.push_back(std::move(prototype));
  return person;
}

EVehicle* MissionScriptFixture::AddVehicle(const char* name, int32_t type, int32_t passengers, int32_t transports) {
  auto prototype =
      std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"testcar"), BLWString(u"testcar.zqp"));
  prototype->mTaskType = type;
  prototype->mNumPassengers = passengers;
  prototype->mNumTransports = transports;
  prototype->mMaterial = "Car";
  auto* vehicle = static_cast<EVehicle*>(scene_->AddActor(new EVehicle(prototype.get()), false));
  vehicle->SetName(BLString(name).ToWide());
  vehiclePrototypes.push_back(std::move(prototype));
  return vehicle;
}

bool MissionScriptFixture::Save(EMission& mission, const std::string& file) {
  BLArchive out;
  if (!out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE)) return false;
  out.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  const bool saved = mission.SerializeTo(out);
  // Close comes first in the condition so that it also runs when serializing failed; the result is
  // true only if both succeeded.
  return out.Close() && saved;
}

bool MissionScriptFixture::Load(EMission& mission, const std::string& file) {
  BLArchive in;
  if (!in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
  // Must match the version Save sets, so that the record is read in the form it was written.
  in.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  return mission.SerializeFrom(in);
}

}  // namespace missiontest
