// The scene's body of a savegame, written: EScene::SerializeTo stores the whole running scene in
// the typed archive after the savegame header, in 44 sections that EScene::SerializeFrom
// (escene_savegame_read.cpp) reads back in the same order. Each actor, hose, spot, boundary and
// weather record is written by its own class; the game session's, the route finder's and the
// radar's records go through the scene's upward interfaces.
#include <cstdint>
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
  archive.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  archive.WriteUInt32(RecordVersion::kSceneArchive);
  archive.WriteString(zq_mod.GetString());
  if (!session.SerializeStartTo(archive)) return false;
  return WriteArchiveBody(archive) && !archive.HasFailed();
}

bool EScene::WriteArchiveBody(BLArchive& archive) {
  // 3. Counter, prototypes and terrain.
  archive.WriteInt32(mLastActorId);
  std::vector<BLWString> names;
  CollectObjectPrototypes(names, nullptr);
  archive.WriteInt32(static_cast<int32_t>(names.size()));
  for (const BLWString& name : names) archive.WriteWString(name);
  archive.WriteInt32(mTerrainHeight);
  archive.WriteInt32(mTerrainWidth);
  archive.WriteBlock(mHeights.get(), mTerrainWidth * mTerrainHeight * 2);

  // 4. The actor list, with the static flag of every game object.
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
  archive.WriteUInt32(static_cast<uint32_t>(mHoses.GetCount()));
  for (auto* node = mHoses.First(); node != nullptr; node = mHoses.Next(node)) {
    archive.WriteInt32(node->mKey);
    if (!node->mValue->SerializeTo(archive)) return false;
  }
  for (auto* node = mActors.First(); node != nullptr; node = mActors.Next(node)) {
    archive.WriteInt32(node->mValue->GetId());
    if (!node->mValue->SerializeTo(archive)) return false;
  }

  // 11. Player selections.
  for (const Selection& selection : mSelections) {
    archive.WriteUInt32(static_cast<uint32_t>(selection.GetCount()));
    for (auto* node = selection.GetHead(); node != nullptr; node = node->mNext) archive.WriteInt32(node->mValue->GetId());
  }
  // 12. Traffic-light groups.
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
  archive.WriteUInt32(static_cast<uint32_t>(mCameraPoints.GetCount()));
  for (auto* node = mCameraPoints.First(); node != nullptr; node = mCameraPoints.Next(node)) {
    archive.WriteString(node->mValue->mName);
    WriteVec4AsVec3(archive, node->mValue->mPosition);
    WriteVec4AsVec3(archive, node->mValue->mAngles);
  }
  WriteVec4AsVec3(archive, mMoveStartPos);
  WriteVec4AsVec3(archive, mMoveStartAngles);
  archive.WriteFloat(mMoveTime);
  archive.WriteString(mTerrainTextureFile);
  // 16-18. Boundaries, entry and exit points, camera.
  if (!mMapOuterBoundaries.SerializeTo(archive) || !mMapInnerBoundaries.SerializeTo(archive)) return false;
  archive.WriteUInt32(static_cast<uint32_t>(mEntryExitPoints.GetCount()));
  for (auto* node = mEntryExitPoints.GetHead(); node != nullptr; node = node->mNext)
    if (!node->mValue->SerializeTo(archive)) return false;
  if (mCamera == nullptr || !mCamera->SerializeTo(archive)) return false;
  archive.WriteBool(mBoundaryEnabled);
  WriteVec4AsVec3(archive, mCameraStartPos);
  WriteVec4AsVec3(archive, mCameraStartAngles);
  // 19-20. Weather values and records.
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
  if (!mStorm->SerializeTo(archive) || !mFlash->SerializeTo(archive)) return false;
  // 21-24. Time of day, sun, render values, reserved.
  archive.WriteInt32(mTimeOfDay.hour);
  archive.WriteInt32(mTimeOfDay.minute);
  archive.WriteInt32(mTimeOfDay.second);
  archive.WriteInt32(mTimeSpeed);
  if (!mSun->SerializeTo(archive)) return false;
  archive.WriteFloat(mSunIntensity);
  archive.WriteBool(mGlowEnabled);
  archive.WriteFloat(mGlowBias);
  archive.WriteFloat(mGlowExponent);
  archive.WriteFloat(mGlowScale);
  archive.WriteFloat(mGlowBlurOffset);
  archive.WriteFloat(mToneSaturation);
  archive.WriteFloat(mToneContrast);
  archive.WriteFloat(mToneBrightness);
  archive.WriteBool(false);
  archive.WriteBool(false);
  // 25. Spots on the ground.
  if (!WriteSpots(archive, mPrints) || !WriteSpots(archive, mBloodSpots) || !WriteSpots(archive, mDirtSpots))
    return false;
  // 26-28. Gradients and messages.
  archive.WriteString(mAmbientGradient);
  archive.WriteString(mSunGradient);
  archive.WriteUInt32(static_cast<uint32_t>(mMessageLists.GetCount()));
  for (auto* node = mMessageLists.First(); node != nullptr; node = mMessageLists.Next(node)) {
    const MessageList& list = *node->mValue;
    archive.WriteString(list.mName);
    archive.WriteUInt32(static_cast<uint32_t>(list.mMessages.GetCount()));
    for (auto* text = list.mMessages.GetHead(); text != nullptr; text = text->mNext) archive.WriteWString(text->mValue);
  }
  archive.WriteString(mDefaultMessageList);
  // 29-31. Waypoints, map points, scoring.
  for (const BLList<MapWaypoint>& list : mWaypointLists) {
    archive.WriteUInt32(static_cast<uint32_t>(list.GetCount()));
    for (auto* node = list.GetHead(); node != nullptr; node = node->mNext) {
      archive.WriteFloat(node->mValue.x);
      archive.WriteFloat(node->mValue.y);
    }
  }
  archive.WriteFloat(mWaypointBase.x);
  archive.WriteFloat(mWaypointBase.y);
  archive.WriteFloat(mWaypointTarget.x);
  archive.WriteFloat(mWaypointTarget.y);
  archive.WriteString(mWaypointTargetName);
  for (int number : kScoringOrder) archive.WriteInt32(mScoring[number - 1]);
  // 32-35. Grid, flow, the session's record and the route finder's.
  if (!mGrid.SerializeTo(archive)) return false;
  WriteVec4AsVec3(archive, mFlowDirection);
  archive.WriteFloat(mFlowFactorAgainst);
  archive.WriteFloat(mFlowFactorAlong);
  if (!GetSceneGameSession().SerializeRecordTo(archive)) return false;
  if (!GetSceneRouteFinder().SerializeTo(archive)) return false;
  // 36-37. Music and ambient sounds.
  MusicPlayer* music = MusicPlayer::Get();
  archive.WriteString(music != nullptr ? music->GetSoundtrackName() : BLString());
  archive.WriteFloat(zq_musiclevel.GetFloat());
  if (!WriteAmbientSounds(archive)) return false;
  // 38. The radar: its own record, or that of a closed radar, so that every savegame has one.
  SceneHud& hud = GetSceneHud();
  if (hud.HasRadar()) {
    if (!hud.WriteRadarState(archive)) return false;
  } else {
    WriteClosedRadarRecord(archive);
  }
  // 39. Reserved values; the first two carry the state of the game's random numbers (marked by
  // the flag, which older savegames leave false), so that a loaded game draws what the saved one
  // would have drawn.
  archive.WriteBool(true);
  archive.WriteInt32(static_cast<int32_t>(BLRand15State()));
  for (int k = 0; k < 4; ++k) archive.WriteFloat(0.0f);
  // 40-41. Selection groups and vehicle numbers.
  for (const BLList<int32_t>& group : mSelectionGroups) WriteIdList(archive, group);
  archive.WriteInt32(mNextVehicleNumber);
  for (int k = 0; k < kVehicleNumberLists; ++k) WriteIdList(archive, mFreeVehicleNumbers[k]);
  // 42-44. Voice grid and locations, flag byte.
  WriteVec4AsVec3(archive, mVoiceGridOrigin);
  archive.WriteFloat(mVoiceGridCellSize);
  archive.WriteInt32(mVoiceGridColumns);
  archive.WriteInt32(mVoiceGridRows);
  archive.WriteUInt32(static_cast<uint32_t>(mVoiceLocations.GetCount()));
  for (auto* node = mVoiceLocations.First(); node != nullptr; node = mVoiceLocations.Next(node)) {
    archive.WriteString(node->mValue->mName);
    WriteVec4AsVec3(archive, node->mValue->mPosition);
    archive.WriteInt32(node->mValue->mNumber);
  }
  archive.WriteBool(false);
  return !archive.HasFailed();
}
