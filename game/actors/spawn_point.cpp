#include "game/actors/spawn_point.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "engine/profiling.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/force_common.h"
#include "game/actors/map_logic_units.h"
#include "game/actors/path.h"
#include "game/actors/stream_bytes.h"
#include "game/missions/mission.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

using forces::ReadFloat;
using forces::WriteFloat;

// Versions up to this one keep their three names as narrow text; the initial speed comes with
// the next, the civilian behaviour with the one after.
constexpr uint32_t kNarrowNamesVersion = 258;
constexpr uint32_t kSpeedVersion = 257;
constexpr uint32_t kBehaviourVersion = 258;
constexpr float kSpawnGroundLift = 150.0f;
// The house lookup's trace and the fire-check reach.
constexpr float kSpawnTraceAbove = 5000.0f;
constexpr float kSpawnTraceBelow = 200.0f;
constexpr float kFireCheckReach = 200.0f;
constexpr int kSpawnHouseTraceFilter = 0x2000;
// A spawned object with a model is tested as its box widened by 10 each way; one without as a
// square of half-size 32 in the grid.
constexpr float kBoxMargin = 10.0f;
constexpr float kSquareHalf = 32.0f;
constexpr float kHouseHeightLift = 10000.0f;
constexpr float kGroundProbe = 100.0f;
// Kinds a spawn square must keep free: objects, houses, vehicles and persons, and without a
// house of its own also enterable houses.
constexpr uint32_t kBlockingKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON;
// Roles and animal behaviours.
constexpr int kSpawnCivilianRole = 1;
constexpr int kSpawnAnimalRole = 5;
constexpr int kFlyingPlacement = 6;
// Archive entries and map entries read one by one hold at least this many bytes each (a wide
// string's count and zero unit, a float).
constexpr int64_t kLeastStreamEntry = 10;

Actor* MakeSpawnPoint() { return new SpawnPoint(); }

// A person object's spawned-role details: its role type and the interface behind it.
bool IsFlyingAnimal(MapLogicPerson& person) {
  const int behaviour = person.GetAnimalBehaviour();
  return behaviour == 7 || behaviour == 8 || behaviour == 9;
}

// The path of that name among the scene's paths, or null (an empty name finds none).
EPath* FindPathNamed(const BLWString& name) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || name.IsEmpty()) return nullptr;
  return dynamic_cast<EPath*>(scene->FindPathByName(name.GetText()));
}

EPath* FindPathById(int32_t id) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || id == -1) return nullptr;
  return dynamic_cast<EPath*>(scene->FindPath(id));
}

// The running mission whose spawn hooks are told, or null.
EMission* PlayedMission() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() && !GetSceneEditor().Exists() ? session.GetMission() : nullptr;
}

// The client side of a multiplayer game, where the host decides what appears.
bool IsMirroringSide(const SceneGameSession& session) {
  return IsClientSession(session) || (session.Exists() && session.GetSessionKind() > 12);
}

// The model's box of a prototype's resident model; false without one.
bool GetModelBox(const Prototype& prototype, eng::BoundingBox& box) {
  const auto* entity = dynamic_cast<const eng::ModelEntity*>(prototype.mPersistentEntity);
  if (entity == nullptr || entity->GetModel() == nullptr) return false;
  box = entity->GetModel()->GetBounds();
  return true;
}

}  // namespace

SpawnPoint::SpawnPoint() : Actor(AK_SPAWN_POINT) {}

SpawnPoint::~SpawnPoint() { mEntries.clear(); }

void SpawnPoint::RegisterClass() { RegisterActorClass(AK_SPAWN_POINT, &MakeSpawnPoint); }

// ---------------------------------------------------------------------------------------------
// Settings

void SpawnPoint::SetActive(bool active, bool restart) {
  if (active && !mActive && restart) mCountdown = 0.0f;
  mActive = active;
}

void SpawnPoint::SetPosition(const eng::Vec4& position) {
  mPosition = Point(GetSceneRouteFinder().SnapPointToGround({position.x, position.y, position.z + kSpawnGroundLift}));
}

void SpawnPoint::AddEntry(Prototype* prototype, float weight) {
  if (prototype == nullptr) return;
  prototype->CreatePersistentModel();
  mEntries.push_back({prototype, weight});
}

// ---------------------------------------------------------------------------------------------
// The house lookup

void SpawnPoint::FindHouse() {
  if (mHouseLookupDone) return;
  mHouseLookupDone = true;
  if (!GetSceneFreeplay().IsRunning()) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const eng::Vec3 position = Xyz(mPosition);
  SceneWorld::EntityHit hit;
  if (GetSceneWorld().TraceEntity(position + eng::Vec3{0.0f, 0.0f, kSpawnTraceAbove},
                                  position - eng::Vec3{0.0f, 0.0f, kSpawnTraceBelow}, kSpawnHouseTraceFilter, hit)) {
    EGenericObject* object = scene->FindObjectByEntity(hit.entity);
    if (object == nullptr && hit.carrier != nullptr) object = scene->FindObjectByEntity(hit.carrier);
    if (object != nullptr) {
      if (object->GetKind() == AK_OPEN_HOUSE) {
        mHouse = object->GetId();
      } else if (object->mOwnerHouseID != -1) {
        mHouse = object->mOwnerHouseID;
      }
    }
    return;
  }
  // A "firecheck..." point (any case) watches the houses beside it.
  std::string prefix = GetName().GetText() != nullptr ? GetName().GetText() : "";
  if (prefix.size() < 9) return;
  prefix.resize(9);
  if (BLAnsiCompareNoCase(prefix.c_str(), "firecheck") != 0) return;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(position.x, position.y, position.z, kFireCheckReach, AK_HOUSE | AK_OPEN_HOUSE)) return;
  grid.mResultsInUse = true;
  for (Actor* house : grid.GetResults())
    if (house->GetEdgeDistance2DToPoint(position) < kFireCheckReach) mFireCheckHouse = house->GetId();
  grid.mResultsInUse = false;
}

bool SpawnPoint::HouseBurns(int32_t id) {
  if (id == 0) return false;
  const EScene* scene = EScene::Get();
  const EGenericObject* house = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  return house != nullptr && house->IsBurning();
}

// ---------------------------------------------------------------------------------------------
// Spawning

void SpawnPoint::Update() {
  eng::ProfileScope scope("Spawn points");
  if (IsMirroringSide(GetSceneGameSession())) return;
  Spawn();
}

int SpawnPoint::ChooseEntry(int r) const {
  const int count = static_cast<int>(mEntries.size());
  if (count == 0) return -1;
  int chosen = 0;
  if (count > 1) {
    float sum = 0.0f;
    for (const Entry& entry : mEntries) sum += entry.weight;
    float x = sum * static_cast<float>(r) / static_cast<float>(kBLRand15Max);
    chosen = -1;
    for (int k = 0; k < count; ++k) {
      const float weight = mEntries[static_cast<size_t>(k)].weight;
      if (!(x > 0.0f) || !(weight < x)) {
        chosen = k;
        break;
      }
      x -= weight;
    }
    if (chosen < 0) return -1;
    // Never the same prototype twice in a row: the next entry instead.
    if (mEntries[static_cast<size_t>(chosen)].prototype == mLastPrototype) chosen = (chosen + 1) % count;
  }
  return chosen;
}

void SpawnPoint::ReportBlocked() {
  SceneFreeplay& freeplay = GetSceneFreeplay();
  if (freeplay.IsRunning()) freeplay.OnSpawnBlocked(this);
  if (mPath != nullptr) {
    BLConsolePrintf("?SpawnPoint \"%s\": Assigned path \"%s\" is blocked.", GetName().GetText(),
                    mPath->GetName().GetText());
  } else {
    BLConsolePrintf("?SpawnPoint \"%s\" is blocked.", GetName().GetText());
  }
}

void SpawnPoint::Spawn() {
  // 1-2. The countdown; the next attempt is due about an interval after this one was due.
  if (!mActive || mEntries.empty()) return;
  mCountdown -= GetSceneGameSession().GetTickLength();
  if (mCountdown > 0.0f) return;
  const int r = BLRand15();
  mCountdown += mInterval + (1.0f - static_cast<float>(r) / 16383.0f) * mIntervalVariation;
  // 3-4. The house, and the freeplay throttle.
  FindHouse();
  SceneFreeplay& freeplay = GetSceneFreeplay();
  if (freeplay.IsRunning() && freeplay.ShouldSkipSpawn(mType)) return;
  // 5. The prototype.
  const int chosen = ChooseEntry(mEntries.size() > 1 ? BLRand15() : 0);
  if (chosen < 0) return;
  Prototype* prototype = mEntries[static_cast<size_t>(chosen)].prototype;
  // 6. The place: the point itself, or the nearest node of the path.
  eng::Vec3 position = Xyz(mPosition);
  const Polygon* nodes = nullptr;
  int nearest = -1;
  if (mPath != nullptr) {
    nodes = mPath->mType == EPath::kBackward ? mPath->GetOtherPointList() : mPath->GetPointList();
    if (nodes == nullptr || nodes->GetPointCount() == 0) {
      BLConsolePrintf("?SpawnPoint \"%s\": Assigned path \"%s\" has no nodes.", GetName().GetText(),
                      mPath->GetName().GetText());
      return;
    }
    float best = 0.0f;
    for (int k = 0; k < nodes->GetPointCount(); ++k) {
      const float d = (nodes->GetPoint(k)->Position() - Xyz(mPosition)).LengthSquared();
      if (nearest < 0 || d < best) {
        best = d;
        nearest = k;
      }
    }
    if (mSpawnAtPath) position = nodes->GetPoint(nearest)->Position();
  }
  // 7. Nothing comes out of a burning house.
  if (HouseBurns(mHouse) || HouseBurns(mFireCheckHouse)) return;
  // 8. The mover column, which the mission may choose.
  int32_t column = prototype->mTerrainClass;
  int32_t given = kNoColumn;
  if (EMission* mission = PlayedMission()) {
    int32_t asked = kNoColumn;
    if (mission->IsSpawnBlocked(this, prototype, asked)) {
      column = asked;
      given = asked;
    }
  }
  // 9. The facing: along the path from the place, or +x.
  eng::Vec3 facing{1.0f, 0.0f, 0.0f};
  if (nodes != nullptr && nodes->GetPointCount() >= 2) {
    if (mSpawnAtPath) {
      if (nearest + 1 < nodes->GetPointCount()) facing = nodes->GetPoint(nearest + 1)->Position() - position;
    } else {
      facing = nodes->GetPoint(nearest)->Position() - position;
    }
  }
  const float yaw = std::atan2(facing.y, facing.x);
  const bool routeTest = mPath == nullptr || mPath->mCollisionMode != EPath::kIgnore;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  bool blocked = false;
  eng::BoundingBox box;
  if (GetModelBox(*prototype, box)) {
    const eng::Vec3 size = box.max - box.min;
    const eng::Vec3 half{size.x * 0.5f + kBoxMargin, size.y * 0.5f + kBoxMargin, size.z * 0.5f};
    const float probe =
        GetSceneFreeplay().IsRunning() && mHouse != 0 && mType == SPT_PERSON ? kHouseHeightLift : kGroundProbe;
    const float ground = scene->mGrid.GetGroundHeight({position.x, position.y, position.z + probe});
    const eng::Vec3 centre{position.x, position.y, ground + half.z};
    if (routeTest) blocked = GetSceneRouteFinder().HasBoxCollision(half, centre, eng::RotationZ(yaw), column, 0);
  } else if (routeTest) {
    // 10. Without a model: anything standing in the grid cells of the square.
    const uint32_t kinds = mHouse != 0 ? kBlockingKinds : kBlockingKinds | AK_OPEN_HOUSE;
    blocked = scene->mGrid.HasObjectInSquare(position.x, position.y, position.z, kSquareHalf, kinds);
  }
  // 11. A blocked attempt waits for the next interval.
  if (blocked) {
    ReportBlocked();
    return;
  }
  // 12-16.
  CreateObject(prototype, position, yaw, given);
  mLastPrototype = prototype;
}

void SpawnPoint::CreateObject(Prototype* prototype, const eng::Vec3& at, float yaw, int32_t column) {
  EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr ? scene->AddObjectFromPrototype(prototype, -1) : nullptr;
  if (actor == nullptr || !IsGameObjectKind(actor->GetKind())) return;
  auto* object = static_cast<EGenericObject*>(actor);
  const bool person = object->GetKind() == AK_PERSON;
  const bool vehicle = object->GetKind() == AK_VEHICLE;
  // 12. Name, place and heading; a person spawned in a house starts high above the ground.
  if (person) object->ClearFlag(OF_SHOOTABLE);
  object->SetName(GetWideName());
  eng::Vec3 position = at;
  if (mHouse != 0) position.z += kHouseHeightLift;
  // An object that places itself nowhere (a person) keeps its height in its offset: without it
  // a newcomer in the open would stand at the map's zero height, under a raised terrain. (One
  // spawned in a house keeps the way the house takes it in.)
  if (mHouse == 0 && object->mPlacement == EGenericObject::kPlaceNone) object->mHeightOffset = position.z;
  object->SetTransformAndPlace(position, eng::RotationZ(yaw));
  if (column != kNoColumn) object->mTerrainClass = column;
  // 13. A person enters the house below it; a flying animal takes to the air.
  MapLogicPerson* details = person ? AsMapLogicPerson(object) : nullptr;
  if (person) {
    EGenericObject* below = object->FindObjectBelow(object->mPosition, true);
    if (HouseOccupant* occupant = AsHouseOccupant(object); occupant != nullptr && below != nullptr)
      occupant->SetOpenHouse(static_cast<EOpenHouse*>(below));
    if (details != nullptr && object->GetRoleType() == kSpawnAnimalRole && IsFlyingAnimal(*details)) {
      object->SetPlacement(kFlyingPlacement);
      if (column == kNoColumn) object->mTerrainClass = kAirplaneColumn;
      details->MarkSpawnedAnimal();
    }
  }
  // 14. Along the path.
  if (mPath != nullptr) object->SetPath(mPath, true, mInitialSpeed, false);
  // 15. The mission hears of the newcomer.
  const BLWString pathName = mPath != nullptr ? mPath->GetWideName() : BLWString();
  const char16_t* hookPath = mPath != nullptr ? pathName.GetText() : nullptr;
  EMission* mission = PlayedMission();
  if (person) {
    if (details != nullptr) {
      if (object->GetRoleType() == kSpawnCivilianRole) details->SetCivilianBehaviour(mCivilianBehaviour);
      if (mPath != nullptr) {
        details->SetPathNameW(pathName);
        if (mEscapePath != nullptr) details->SetEscapePathNameW(mEscapePath->GetWideName());
      }
    }
    if (mission != nullptr) mission->OnPersonSpawned(object, hookPath);
  } else if (vehicle) {
    if (mPath != nullptr) {
      if (MapLogicVehicle* link = AsMapLogicVehicle(object)) link->SetPathNameW(pathName);
      const int own = object->GetTerrainClass();
      if (column == kNoColumn && own != kBoatColumn && own != kShipColumn) object->mTerrainClass = kTrafficColumn;
    }
    if (mission != nullptr) mission->OnVehicleSpawned(object, hookPath);
  } else if (mission != nullptr) {
    mission->OnObjectSpawned(object, this, hookPath);
  }
}

// ---------------------------------------------------------------------------------------------
// Stored forms

Prototype* SpawnPoint::FetchPrototype(const BLWString& fileName) {
  PrototypeLookup* lookup = GetPrototypeLookup();
  Prototype* prototype = nullptr;
  if (lookup != nullptr && BLUrlStaysInDevice(fileName.GetText())) prototype = lookup->GetPrototype(fileName);
  if (prototype == nullptr) {
    BLConsolePrintf("!Prototype \"%s\" used at spawnpoint \"%s\" not defined.", fileName.ToNarrow().GetText(),
                    GetName().GetText());
  }
  return prototype;
}

bool SpawnPoint::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const uint8_t flags[2] = {static_cast<uint8_t>(mActive ? 1 : 0), static_cast<uint8_t>(mSpawnAtPath ? 1 : 0)};
  const BLWString path = mPath != nullptr ? mPath->GetWideName() : BLWString();
  const BLWString escape = mEscapePath != nullptr ? mEscapePath->GetWideName() : BLWString();
  bool ok = WriteStreamUInt32(file, RecordVersion::kSpawnPoint) &&
            WriteStreamUInt32(file, static_cast<uint32_t>(mType)) && WriteFloat(file, mInterval) &&
            WriteFloat(file, mIntervalVariation) && WriteStreamBytes(file, flags, 2) &&
            WriteStreamWString(file, path) && WriteStreamWString(file, escape) &&
            WriteStreamVector(file, Xyz(mPosition)) && WriteFloat(file, mEditorRadius) &&
            WriteStreamUInt32(file, static_cast<uint32_t>(mEntries.size()));
  for (const Entry& entry : mEntries)
    ok = ok && WriteStreamWString(file, entry.prototype->mFileName) && WriteFloat(file, entry.weight);
  return ok && WriteFloat(file, mInitialSpeed) && WriteStreamUInt32(file, static_cast<uint32_t>(mCivilianBehaviour));
}

bool SpawnPoint::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("SpawnPoint");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?SpawnPoint %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kSpawnPoint) {
    BLConsolePrintf("?SpawnPoint %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  // The names are narrow text up to version 258.
  auto readName = [file, version](BLWString& out) {
    if (version > kNarrowNamesVersion) return ReadStreamWString(file, out);
    BLString narrow;
    if (!ReadStreamString(file, narrow)) return false;
    out = narrow.ToWide();
    return true;
  };
  uint32_t type = SPT_VEHICLE, count = 0, behaviour = 0;
  float interval = 10.0f, variation = 5.0f, radius = 100.0f, speed = 5.0f;
  uint8_t flags[2] = {1, 1};
  BLWString pathName, escapeName;
  eng::Vec3 position;
  bool ok = ReadStreamUInt32(file, type) && ReadFloat(file, interval) && ReadFloat(file, variation) &&
            ReadStreamBytes(file, flags, 2) && readName(pathName) && readName(escapeName) &&
            ReadStreamVector(file, position) && ReadFloat(file, radius) && ReadStreamUInt32(file, count);
  // The entries: a count the rest of the record cannot hold fails before anything is read.
  const int64_t left = ok ? static_cast<int64_t>(file->GetSize()) - file->GetPosition() : 0;
  if (ok && static_cast<int64_t>(count) * kLeastStreamEntry > left) ok = false;
  std::vector<std::pair<BLWString, float>> stored;
  for (uint32_t k = 0; ok && k < count; ++k) {
    BLWString name;
    float weight = 0.0f;
    ok = readName(name) && ReadFloat(file, weight);
    if (ok) stored.emplace_back(name, weight);
  }
  if (ok && version >= kSpeedVersion) ok = ReadFloat(file, speed);
  if (ok && version >= kBehaviourVersion) ok = ReadStreamUInt32(file, behaviour);
  if (!ok) {
    BLConsolePrintf("?SpawnPoint %d: the record is cut short or damaged", mID);
    return false;
  }
  mType = static_cast<int32_t>(type);
  mInterval = interval;
  mIntervalVariation = variation;
  mActive = flags[0] != 0;
  mSpawnAtPath = flags[1] != 0;
  mPosition = Point(position);
  mEditorRadius = radius;
  mInitialSpeed = speed;
  mCivilianBehaviour = static_cast<int32_t>(behaviour);
  mPath = FindPathNamed(pathName);
  if (mPath == nullptr) {
    BLConsolePrintf("!Illegal path \"%s\" defined for Spawnpoint \"%s\".", pathName.ToNarrow().GetText(),
                    GetName().GetText());
  }
  mEscapePath = FindPathNamed(escapeName);
  mEntries.clear();
  mLastPrototype = nullptr;
  for (const auto& [name, weight] : stored) AddEntry(FetchPrototype(name), weight);
  mHouseLookupDone = false;
  if (mType == SPT_VEHICLE && mPath != nullptr) mPath->mSpawnPath = true;
  return true;
}

bool SpawnPoint::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  archive.WriteInt32(mType);
  archive.WriteFloat(mInterval);
  archive.WriteFloat(mIntervalVariation);
  archive.WriteFloat(mCountdown);
  archive.WriteBool(mActive);
  archive.WriteBool(mSpawnAtPath);
  archive.WriteInt32(mPath != nullptr ? mPath->GetId() : -1);
  archive.WriteInt32(mEscapePath != nullptr ? mEscapePath->GetId() : -1);
  archive.WriteVec4(mPosition);
  archive.WriteFloat(mEditorRadius);
  archive.WriteInt32(static_cast<int32_t>(mEntries.size()));
  int32_t lastIndex = -1;
  for (size_t k = 0; k < mEntries.size(); ++k) {
    archive.WriteWString(mEntries[k].prototype->mFileName);
    archive.WriteFloat(mEntries[k].weight);
    if (lastIndex < 0 && mEntries[k].prototype == mLastPrototype) lastIndex = static_cast<int32_t>(k);
  }
  archive.WriteInt32(lastIndex);
  archive.WriteFloat(mInitialSpeed);
  archive.WriteInt32(mCivilianBehaviour);
  archive.WriteInt32(mHouse);
  archive.WriteInt32(mFireCheckHouse);
  archive.WriteBool(mHouseLookupDone);
  return !archive.HasFailed();
}

bool SpawnPoint::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  int32_t type = SPT_VEHICLE, pathId = -1, escapeId = -1, count = 0, lastIndex = -1, behaviour = 0, house = 0,
          fireCheck = 0;
  float interval = 10.0f, variation = 5.0f, countdown = 5.0f, radius = 100.0f, speed = 5.0f;
  bool active = true, atPath = true, lookupDone = false;
  eng::Vec4 position;
  archive.ReadInt32(type);
  archive.ReadFloat(interval);
  archive.ReadFloat(variation);
  archive.ReadFloat(countdown);
  archive.ReadBool(active);
  archive.ReadBool(atPath);
  archive.ReadInt32(pathId);
  archive.ReadInt32(escapeId);
  archive.ReadVec4(position);
  archive.ReadFloat(radius);
  archive.ReadInt32(count);
  if (count < 0) archive.SetFailed();
  // Entries one by one: a count beyond the bytes left fails at the end of the data, and nothing
  // is allocated for it beforehand.
  std::vector<std::pair<BLWString, float>> stored;
  for (int32_t k = 0; k < count && !archive.HasFailed(); ++k) {
    BLWString name;
    float weight = 0.0f;
    archive.ReadWString(name);
    archive.ReadFloat(weight);
    if (!archive.HasFailed()) stored.emplace_back(name, weight);
  }
  archive.ReadInt32(lastIndex);
  archive.ReadFloat(speed);
  archive.ReadInt32(behaviour);
  archive.ReadInt32(house);
  archive.ReadInt32(fireCheck);
  archive.ReadBool(lookupDone);
  if (archive.HasFailed()) return false;
  const bool finite = std::isfinite(interval) && std::isfinite(variation) && std::isfinite(countdown) &&
                      std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
  if (!finite) {
    archive.SetFailed();
    return false;
  }
  mType = type;
  mInterval = interval;
  mIntervalVariation = variation;
  mCountdown = countdown;
  mActive = active;
  mSpawnAtPath = atPath;
  mPath = FindPathById(pathId);
  if (mPath == nullptr)
    BLConsolePrintf("!Illegal path id \"%d\" defined for Spawnpoint \"%s\".", pathId, GetName().GetText());
  mEscapePath = FindPathById(escapeId);
  mPosition = Point(Xyz(position));
  mEditorRadius = radius;
  // Each stored entry keeps its index when its prototype is missing, so that the last index
  // still names the entry it named; the missing ones are left out afterwards.
  mEntries.clear();
  mLastPrototype = nullptr;
  for (size_t k = 0; k < stored.size(); ++k) {
    Prototype* prototype = FetchPrototype(stored[k].first);
    if (prototype == nullptr) continue;
    AddEntry(prototype, stored[k].second);
    // An index outside the entries names none.
    if (lastIndex >= 0 && static_cast<size_t>(lastIndex) == k) mLastPrototype = prototype;
  }
  mInitialSpeed = speed;
  mCivilianBehaviour = behaviour;
  mHouse = house;
  mFireCheckHouse = fireCheck;
  mHouseLookupDone = lookupDone;
  return true;
}
