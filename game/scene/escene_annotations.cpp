// The scene's map annotations: camera points, message lists, voice locations and the voice grid,
// entry and exit points, ground marks and traffic-light groups.
#include <cmath>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/ground_spot.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/scene/voice_grid.h"

namespace {

// Deletes every value of a map of owned pointers and empties it.
template <class K, class V>
void DeleteAll(BLMapTree<K, V*>& map) {
  // Only the values are deleted during the walk. The nodes stay in place until Clear, so Next can
  // still step from a node whose value is already gone.
  for (auto* node = map.First(); node != nullptr; node = map.Next(node)) delete node->mValue;
  map.Clear();
}

template <class T>
void DeleteAll(BLList<T*>& list) {
  for (auto* node = list.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  list.RemoveAll();
}

// Ground spots are deleted and updated through their interface, so the scene needs no more of
// their classes than that.
template <class T>
void DeleteSpots(BLList<T*>& list) {
  for (auto* node = list.GetHead(); node != nullptr; node = node->GetNext()) delete static_cast<EGroundSpot*>(node->mValue);
  list.RemoveAll();
}

// Updates every spot of the list; a spot whose update reports its end is deleted.
template <class T>
void UpdateSpots(BLList<T*>& list) {
  auto* node = list.GetHead();
  while (node != nullptr) {
    // The successor is read before Update, because a spot that reports its end has its node
    // removed below and the walk could not go on from it.
    auto* next = node->GetNext();
    EGroundSpot* spot = node->mValue;
    if (!spot->Update()) {
      list.RemoveNode(node);
      delete spot;
    }
    node = next;
  }
}

// Deletes the first entry of the name and takes it out; false when there is none.
template <class V>
bool RemoveFirst(BLMapTree<BLString, V*>& map, const char* name) {
  // A null name is treated as not found, before any BLString is built from it.
  auto* node = name != nullptr ? FirstOfKey(map, BLString(name)) : nullptr;
  if (node == nullptr) return false;
  // The object dies here, so a pointer handed out earlier by an Add or Find method for this entry
  // must not be used afterwards.
  delete node->mValue;
  map.RemoveNode(node);
  return true;
}

// The map keeps ownership of the result. A null name or an unknown one gives nullptr.
template <class V>
V* FindFirst(const BLMapTree<BLString, V*>& map, const char* name) {
  auto* node = name != nullptr ? FirstOfKey(map, BLString(name)) : nullptr;
  return node != nullptr ? node->mValue : nullptr;
}

}  // namespace

// Sets plain values only and frees nothing; owned objects are released by ClearAnnotations. The
// base position is read from the console variables at this moment, so changing them later does not
// move mWaypointBase until this runs again.
void EScene::InitAnnotations() {
  mWaypointTargetName = "";
  mWaypointBase = MapWaypoint{zq_defaultbasepos_x.GetFloat(), zq_defaultbasepos_y.GetFloat()};
  mVoiceGridOrigin = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  mVoiceGridCellSize = kVoiceGridCellSize;
  mVoiceGridColumns = mVoiceGridRows = kVoiceGridCells;
}

void EScene::ClearAnnotations() {
  mTrafficLightGroups.Clear();
  DeleteSpots(mPrints);
  DeleteSpots(mBloodSpots);
  DeleteSpots(mDirtSpots);
  DeleteAll(mEntryExitPoints);
  DeleteAll(mMessageLists);
  mDefaultMessageList = "Default";
  // Must come before the camera points are deleted: ClearCameraMoves reads mOwnedByQueue through
  // every queued pointer, and an entry the queue does not own has to be alive for that. It also
  // drops the active move.
  ClearCameraMoves();
  DeleteAll(mCameraPoints);
  DeleteAll(mVoiceLocations);
}

// --- Camera points ----------------------------------------------------------------------------

CameraPoint* EScene::AddCameraPoint(const BLString& name, const eng::Vec4& position, const eng::Vec4& angles) {
  auto* point = new CameraPoint();
  point->mName = name;
  point->mPosition = position;
  point->mAngles = angles;
  // The map owns the point from here on; the returned pointer is for filling in or reading and
  // ends with RemoveCameraPoint or ClearAnnotations.
  mCameraPoints.Insert(name, point);
  return point;
}

CameraPoint* EScene::FindCameraPoint(const char* name) const { return FindFirst(mCameraPoints, name); }

bool EScene::RemoveCameraPoint(const char* name) { return RemoveFirst(mCameraPoints, name); }

// Sets the stored pose directly, without the game camera adjustment that PlayCameraPoint applies.
// An unknown name is reported even when there is no camera to move.
void EScene::JumpToCameraPoint(const char* name) {
  const CameraPoint* point = FindCameraPoint(name);
  if (point == nullptr) {
    BLConsolePrintf("%s not found!", name != nullptr ? name : "");
    return;
  }
  if (mCamera == nullptr) return;
  mCamera->SetPosition(eng::Vec3{point->mPosition.x, point->mPosition.y, point->mPosition.z});
  mCamera->SetOrientation(eng::Vec3{point->mAngles.x, point->mAngles.y, point->mAngles.z});
}

// --- Message lists ----------------------------------------------------------------------------

MessageList* EScene::CreateMessageList(const BLString& name) {
  auto* list = new MessageList();
  list->mName = name;
  mMessageLists.Insert(name, list);
  return list;
}

void EScene::DeleteMessageList(const char* name) { RemoveFirst(mMessageLists, name); }

MessageList* EScene::FindMessageList(const char* name) const { return FindFirst(mMessageLists, name); }

void EScene::AddMessage(const char* listName, const BLWString& text) {
  if (MessageList* list = FindMessageList(listName)) list->mMessages.AddTail(text);
}

bool EScene::RemoveMessage(const char* listName, const BLWString& text) {
  MessageList* list = FindMessageList(listName);
  auto* node = list != nullptr ? list->mMessages.Find(text) : nullptr;
  // True only when an entry was really taken out, which ReplaceMessage relies on to decide whether
  // to add the new text.
  return list != nullptr && list->mMessages.RemoveNode(node);
}

// The new text goes to the tail, not to the place of the old one: replacing A by D in A, B, C
// leaves B, C, D. When the old text is not in the list, nothing is added.
void EScene::ReplaceMessage(const char* listName, const BLWString& oldText, const BLWString& newText) {
  if (RemoveMessage(listName, oldText)) AddMessage(listName, newText);
}

// The name is the map's key, so the entry is taken out and inserted again under the new one. The
// MessageList object itself survives, and pointers to it stay valid.
void EScene::RenameMessageList(const char* oldName, const BLString& newName) {
  auto* node = oldName != nullptr ? FirstOfKey(mMessageLists, BLString(oldName)) : nullptr;
  if (node == nullptr) return;
  MessageList* list = node->mValue;
  mMessageLists.RemoveNode(node);
  list->mName = newName;
  mMessageLists.Insert(newName, list);
}

// --- Voice grid and voice locations -------------------------------------------------------------

VoiceLocation* EScene::AddVoiceLocation(const BLString& name, const eng::Vec4& position, int32_t number) {
  auto* location = new VoiceLocation();
  location->mName = name;
  location->mPosition = position;
  location->mNumber = number;
  mVoiceLocations.Insert(name, location);
  return location;
}

bool EScene::RemoveVoiceLocation(const char* name) { return RemoveFirst(mVoiceLocations, name); }

VoiceLocation* EScene::FindVoiceLocation(const char* name) const { return FindFirst(mVoiceLocations, name); }

// The map is ordered by name, so a number needs a walk over the entries. If several locations
// share a number, the first in map order is returned.
VoiceLocation* EScene::FindVoiceLocationByNumber(int32_t number) const {
  for (auto* node = mVoiceLocations.First(); node != nullptr; node = mVoiceLocations.Next(node))
    if (node->mValue->mNumber == number) return node->mValue;
  return nullptr;
}

// Columns and rows count from 1, and both upper bounds are included. Outside that range the result
// is false and centre is left untouched.
bool EScene::GetVoiceCellCentre(int column, int row, eng::Vec4& centre) {
  if (column < 1 || row < 1 || column > mVoiceGridColumns || row > mVoiceGridRows) return false;
  const float size = mVoiceGridCellSize;
  // With an origin of 0 and a cell size of 100, column 3 gives 100 * 2 + 50 = 250, the middle of
  // the span from 200 to 300.
  const float x = mVoiceGridOrigin.x + size * static_cast<float>(column - 1) + size / 2.0f;
  const float y = mVoiceGridOrigin.y + size * static_cast<float>(row - 1) + size / 2.0f;
  centre = eng::Vec4{x, y, mGrid.GetTerrainHeight(x, y), 1.0f};
  return true;
}

// Hands the current origin, cell size and counts to the grid object, so a change to those fields
// reaches it only through another call. Heights come from the same terrain lookup as in
// GetVoiceCellCentre.
void EScene::RebuildVoiceGrid() {
  if (mVoiceGrid == nullptr) return;
  mVoiceGrid->Rebuild(mVoiceGridOrigin, mVoiceGridCellSize, mVoiceGridColumns, mVoiceGridRows,
                      [this](float x, float y) { return mGrid.GetTerrainHeight(x, y); });
}

// --- Entry and exit points ----------------------------------------------------------------------

EntryExitPoint* EScene::FindEntryPoint(uint32_t medium, uint32_t vehicleType) const {
  for (auto* node = mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    EntryExitPoint* point = node->mValue;
    // Medium and vehicle type are compared for equality, not as bit masks, and the first match in
    // list order wins.
    if (point->mExit == EntryExitPoint::kEntry && point->mMedium == medium && point->mVehicleType == vehicleType)
      return point;
  }
  return nullptr;
}

EntryExitPoint* EScene::FindNearestExitPoint(uint32_t medium, const eng::Vec4& position) const {
  EntryExitPoint* nearest = nullptr;
  // Starting from the reach instead of infinity makes it a cutoff: a point exactly at that
  // distance or beyond is never chosen, and the result is then nullptr. On equal distances the
  // earlier point in the list stays.
  float best = kExitPointReach;
  for (auto* node = mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    EntryExitPoint* point = node->mValue;
    if (point->mExit != EntryExitPoint::kExit || point->mMedium != medium) continue;
    const float dx = point->mPosition.x - position.x;
    const float dy = point->mPosition.y - position.y;
    const float dz = point->mPosition.z - position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance < best) {
      best = distance;
      nearest = point;
    }
  }
  return nearest;
}

// --- Ground marks and traffic lights -----------------------------------------------------------

void EScene::AddSpot(EBloodSpot* spot) {
  if (spot == nullptr) return;
  // The list takes ownership: the spot is deleted when its Update reports the end, or by
  // ClearAnnotations. The caller must not delete it.
  mBloodSpots.AddTail(spot);
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueueBloodSpotAdded(*spot);
}

void EScene::UpdateGroundSpots() {
  UpdateSpots(mPrints);
  UpdateSpots(mBloodSpots);
  UpdateSpots(mDirtSpots);
}

// Creates the group on first request. For a number that already exists, initial is ignored and the
// stored state is returned. The pointer refers to the value inside the map, so it must not be kept
// past ClearAnnotations.
TrafficLightGroup* EScene::GetTrafficLightGroup(int32_t number, const TrafficLightGroup& initial) {
  if (TrafficLightGroup* group = mTrafficLightGroups.FindValue(number)) return group;
  return &mTrafficLightGroups.Insert(number, initial)->mValue;
}
