// The scene's body of a savegame, written: EScene::SerializeTo stores the whole running scene in
// the typed archive after the savegame header, in 44 sections that EScene::SerializeFrom
// (escene_savegame_read.cpp) reads back in the same order. Each actor, hose, spot, boundary and
// weather record is written by its own class; the game session's, the route finder's and the
// radar's records go through the scene's upward interfaces.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/moddevice.h"
#include "baselib/rand15_state.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/firehose.h"
#include "game/actors/ground_spot.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/escene_savegame.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "particles/particle_random.h"

extern BLCVar zq_musiclevel;

namespace {

// Value numbers (1 to 26, as the map file counts them) in the order the archive stores them.
constexpr int kScoringOrder[EScene::kScoringValues] = {21, 20, 19, 9,  8,  7, 15, 14, 13, 12, 11, 10, 6,
                                                       5,  4,  3,  2,  1, 26, 18, 17, 16, 22, 23, 24, 25};

void WriteVec4AsVec3(BLArchive& archive, const eng::Vec4& v) { archive.WriteVec3(eng::Vec3{v.x, v.y, v.z}); }

void WriteIdList(BLArchive& archive, const BLList<int32_t>& list) {
  archive.WriteUInt32(static_cast<uint32_t>(list.GetCount()));
  for (auto* node = list.GetHead(); node != nullptr; node = node->mNext) archive.WriteInt32(node->mValue);
}

static_assert(EScene::kListOrderVersion <= static_cast<int32_t>(RecordVersion::kSceneArchive));

// The identifiers of a list's actors in its order.
void WriteListOrder(BLArchive& archive, const ActorList& list) {
  archive.WriteUInt32(static_cast<uint32_t>(list.GetCount()));
  for (int slot = 0; slot < list.GetCount(); ++slot) archive.WriteInt32(list.Get(slot)->GetId());
}

template <class Spot>
bool WriteSpots(BLArchive& archive, const BLList<Spot*>& spots) {
  archive.WriteUInt32(static_cast<uint32_t>(spots.GetCount()));
  for (auto* node = spots.GetHead(); node != nullptr; node = node->mNext)
    if (!node->mValue->SerializeTo(archive)) return false;
  return true;
}

}  // namespace

const int* SavegameScoringOrder() { return kScoringOrder; }

namespace {
int gSavegameSessionStartHolds = 0;
}  // namespace

SavegameSessionStartHeld::SavegameSessionStartHeld() { ++gSavegameSessionStartHolds; }
SavegameSessionStartHeld::~SavegameSessionStartHeld() { --gSavegameSessionStartHolds; }
bool SavegameSessionStartHeld::IsHeld() { return gSavegameSessionStartHolds > 0; }

namespace {
SavegameSectionMarks* gSavegameSectionMarks = nullptr;
}  // namespace

SavegameSectionMarks::SavegameSectionMarks(bool records) : mOuter(gSavegameSectionMarks), mRecords(records) {
  gSavegameSectionMarks = this;
}
SavegameSectionMarks::~SavegameSectionMarks() { gSavegameSectionMarks = mOuter; }

void SavegameSectionMarks::Note(BLArchive& archive, const char* section) {
  if (gSavegameSectionMarks != nullptr) gSavegameSectionMarks->mMarks.emplace_back(section, archive.GetFileSize());
}

bool SavegameSectionMarks::WantsRecords() { return gSavegameSectionMarks != nullptr && gSavegameSectionMarks->mRecords; }

namespace {

// A record's mark: "actor ID KIND NAME" (or "hose ID").
void NoteRecord(BLArchive& archive, const char* what, int32_t id, const Actor* actor) {
  if (!SavegameSectionMarks::WantsRecords()) return;
  std::string name = std::string(what) + " " + std::to_string(id);
  if (actor != nullptr)
    name += " " + std::to_string(static_cast<int>(actor->GetKind())) + " " + actor->GetName().GetText();
  SavegameSectionMarks::Note(archive, name.c_str());
}

}  // namespace

void WriteClosedRadarRecord(BLArchive& archive) {
  archive.WriteBool(false);
  for (int slot = 0; slot < kRadarBookmarks; ++slot) {
    for (int v = 0; v < 3; ++v) archive.WriteVec3(eng::Vec3{0.0f, 0.0f, 0.0f});
    archive.WriteBool(false);
  }
}

bool EScene::SerializeTo(BLArchive& archive) {
  // 1. The savegame belongs to a game session.
  SceneGameSession& session = GetSceneGameSession();
  if (!session.Exists() && !SavegameSessionStartHeld::IsHeld()) GetSceneApplication().StartGameSession();
  // 2. Version, mod and the session's first part.
  SavegameSectionMarks::Note(archive, "version");
  archive.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  archive.WriteUInt32(RecordVersion::kSceneArchive);
  SavegameSectionMarks::Note(archive, "mod");
  archive.WriteString(zq_mod.GetString());
  SavegameSectionMarks::Note(archive, "session start");
  if (!session.SerializeStartTo(archive)) return false;
  return WriteArchiveBody(archive) && !archive.HasFailed();
}

bool EScene::WriteArchiveBody(BLArchive& archive) {
  // 3. Counter, prototypes and terrain.
  SavegameSectionMarks::Note(archive, "identifier counter and prototypes");
  archive.WriteInt32(mLastActorId);
  std::vector<BLWString> names;
  CollectObjectPrototypes(names, nullptr);
  archive.WriteInt32(static_cast<int32_t>(names.size()));
  for (const BLWString& name : names) archive.WriteWString(name);
  SavegameSectionMarks::Note(archive, "terrain");
  archive.WriteInt32(mTerrainHeight);
  archive.WriteInt32(mTerrainWidth);
  archive.WriteBlock(mHeights.get(), mTerrainWidth * mTerrainHeight * 2);

  // 4. The actor list, with the static flag of every game object.
  SavegameSectionMarks::Note(archive, "actor list");
  archive.WriteUInt32(static_cast<uint32_t>(mActors.GetCount()));
  for (auto* node = mActors.First(); node != nullptr; node = mActors.Next(node)) {
    Actor* actor = node->mValue;
    // Console and log.
    BLConsolePrintf("EScene::SerializeTo()  index = %d, ID = %d, name = %s, type = %d", node->mKey,
                    actor->GetId(), actor->GetName().GetText(), static_cast<int>(actor->GetKind()));
    archive.WriteInt32(actor->GetId());
    archive.WriteInt32(static_cast<int32_t>(actor->GetKind()));
    if (IsGameObjectKind(actor->GetKind())) {
      const auto* object = dynamic_cast<const EGenericObject*>(actor);
      archive.WriteBool(object != nullptr && object->IsStatic());
    }
  }

  // 5. Hoses, then every actor's record behind its identifier.
  SavegameSectionMarks::Note(archive, "hoses");
  archive.WriteUInt32(static_cast<uint32_t>(mHoses.GetCount()));
  for (auto* node = mHoses.First(); node != nullptr; node = mHoses.Next(node)) {
    NoteRecord(archive, "hose", node->mKey, nullptr);
    archive.WriteInt32(node->mKey);
    if (!node->mValue->SerializeTo(archive)) return false;
  }
  SavegameSectionMarks::Note(archive, "actor records");
  for (auto* node = mActors.First(); node != nullptr; node = mActors.Next(node)) {
    NoteRecord(archive, "actor", node->mValue->GetId(), node->mValue);
    archive.WriteInt32(node->mValue->GetId());
    if (!node->mValue->SerializeTo(archive)) return false;
  }

  // 11. Player selections.
  SavegameSectionMarks::Note(archive, "selections");
  for (const Selection& selection : mSelections) {
    archive.WriteUInt32(static_cast<uint32_t>(selection.GetCount()));
    for (auto* node = selection.GetHead(); node != nullptr; node = node->mNext) archive.WriteInt32(node->mValue->GetId());
  }
  // 12. Traffic-light groups.
  SavegameSectionMarks::Note(archive, "traffic-light groups");
  archive.WriteUInt32(static_cast<uint32_t>(mTrafficLightGroups.GetCount()));
  for (auto* node = mTrafficLightGroups.First(); node != nullptr; node = mTrafficLightGroups.Next(node)) {
    const TrafficLightGroup& group = node->mValue;
    archive.WriteInt32(node->mKey);
    archive.WriteInt32(group.mActivePhase);
    archive.WriteUInt32(static_cast<uint32_t>(group.mPhases.GetCount()));
    for (auto* phase = group.mPhases.First(); phase != nullptr; phase = group.mPhases.Next(phase)) {
      archive.WriteInt32(phase->mKey);
      archive.WriteInt32(phase->mValue != nullptr ? phase->mValue->GetId() : -1);
    }
  }
  // 13-15. Camera points, camera move state, terrain texture set.
  SavegameSectionMarks::Note(archive, "camera points");
  archive.WriteUInt32(static_cast<uint32_t>(mCameraPoints.GetCount()));
  for (auto* node = mCameraPoints.First(); node != nullptr; node = mCameraPoints.Next(node)) {
    archive.WriteString(node->mValue->mName);
    WriteVec4AsVec3(archive, node->mValue->mPosition);
    WriteVec4AsVec3(archive, node->mValue->mAngles);
  }
  SavegameSectionMarks::Note(archive, "camera move");
  WriteVec4AsVec3(archive, mMoveStartPos);
  WriteVec4AsVec3(archive, mMoveStartAngles);
  archive.WriteFloat(mMoveTime);
  SavegameSectionMarks::Note(archive, "terrain texture set");
  archive.WriteString(mTerrainTextureFile);
  // 16-18. Boundaries, entry and exit points, camera.
  SavegameSectionMarks::Note(archive, "outer boundaries");
  if (!mMapOuterBoundaries.SerializeTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "inner boundaries");
  if (!mMapInnerBoundaries.SerializeTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "entry and exit points");
  archive.WriteUInt32(static_cast<uint32_t>(mEntryExitPoints.GetCount()));
  for (auto* node = mEntryExitPoints.GetHead(); node != nullptr; node = node->mNext)
    if (!node->mValue->SerializeTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "camera");
  if (mCamera == nullptr || !mCamera->SerializeTo(archive)) return false;
  archive.WriteBool(mBoundaryEnabled);
  WriteVec4AsVec3(archive, mCameraStartPos);
  WriteVec4AsVec3(archive, mCameraStartAngles);
  // 19-20. Weather values and records.
  SavegameSectionMarks::Note(archive, "weather values");
  archive.WriteFloat(mRain->GetIntensity());
  archive.WriteFloat(mHail->GetIntensity());
  archive.WriteFloat(mMeteor->GetIntensity());
  archive.WriteFloat(mSnow->GetIntensity());
  archive.WriteBool(mFog->IsEnabled());
  archive.WriteFloat(mFog->GetStart());
  archive.WriteFloat(mFog->GetRange());
  for (int c = 0; c < 3; ++c) archive.WriteUInt8(mFog->GetColorComponent(c));
  archive.WriteFloat(mWind->GetStrength());
  archive.WriteFloat(mWind->GetDirection());
  SavegameSectionMarks::Note(archive, "storm");
  if (!mStorm->SerializeTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "lightning");
  if (!mFlash->SerializeTo(archive)) return false;
  // 21-24. Time of day, sun, render values, reserved.
  SavegameSectionMarks::Note(archive, "time of day");
  archive.WriteInt32(mTimeOfDay.hour);
  archive.WriteInt32(mTimeOfDay.minute);
  archive.WriteInt32(mTimeOfDay.second);
  archive.WriteInt32(mTimeSpeed);
  SavegameSectionMarks::Note(archive, "sun");
  if (!mSun->SerializeTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "render values");
  archive.WriteFloat(mSunIntensity);
  archive.WriteBool(mGlowEnabled);
  archive.WriteFloat(mGlowBias);
  archive.WriteFloat(mGlowExponent);
  archive.WriteFloat(mGlowScale);
  archive.WriteFloat(mGlowBlurOffset);
  archive.WriteFloat(mToneSaturation);
  archive.WriteFloat(mToneContrast);
  archive.WriteFloat(mToneBrightness);
  SavegameSectionMarks::Note(archive, "reserved flags");
  archive.WriteBool(false);
  archive.WriteBool(false);
  // 25. Spots on the ground.
  SavegameSectionMarks::Note(archive, "prints");
  if (!WriteSpots(archive, mPrints)) return false;
  SavegameSectionMarks::Note(archive, "blood spots");
  if (!WriteSpots(archive, mBloodSpots)) return false;
  SavegameSectionMarks::Note(archive, "dirt spots");
  if (!WriteSpots(archive, mDirtSpots)) return false;
  // 26-28. Gradients and messages.
  SavegameSectionMarks::Note(archive, "gradients");
  archive.WriteString(mAmbientGradient);
  archive.WriteString(mSunGradient);
  SavegameSectionMarks::Note(archive, "message lists");
  archive.WriteUInt32(static_cast<uint32_t>(mMessageLists.GetCount()));
  for (auto* node = mMessageLists.First(); node != nullptr; node = mMessageLists.Next(node)) {
    const MessageList& list = *node->mValue;
    archive.WriteString(list.mName);
    archive.WriteUInt32(static_cast<uint32_t>(list.mMessages.GetCount()));
    for (auto* text = list.mMessages.GetHead(); text != nullptr; text = text->mNext) archive.WriteWString(text->mValue);
  }
  archive.WriteString(mDefaultMessageList);
  // 29-31. Waypoints, map points, scoring.
  SavegameSectionMarks::Note(archive, "waypoints");
  for (const BLList<MapWaypoint>& list : mWaypointLists) {
    archive.WriteUInt32(static_cast<uint32_t>(list.GetCount()));
    for (auto* node = list.GetHead(); node != nullptr; node = node->mNext) {
      archive.WriteFloat(node->mValue.x);
      archive.WriteFloat(node->mValue.y);
    }
  }
  SavegameSectionMarks::Note(archive, "map points");
  archive.WriteFloat(mWaypointBase.x);
  archive.WriteFloat(mWaypointBase.y);
  archive.WriteFloat(mWaypointTarget.x);
  archive.WriteFloat(mWaypointTarget.y);
  archive.WriteString(mWaypointTargetName);
  SavegameSectionMarks::Note(archive, "scoring");
  for (int number : kScoringOrder) archive.WriteInt32(mScoring[number - 1]);
  // 32-35. Grid, flow, the session's record and the route finder's.
  SavegameSectionMarks::Note(archive, "grid");
  if (!mGrid.SerializeTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "flow");
  WriteVec4AsVec3(archive, mFlowDirection);
  archive.WriteFloat(mFlowFactorAgainst);
  archive.WriteFloat(mFlowFactorAlong);
  SavegameSectionMarks::Note(archive, "session record");
  if (!GetSceneGameSession().SerializeRecordTo(archive)) return false;
  SavegameSectionMarks::Note(archive, "route finder");
  if (!GetSceneRouteFinder().SerializeTo(archive)) return false;
  // 36-37. Music and ambient sounds.
  SavegameSectionMarks::Note(archive, "music");
  MusicPlayer* music = MusicPlayer::Get();
  archive.WriteString(music != nullptr ? music->GetSoundtrackName() : BLString());
  archive.WriteFloat(zq_musiclevel.GetFloat());
  SavegameSectionMarks::Note(archive, "ambient sounds");
  if (!WriteAmbientSounds(archive)) return false;
  // 38. The radar: its own record, or that of a closed radar, so that every savegame has one.
  SavegameSectionMarks::Note(archive, "radar");
  SceneHud& hud = GetSceneHud();
  if (hud.HasRadar()) {
    if (!hud.WriteRadarState(archive)) return false;
  } else {
    WriteClosedRadarRecord(archive);
  }
  // 39. Reserved values; the first two carry the state of the game's random numbers (marked by
  // the flag, which older savegames leave false), so that a loaded game draws what the saved one
  // would have drawn, and the third the part of a second the clock has run towards its next
  // second (older savegames hold 0 there), so that its seconds turn on the saved game's ticks.
  SavegameSectionMarks::Note(archive, "random state and reserved values");
  archive.WriteBool(true);
  archive.WriteInt32(static_cast<int32_t>(BLRand15State()));
  archive.WriteFloat(mTimeFraction);
  for (int k = 0; k < 3; ++k) archive.WriteFloat(0.0f);
  // 40-41. Selection groups and vehicle numbers.
  SavegameSectionMarks::Note(archive, "selection groups");
  for (const BLList<int32_t>& group : mSelectionGroups) WriteIdList(archive, group);
  SavegameSectionMarks::Note(archive, "vehicle numbers");
  archive.WriteInt32(mNextVehicleNumber);
  for (int k = 0; k < kVehicleNumberLists; ++k) WriteIdList(archive, mFreeVehicleNumbers[k]);
  // 42-44. Voice grid and locations, flag byte.
  SavegameSectionMarks::Note(archive, "voice grid");
  WriteVec4AsVec3(archive, mVoiceGridOrigin);
  archive.WriteFloat(mVoiceGridCellSize);
  archive.WriteInt32(mVoiceGridColumns);
  archive.WriteInt32(mVoiceGridRows);
  SavegameSectionMarks::Note(archive, "voice locations");
  archive.WriteUInt32(static_cast<uint32_t>(mVoiceLocations.GetCount()));
  for (auto* node = mVoiceLocations.First(); node != nullptr; node = mVoiceLocations.Next(node)) {
    archive.WriteString(node->mValue->mName);
    WriteVec4AsVec3(archive, node->mValue->mPosition);
    archive.WriteInt32(node->mValue->mNumber);
  }
  // 45. The order of the update objects and of the fire objects in play.
  if (archive.GetVersion() >= kListOrderVersion) {
    SavegameSectionMarks::Note(archive, "list order");
    WriteListOrder(archive, mUpdateObjects);
    WriteListOrder(archive, mActiveFireObjects);
  }
  // 46. The state of the particles' random numbers.
  if (archive.GetVersion() >= kParticleRandomVersion) {
    SavegameSectionMarks::Note(archive, "particle random numbers");
    uint32_t state[4];
    ParticleGetRandomState(state);
    for (uint32_t word : state) archive.WriteUInt32(word);
  }
  SavegameSectionMarks::Note(archive, "closing flag");
  archive.WriteBool(false);
  return !archive.HasFailed();
}
