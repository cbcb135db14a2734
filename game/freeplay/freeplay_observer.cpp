/*
 * Ties an observer to its game object by identifier alone: each access looks the object up in the
 * current scene, so an object that has gone gives null and not a stale pointer. The public
 * constructor and the destructor mark and unmark that object. On a load, the type number picks a
 * creator from a static table, the creator's result already carries its type, and SerializeFrom
 * then checks the record against it. The hook bodies are neutral answers for subclasses to
 * override.
 */
#include "game/freeplay/freeplay_observer.h"

#include <array>

#include "baselib/archive.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

namespace {

// Null without a scene too, so an observer can be made or destroyed when none exists.
EGenericObject* FreeplayObserverFind(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// The table is built at the first call, so a registration during static initialisation finds it
// ready, with null in each slot.
std::array<FreeplayObserverCreator, EFreeplayObserver::kTypeCount>& FreeplayObserverCreators() {
  static std::array<FreeplayObserverCreator, EFreeplayObserver::kTypeCount> creators{};
  return creators;
}

}  // namespace

EFreeplayObserver::EFreeplayObserver(int32_t type, int32_t watchedId) : mType(type), mWatchedId(watchedId) {
  if (EGenericObject* object = FreeplayObserverFind(watchedId)) object->SetObserverType(type);
}

EFreeplayObserver::~EFreeplayObserver() {
  if (EGenericObject* object = FreeplayObserverFind(mWatchedId)) object->SetObserverType(-1);
}

bool EFreeplayObserver::SerializeTo(BLArchive& archive) {
  archive.WriteInt32(mType);
  archive.WriteInt32(mWatchedId);
  return !archive.HasFailed();
}

// mWatchedId is written only after both reads and the type check succeed; a refused record leaves
// it as it was.
bool EFreeplayObserver::SerializeFrom(BLArchive& archive) {
  int32_t type = -1;
  int32_t watched = 0;
  archive.ReadInt32(type);
  archive.ReadInt32(watched);
  // A record of another class would give its fields to the wrong reader.
  if (archive.HasFailed() || type != mType) return false;
  mWatchedId = watched;
  return true;
}

// The 0 matters: a non-zero answer would end the list's walk and keep the report from later
// observers.
int32_t EFreeplayObserver::OnActionEnd(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EFreeplayObserver::OnActionStart(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EFreeplayObserver::OnActionAbort(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EFreeplayObserver::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  (void)object;
  return 0;
}

void EFreeplayObserver::OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  (void)object;
}

// True lets the walk go on to the next observer; one false settles the question.
bool EFreeplayObserver::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  (void)object;
  return true;
}

int32_t EFreeplayObserver::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  (void)mover;
  (void)obstacle;
  (void)step;
  return 0;
}

void EFreeplayObserver::OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                                    const eng::Vec4& normal, float force) {
  (void)first;
  (void)second;
  (void)point;
  (void)normal;
  (void)force;
}

bool EFreeplayObserver::IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
  (void)shooter;
  (void)target;
  (void)position;
  return true;
}

void EFreeplayObserver::OnTrigger(const char* triggerName, EGenericObject* object) {
  (void)triggerName;
  (void)object;
}

bool EFreeplayObserver::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)command;
  (void)unit;
  (void)target;
  return true;
}

void EFreeplayObserver::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  (void)object;
}

EGenericObject* EFreeplayObserver::GetWatchedObject() const { return FreeplayObserverFind(mWatchedId); }

// A second registration of the same type replaces the first.
bool RegisterFreeplayObserverCreator(int32_t type, FreeplayObserverCreator creator) {
  if (type < 0 || type >= EFreeplayObserver::kTypeCount) return false;
  FreeplayObserverCreators()[static_cast<size_t>(type)] = creator;
  return true;
}

EFreeplayObserver* CreateFreeplayObserverForLoad(int32_t type) {
  // The number comes from a saved record, so it is checked before it indexes the table.
  if (type < 0 || type >= EFreeplayObserver::kTypeCount) return nullptr;
  const FreeplayObserverCreator creator = FreeplayObserverCreators()[static_cast<size_t>(type)];
  return creator != nullptr ? creator() : nullptr;
}
