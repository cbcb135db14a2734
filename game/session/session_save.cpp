// Game: the session's record in the scene's savegame, the steps that restore the HUD while it is
// read, and the quick save.
#include "game/session/session_save.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/stringtable.h"
#include "engine/math.h"
#include "game/actors/conditions.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/missions/mission_factory.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "input/inputmgr.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

SessionSaveHost gDefaultSessionSaveHost;
// Never null, because SetSessionSaveHost turns null into the default; GetSessionSaveHost can
// dereference it unchecked.
SessionSaveHost* gSessionSaveHost = &gDefaultSessionSaveHost;

// Fails the archive with the record's line; answers false.
bool SessionRecordFailed(BLArchive& archive, const char* what) {
  BLConsolePrintf("?Game::SerializeFrom: %s", what);
  // The archive is marked as failed even when the bytes could be read but their value was refused,
  // so callers that only look at HasFailed stop as well.
  if (!archive.HasFailed()) archive.SetFailed();
  return false;
}

// Leaves the value untouched when the read fails or gives NaN or infinity. A refused number does
// not fail the archive here; the caller does that with its own message.
bool SessionReadFinite(BLArchive& archive, float& value) {
  float read = 0.0f;
  if (archive.ReadFloat(read) == 0 || !std::isfinite(read)) return false;
  value = read;
  return true;
}

// The string-table text of the mission's title ("ID_05") or tips ("M05_TIPS").
BLWString SessionMissionText(bool tips, int32_t mission) {
  // Room enough for any int32: the longest number has 11 characters, which with "M", "_TIPS" and
  // the terminator makes 18.
  char id[32];
  if (tips) {
    std::snprintf(id, sizeof(id), "M%02i_TIPS", static_cast<int>(mission));
  } else {
    std::snprintf(id, sizeof(id), "ID_%02i", static_cast<int>(mission));
  }
  const BLStringTable* strings = BLStringTable::GetInstance();
  // Without a string table the identifier itself becomes the text, so the HUD still gets something
  // to show.
  return strings != nullptr ? strings->Lookup(id) : BLWString(id);
}

// What the HUD windows' records hold, as their writers store them: an incident is five int32,
// a 4-vector, an int32, a wide string (length word at least) and two int32; a ticker message a
// bool, a wide string, an int32, a bool and a float.
constexpr int64_t kSessionIncidentMinBytes = 5 * 4 + 16 + 4 + 4 + 2 * 4;
// The sums are 52 bytes for an incident and 14 for a message. Being int64, they also make the
// count checks multiply in 64 bits, so a huge count read from a damaged file cannot overflow.
constexpr int64_t kSessionTickerMessageMinBytes = 1 + 4 + 4 + 1 + 4;
// An upper bound besides the byte check, which alone would let a large archive ask for a very long
// loop.
constexpr int32_t kSessionMaxStoredIncidents = 4096;
constexpr int32_t kSessionMaxStoredMessages = 1024;
// The ticker's state when no message waits.
constexpr int32_t kSessionTickerIdle = 4;
constexpr float kSessionTickerSpeed = 70.0f;

bool SessionHudRecordRefused(BLArchive& archive, const char* what) {
  BLConsolePrintf("?Game::SerializeFrom: %s", what);
  if (!archive.HasFailed()) archive.SetFailed();
  return false;
}

// Reads past the incident list without keeping anything, so that the archive stands at the next
// window's record. The fields must be read in the writer's order and number, or everything behind
// them shifts.
bool SessionSkipIncidents(BLArchive& archive) {
  int32_t count = 0;
  if (archive.ReadInt32(count) == 0) return SessionHudRecordRefused(archive, "the incident list is cut short");
  // The count is checked before the loop trusts it: 100 incidents need at least 5200 bytes left.
  // Longer strings can still run out later, which the check after the loop catches.
  if (count < 0 || count > kSessionMaxStoredIncidents || count * kSessionIncidentMinBytes > archive.GetBytesLeft())
    return SessionHudRecordRefused(archive, "the incident count does not fit the record");
  int32_t value = 0;
  eng::Vec4 position;
  BLWString text;
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    for (int k = 0; k < 5; ++k) archive.ReadInt32(value);
    archive.ReadVec4(position);
    archive.ReadInt32(value);
    archive.ReadWString(text);
    archive.ReadInt32(value);
    archive.ReadInt32(value);
  }
  if (archive.HasFailed()) return SessionHudRecordRefused(archive, "an incident is cut short");
  return true;
}

// The counterpart of the ticker branch in WriteEmptyHudWindowRecord: pause flag, identifier
// counter, scroll flag, speed and text start, state, state time, then the message count. A field
// added to one must be added to the other.
bool SessionSkipTicker(BLArchive& archive) {
  bool flag = false;
  int32_t value = 0;
  int32_t count = 0;
  float number = 0.0f;
  BLWString text;
  archive.ReadBool(flag);
  archive.ReadInt32(value);
  archive.ReadBool(flag);
  for (int k = 0; k < 2; ++k) archive.ReadFloat(number);
  archive.ReadInt32(value);
  archive.ReadFloat(number);
  archive.ReadInt32(count);
  // One check covers the eight reads above, and it comes before the count is used.
  if (archive.HasFailed()) return SessionHudRecordRefused(archive, "the message ticker is cut short");
  if (count < 0 || count > kSessionMaxStoredMessages || count * kSessionTickerMessageMinBytes > archive.GetBytesLeft())
    return SessionHudRecordRefused(archive, "the ticker's message count does not fit the record");
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    archive.ReadBool(flag);
    archive.ReadWString(text);
    archive.ReadInt32(value);
    archive.ReadBool(flag);
    archive.ReadFloat(number);
  }
  // The flag decides whether two floats and a text follow. The empty record writes false and ends
  // there.
  bool bound = false;
  archive.ReadBool(bound);
  if (bound) {
    archive.ReadFloat(number);
    archive.ReadFloat(number);
    archive.ReadWString(text);
  }
  if (archive.HasFailed()) return SessionHudRecordRefused(archive, "a ticker message is cut short");
  return true;
}

}  // namespace

// Writer and reader both ask this, which keeps them in step: a window that is not stored takes no
// bytes at all, not even a marker.
bool IsHudWindowRecordStored(int window, int32_t version) {
  return version >= kHudWindowRecordsVersion &&
         (window == SessionSaveHost::kObjectivesWindow || window == SessionSaveHost::kMessageTicker);
}

// Writes a record that reads back as an empty window. For a window that is not stored it writes
// nothing and still answers true, since that is no failure.
bool WriteEmptyHudWindowRecord(int window, BLArchive& archive) {
  if (!IsHudWindowRecordStored(window, archive.GetVersion())) return true;
  if (window == SessionSaveHost::kObjectivesWindow) {
    // An incident count of zero is the whole objectives record.
    archive.WriteInt32(0);
  } else {
    archive.WriteBool(false);  // paused
    archive.WriteInt32(0);     // identifier counter
    archive.WriteBool(false);  // scrolling
    archive.WriteFloat(kSessionTickerSpeed);
    archive.WriteFloat(0.0f);  // text start x
    archive.WriteInt32(kSessionTickerIdle);
    archive.WriteFloat(0.0f);  // state time
    archive.WriteInt32(0);     // messages
    archive.WriteBool(false);  // no bound text
  }
  return !archive.HasFailed();
}

// Advances the archive exactly over what was stored for the window, so a host without HUD windows
// can load a savegame that holds full records.
bool SkipHudWindowRecord(int window, BLArchive& archive) {
  if (!IsHudWindowRecordStored(window, archive.GetVersion())) return true;
  return window == SessionSaveHost::kObjectivesWindow ? SessionSkipIncidents(archive) : SessionSkipTicker(archive);
}

bool SessionSaveHost::WriteHudWindow(int window, BLArchive& archive) { return WriteEmptyHudWindowRecord(window, archive); }
bool SessionSaveHost::ReadHudWindow(int window, BLArchive& archive) { return SkipHudWindowRecord(window, archive); }

// Keeps the bare pointer and does not own it: the host must outlive its installation, or be
// replaced by null before it goes.
void SetSessionSaveHost(SessionSaveHost* host) { gSessionSaveHost = host != nullptr ? host : &gDefaultSessionSaveHost; }
SessionSaveHost& GetSessionSaveHost() { return *gSessionSaveHost; }

// ---------------------------------------------------------------------------------------------
// Writing

bool Game::WriteMissionPart(BLArchive& archive) {
  // A session without a running game writes a campaign part without a mission (number
  // kNoGameMission, no record); a mission without a number (the base mission) writes -1 and its
  // record.
  const bool freeplay = mIsFreeplay && mMission != nullptr;
  // Written first because ReadMissionPart chooses its branch by it. The fire cursor and map name
  // after it are common to both branches.
  archive.WriteBool(freeplay);
  archive.WriteInt32(mFireCursor);
  archive.WriteWString(mMapName);
  if (freeplay) {
    const UnitCatalogueFreeplay* controller = GetUnitCatalogueFreeplay();
    // Read back as the mode from which the freeplay controller is created; 0 stands in when there
    // is no controller.
    archive.WriteInt32(controller != nullptr ? controller->GetStartKind() : 0);
    return mMission->SerializeTo(archive);
  }
  archive.WriteWString(mMissionScript.ToWide());
  // The host translates the mission's own index into the campaign number that LoadMission gets on
  // reading.
  const int32_t number = mMission != nullptr ? GetSessionSaveHost().GetCurrentCampaignMission(mMission->GetMissionIndex())
                                             : kNoGameMission;
  // The number goes out even without a mission, since it alone tells the reader whether a mission
  // record follows.
  archive.WriteInt32(number);
  if (mMission == nullptr) return true;
  return mMission->SerializeTo(archive);
}

// Writes the record as a plain run of fields without names or lengths. SerializeFrom must read
// them in the same order and under the same version conditions; a new field needs a new version
// and a matching condition in both.
bool Game::SerializeTo(BLArchive& archive) {
  SessionSaveHost& save = GetSessionSaveHost();
  archive.WriteInt32(static_cast<int32_t>(mFadeStartTick));
  archive.WriteInt32(mFadeState);
  // Only archives up to this version hold the clock; later ones go straight on to the frame count.
  if (archive.GetVersion() <= kClockRecordVersion) mClock.WriteTo(archive);
  archive.WriteInt32(mFrameCount);
  archive.WriteFloat(mTickTime);
  // Each part's failure ends the writing at once, so nothing is put behind an incomplete part.
  if (!WriteMissionPart(archive)) return false;
  if (!mOrderStack->SerializeTo(archive)) return false;
  // Keeps a place in the record's layout: SerializeFrom reads this integer and drops it.
  archive.WriteInt32(0);
  archive.WriteInt32(mPendingMission);
  archive.WriteInt32(mTickCount);
  archive.WriteInt32(zq_shadow_object.GetInt());
  archive.WriteInt32(zq_shadow_terrain.GetInt());
  if (!Conditions::Obtain()->SerializeTo(archive)) return false;
  archive.WriteBool(mOrderPlacement);
  archive.WriteWString(mMinimapImage);
  // No count is stored, so the number of permissions is itself part of the format; resizing the
  // array would shift every field after it.
  for (bool permission : mCameraPermissions) archive.WriteBool(permission);
  archive.WriteInt32(mLastJumpUnit);
  archive.WriteBool(mInputBlocked);
  archive.WriteVec3(eng::Vec3(mCameraVelocity.x, mCameraVelocity.y, mCameraVelocity.z));
  // Windows go out by ascending index. Before kFurtherHudWindowVersion the loop ends ahead of
  // kFurtherWindow, and the reader works out the same limit from the archive's version.
  const int windows = archive.GetVersion() >= kFurtherHudWindowVersion ? SessionSaveHost::kHudWindowCount
                                                                       : SessionSaveHost::kFurtherWindow;
  for (int window = 0; window < windows; ++window)
    if (!save.WriteHudWindow(window, archive)) return false;
  archive.WriteBool(mRectSelectionAllowed);
  archive.WriteBool(mScriptFlag);
  archive.WriteWString(mTimedText);
  archive.WriteFloat(mTimedTextTime);
  archive.WriteInt32(static_cast<int32_t>(mEffects.size()));
  for (ParticleEffect* effect : mEffects) {
    // Each effect is captured into a state object first, and the archive writes that state rather
    // than the live effect.
    ParticleEffectState state(*effect);
    archive.WriteParticleEffect(state);
  }
  archive.WriteInt32(mSessionKind);
  archive.WriteInt32(mLocalPlayer);
  archive.WriteInt32(mActivePlayer);
  archive.WriteInt32(static_cast<int32_t>(mHighlightedObjects.size()));
  for (int32_t id : mHighlightedObjects) archive.WriteInt32(id);
  if (archive.GetVersion() >= kTickMissionWhilePausedVersion) archive.WriteBool(mTickMissionWhilePaused);
  archive.WriteString(mWatchedList);
  archive.WriteInt32(mMapVariant);
  if (archive.GetVersion() >= kFirePhaseVersion) archive.WriteInt32(mFirePhase);
  // The single writes above are not checked one by one; the archive remembers a failure and it is
  // answered here.
  return !archive.HasFailed();
}

// ---------------------------------------------------------------------------------------------
// Reading

bool Game::ReadMissionPart(BLArchive& archive) {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  bool freeplay = false;
  // The first three fields go into locals and reach the session only after the check, so a record
  // cut short here leaves the session's kind and map name as they were.
  int32_t fireCursor = -1;
  BLWString mapName;
  archive.ReadBool(freeplay);
  archive.ReadInt32(fireCursor);
  archive.ReadWString(mapName);
  if (archive.HasFailed()) return SessionRecordFailed(archive, "the game's kind is cut short");
  mIsFreeplay = freeplay;
  // The cursor names one of the scene's fire objects, or none.
  EScene* scene = EScene::Get();
  Actor* fire = scene != nullptr ? scene->FindActor(fireCursor) : nullptr;
  // An identifier that finds nothing, or an actor of another kind, becomes -1. The scene's actors
  // must therefore be restored before this part is read.
  mFireCursor = fire != nullptr && fire->GetKind() == AK_FIRE_OBJECT ? fireCursor : -1;
  mMapName = mapName;
  if (freeplay) {
    int32_t mode = 0;
    if (archive.ReadInt32(mode) == 0) return SessionRecordFailed(archive, "the freeplay mode is cut short");
    // A controller that is already installed is kept and only filled from the record; a new one is
    // made just when there is none.
    if (mMission == nullptr) SetMission(CreateFreeplayController(mode));
    if (mMission == nullptr) return SessionRecordFailed(archive, "no freeplay controller");
    frontEnd.SetupFreeplay(mMission, mode, mMapName, mMapVariant);
    // The settings are not in the record: the controller's start-up reads them for the stored
    // start kind and the map, then the record replaces the running state.
    if (UnitCatalogueFreeplay* controller = GetUnitCatalogueFreeplay()) controller->PrepareLoad(mode, mMapName);
    // The mission's own answer is not enough: a read that failed inside it without being reported
    // still shows in the archive.
    return mMission->SerializeFrom(archive) && !archive.HasFailed();
  }
  BLWString script;
  int32_t number = -1;
  archive.ReadWString(script);
  archive.ReadInt32(number);
  if (archive.HasFailed()) return SessionRecordFailed(archive, "the mission's number is cut short");
  // No mission record follows such a number. The script name is kept and reading goes on with the
  // order stack.
  if (number <= kNoGameMission) {
    mMissionScript = script.ToNarrow();
    return true;
  }
  // The mission must exist before its record can be read into it, so it is started normally first
  // and the stored state then replaces the fresh one.
  LoadMission(number);
  // LoadMission starts the mission without a script name: the stored one comes back.
  mMissionScript = script.ToNarrow();
  // The base mission (no number) is made as it is; it enters the session itself.
  if (number < 0 && mMission == nullptr) {
    auto* base = new EMission();
    // Skipped when the constructor has already made the new object the session's mission, so it is
    // not set twice.
    if (mMission != base) SetMission(base);
  }
  if (mMission == nullptr) {
    BLConsolePrintf("?Game::SerializeFrom: no mission %d", static_cast<int>(number));
    // Without a mission object its record cannot be stepped over, so the rest of the archive is
    // out of reach.
    archive.SetFailed();
    return false;
  }
  if (!mMission->SerializeFrom(archive) || archive.HasFailed()) return false;
  // The base mission has no campaign number, so the host's current campaign mission stays as it
  // is.
  if (number < 0) return true;
  mMission->SetCampaignIndex(number);
  GetSessionSaveHost().SetCurrentCampaignMission(number);
  return true;
}

// Runs after the mission part and the camera values, and before the window records, so that each
// record is read into a HUD already set up for the right kind of game.
void Game::RestoreHudAfterCamera() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  if (mIsFreeplay) {
    const UnitCatalogueFreeplay* controller = GetUnitCatalogueFreeplay();
    frontEnd.SetupHud(controller != nullptr && controller->GetStartKind() == 2, "FREEPLAY_TIPS");
  } else if (mMission != nullptr) {
    // Mission 5 looks up "ID_05" for the title and "M05_TIPS" for the tips.
    const int32_t number = mMission->GetMissionIndex();
    const BLWString tips = SessionMissionText(true, number);
    frontEnd.SetupHud(true, nullptr);
    frontEnd.SetMissionTitle(SessionMissionText(false, number), tips);
  }
  frontEnd.SetVehicleListsShown(false);
}

// Called between two window records, right after the objectives. The order stack was read long
// before, so the orders announced here are the stored ones.
void Game::RestoreMapAfterObjectives() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  ShowMinimapImage();
  frontEnd.SetMapIconPoints();
  mOrderStack->AnnounceOrders();
  PlaceRadarMarkers();
}

void Game::RestoreInfoBarAndFade() {
  if (const EScene* scene = EScene::Get()) {
    const EScene::Selection& selection = scene->GetSelection();
    // The info bar follows a selection of exactly one object; with none or several it is left
    // alone.
    if (selection.GetCount() == 1 && selection.GetHead() != nullptr && selection.GetHead()->mValue != nullptr)
      GetSessionSaveHost().SetInfoBarObject(selection.GetHead()->mValue->GetId());
  }
  // A running fade is not resumed midway. A negative state starts the fade out again, idle hides
  // the mask, and any other state restarts at the hold.
  if (mFadeState < 0) {
    mFadeState = FADE_START_OUT;
    // The stored tick belongs to the run that saved the game, so a restarted fade counts from the
    // host's present tick.
    mFadeStartTick = GetSessionHost().GetTickCount();
  } else if (mFadeState == FADE_IDLE) {
    if (mFadeMask != nullptr) mFadeMask->Hide();
  } else {
    mFadeState = FADE_START_HOLD;
    mFadeStartTick = GetSessionHost().GetTickCount();
  }
}

// Appends to the effects already in the list and does not clear it. When a later effect is
// damaged, those read before it stay in the list.
bool Game::ReadStoredEffects(BLArchive& archive) {
  int32_t count = 0;
  if (archive.ReadInt32(count) == 0) return SessionRecordFailed(archive, "the effect count is cut short");
  // Each effect is a block of at least its 4-byte size.
  if (count < 0 || count > kMaxStoredEffects || static_cast<int64_t>(count) * 4 > archive.GetBytesLeft())
    return SessionRecordFailed(archive, "the effect count is out of range");
  for (int32_t i = 0; i < count; ++i) {
    ParticleEffect* effect = nullptr;
    if (!ReadParticleEffectInto(archive, "default", effect))
      return SessionRecordFailed(archive, "a particle effect is damaged");
    // A block can be read properly and still give no effect; it is left out, so the list may end
    // up shorter than the count.
    if (effect != nullptr) mEffects.push_back(effect);
  }
  return true;
}

// Comes after the session kind and players are settled, and needs the mission and the freeplay
// flag from the mission part.
void Game::RestoreInputAfterPlayers() {
  mRemoteCommand = false;
  RegisterSessionActions();
  if (mMission != nullptr && !mIsFreeplay) {
    BLWString name;
    bool transEvac = false;
    SessionFrontEnd& frontEnd = GetSessionFrontEnd();
    // Only switches the mode on, and only for a campaign mission whose entry is found with the
    // flag set; in other cases the mode is not touched.
    if (frontEnd.FindCampaignEntry(mMission->GetMissionIndex(), name, transEvac) && transEvac)
      frontEnd.SetTransEvacMode(true);
  }
  // The countdown is not in the record: a loaded game waits the full autosave time again.
  mAutosaveCountdown = zq_autosave_time.GetFloat();
}

// Replaces the list instead of adding to it. The identifiers are taken as stored, without a
// lookup, so users of the list must cope with objects that are gone.
bool Game::ReadHighlightedObjects(BLArchive& archive) {
  mHighlightedObjects.clear();
  int32_t count = 0;
  if (archive.ReadInt32(count) == 0) return SessionRecordFailed(archive, "the highlight count is cut short");
  // Each identifier takes 4 bytes, so a count of 10 needs 40 bytes left.
  if (count < 0 || count > kMaxStoredHighlights || static_cast<int64_t>(count) * 4 > archive.GetBytesLeft())
    return SessionRecordFailed(archive, "the highlight count is out of range");
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    if (archive.ReadInt32(id) == 0) return SessionRecordFailed(archive, "the highlighted objects are cut short");
    mHighlightedObjects.push_back(id);
  }
  return true;
}

// Reads the fields in the order SerializeTo writes them and runs the restoring steps in between,
// at the points where their data is complete. It works directly on the session: after false some
// members hold stored values and others old ones, and SerializeRecordFrom has to end the game.
bool Game::SerializeFrom(BLArchive& archive) {
  SessionSaveHost& save = GetSessionSaveHost();
  // Session kind and players are taken from the file only into a live network session: a
  // multiplayer savegame loaded alone is a single player's game.
  const bool networkLive = session_kind::IsMultiplayer(mSessionKind);
  int32_t fadeStart = 0;
  archive.ReadInt32(fadeStart);
  archive.ReadInt32(mFadeState);
  // The tick was written through a signed integer and comes back unchanged: 3000000000 is stored
  // as -1294967296 and the cast restores it.
  mFadeStartTick = static_cast<uint32_t>(fadeStart);
  if (archive.GetVersion() <= kClockRecordVersion && !mClock.ReadFrom(archive))
    return SessionRecordFailed(archive, "the clock is damaged");
  archive.ReadInt32(mFrameCount);
  float tickTime = 0.0f;
  archive.ReadFloat(tickTime);
  // The tick accumulator goes on from what was stored, so that the loaded game runs its ticks in
  // the frames the saved one would have; a value that is not finite, negative or beyond ten
  // ticks starts it with one tick.
  const float oneTick = 1.0f / SessionCVarFloat("zq_tickspersecond", 20.0f);
  // At 20 ticks per second one tick is 0.05 and the limit 0.5: a stored 0.03 is kept, while 0.7
  // becomes 0.05. Without the limit a damaged value would make the game catch up on a flood of
  // ticks.
  mTickTime = std::isfinite(tickTime) && tickTime >= 0.0f && tickTime <= 10.0f * oneTick ? tickTime : oneTick;
  if (archive.HasFailed()) return SessionRecordFailed(archive, "the record's start is cut short");
  if (!ReadMissionPart(archive)) return false;
  if (!mOrderStack->SerializeFrom(archive) || archive.HasFailed()) return false;
  int32_t unused = 0;
  int32_t shadowObject = 0;
  int32_t shadowTerrain = 0;
  // The integer SerializeTo writes as 0; it must be read to stay in step.
  archive.ReadInt32(unused);
  archive.ReadInt32(mPendingMission);
  archive.ReadInt32(mTickCount);
  archive.ReadInt32(shadowObject);
  archive.ReadInt32(shadowTerrain);
  if (archive.HasFailed()) return SessionRecordFailed(archive, "the shadow values are cut short");
  // These are console variables that reach beyond the session, so they are set only once both
  // values are known to have been read.
  zq_shadow_object.SetInt(shadowObject);
  zq_shadow_terrain.SetInt(shadowTerrain);
  if (!Conditions::Obtain()->SerializeFrom(archive) || archive.HasFailed()) return false;
  archive.ReadBool(mOrderPlacement);
  archive.ReadWString(mMinimapImage);
  for (bool& permission : mCameraPermissions) archive.ReadBool(permission);
  archive.ReadInt32(mLastJumpUnit);
  archive.ReadBool(mInputBlocked);
  eng::Vec3 velocity;
  archive.ReadVec3(velocity);
  if (archive.HasFailed() || !std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
    return SessionRecordFailed(archive, "the camera values are damaged");
  // Copied only after all three components proved finite, because a NaN here would spread into the
  // camera's movement.
  mCameraVelocity.x = velocity.x;
  mCameraVelocity.y = velocity.y;
  mCameraVelocity.z = velocity.z;
  RestoreHudAfterCamera();
  const int windows = archive.GetVersion() >= kFurtherHudWindowVersion ? SessionSaveHost::kHudWindowCount
                                                                       : SessionSaveHost::kFurtherWindow;
  // The two steps depend on the window just read, so they sit inside the loop; moving them behind
  // it would run them after later windows' records.
  for (int window = 0; window < windows; ++window) {
    if (!save.ReadHudWindow(window, archive) || archive.HasFailed()) return false;
    if (window == SessionSaveHost::kObjectivesWindow) RestoreMapAfterObjectives();
    if (window == SessionSaveHost::kMessageTicker) RestoreInfoBarAndFade();
  }
  archive.ReadBool(mRectSelectionAllowed);
  archive.ReadBool(mScriptFlag);
  archive.ReadWString(mTimedText);
  if (!SessionReadFinite(archive, mTimedTextTime)) return SessionRecordFailed(archive, "the timed text is damaged");
  if (!ReadStoredEffects(archive)) return false;
  // Effects that were already over when saved need not stay in the list, so they are dropped once
  // all of them are read.
  PurgeFinishedEffects();
  int32_t kind = 0;
  int32_t localPlayer = 0;
  int32_t activePlayer = -1;
  // Read in every case, even when the values are then ignored, since the highlighted objects
  // follow them in the archive.
  archive.ReadInt32(kind);
  archive.ReadInt32(localPlayer);
  archive.ReadInt32(activePlayer);
  if (archive.HasFailed()) return SessionRecordFailed(archive, "the players are cut short");
  // The three values are taken together or not at all. The local player must be a real slot, while
  // the active player may also be -1; one value out of range makes the whole session single
  // player.
  if (networkLive && localPlayer >= 0 && localPlayer < kPlayerSlots && activePlayer >= -1 && activePlayer < kPlayerSlots) {
    mSessionKind = kind;
    mLocalPlayer = localPlayer;
    mActivePlayer = activePlayer;
  } else {
    mSessionKind = session_kind::kSinglePlayer;
    mLocalPlayer = 0;
    mActivePlayer = -1;
  }
  RestoreInputAfterPlayers();
  if (!ReadHighlightedObjects(archive)) return false;
  // Set beforehand, so an older record, which lacks the field, does not keep the value of the game
  // played before.
  mTickMissionWhilePaused = false;
  if (archive.GetVersion() >= kTickMissionWhilePausedVersion) archive.ReadBool(mTickMissionWhilePaused);
  archive.ReadString(mWatchedList);
  archive.ReadInt32(mMapVariant);
  // Older records start the fire turns afresh. A phase outside the turns' count is damage.
  int32_t firePhase = 0;
  // The version is tested first, so older archives read nothing here. With four fire steps the
  // phases 0 to 3 pass and 4 is refused; a step count of 0 or less still allows phase 0. A failed
  // read skips the range test and is answered by the last line.
  if (archive.GetVersion() >= kFirePhaseVersion && archive.ReadInt32(firePhase) != 0 &&
      (firePhase < 0 || firePhase >= std::max(1, zq_firesteps.GetInt())))
    return SessionRecordFailed(archive, "the fire turn's phase is out of range");
  mFirePhase = firePhase;
  return !archive.HasFailed();
}

// The entry that cleans up after SerializeFrom: it passes success on and turns any failure into an
// ended mission and a main menu.
bool Game::SerializeRecordFrom(BLArchive& archive) {
  if (SerializeFrom(archive) && !archive.HasFailed()) return true;
  // The half-restored game does not run: its mission ends and the player is at the main menu
  // (the scene reader prints its line and gives back what it can).
  EndMission();
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  // The loading screen goes before the menu is shown, so it does not stay over it. Both steps ask
  // first and do nothing when the state is already right.
  if (frontEnd.IsLoadingScreenShown()) frontEnd.HideLoadingScreen();
  if (!frontEnd.IsMainMenuShown()) frontEnd.ShowMainMenu();
  return false;
}

// The mission finishes first, so the speed window is refreshed after whatever the mission changes.
void Game::FinishRestore() {
  if (mMission != nullptr) mMission->FinishRestore();
  GetSessionHost().RefreshGameSpeedWindow();
}

// ---------------------------------------------------------------------------------------------
// Quick save

void Game::RegisterSessionActions() {
  // Every named action ("SaveGame" and the clicks among them), then the default bindings.
  RegisterKeyActions();
}

void Game::QuickSave(float keyValue) {
  // Saving or showing the text could bring the same action in again; the flag makes such a nested
  // call return at once.
  if (mQuickSaving) return;
  mQuickSaving = true;
  // Freeplay games are saved this way only while zq_fp_debug is not 0.
  const bool freeplayAllowed = !mIsFreeplay || SessionCVarInt("zq_fp_debug", 0) != 0;
  // Saves only for the current game, with a mission, with neither the session's nor the mission's
  // input locked, and for a negative key value; 0 and positive values do nothing.
  if (Get() == this && freeplayAllowed && !mInputBlocked && mMission != nullptr && !mMission->IsInputLocked() &&
      keyValue < 0.0f) {
    SessionSaveHost& save = GetSessionSaveHost();
    // The comment is a prefix in the chosen language, Polish or else English, followed by the
    // host's savegame title.
    BLWString comment = s_language.GetWString() == BLWString(u"pl") ? BLWString(u"Szybki zapis: ") : BLWString(u"Quicksave ");
    comment += save.GetSavegameTitle();
    if (save.WriteSavegame(kQuicksaveUrl, comment)) {
      ShowTimedText("Quicksave!", 6.0f);
    } else {
      BLConsolePrintf("?Quick save failed");
    }
  }
  // Reached on every path that set the flag, refused and failed saves included; an early return
  // added above would block quick saving from then on.
  mQuickSaving = false;
}
