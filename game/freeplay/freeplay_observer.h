// EFreeplayObserver: the base of the freeplay observers. An observer follows the situation an
// event created (a thief running off, a bomb ticking, a jumper on a ledge): it watches at most
// one game object, is stepped once per simulation tick by the freeplay controller, hears the
// mission hooks that concern it and ends when its Update answers 1. The controller owns every
// observer (EFreeplayObservers) and saves and loads them with its record.
//
// The watched object carries the observer's type number in its observer field
// (EGenericObject::GetObserverType, -1 none): the constructor writes it, the destructor resets it
// when the object still exists, a load leaves it alone.
//
// Loading makes observers by type number through the load-creator table below; each observer
// class registers its creator there. Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/scene/serializable.h"

class Actor;
class BLArchive;
class EGenericObject;
struct EActionInfo;

class EFreeplayObserver : public ESerializable {
 public:
  // Observer type numbers with a meaning for the controller's hook delivery.
  static constexpr int32_t kTypeRailway = 4;
  static constexpr int32_t kTypeHostageTaking = 7;
  static constexpr int32_t kTypeDemonstration = 11;
  static constexpr int32_t kTypePunchFest = 13;
  static constexpr int32_t kTypeSuicideWindow = 16;
  static constexpr int32_t kTypeJailbreak = 28;
  static constexpr int32_t kTypeTumbledTree = 30;
  static constexpr int32_t kTypeCarAccident = 40;
  static constexpr int32_t kTypeMeteorShower = 43;
  // Type numbers run from 0 to kTypeCount - 1.
  static constexpr int32_t kTypeCount = 45;

  // An observer of the type watching the object of the identifier (0: a situation, no object):
  // the object found writes the type into its observer field.
  EFreeplayObserver(int32_t type, int32_t watchedId);
  // Resets the watched object's observer field when the object still exists.
  ~EFreeplayObserver() override;
  EFreeplayObserver(const EFreeplayObserver&) = delete;
  EFreeplayObserver& operator=(const EFreeplayObserver&) = delete;

  // Writes the type and the watched identifier; subclasses append their fields.
  bool SerializeTo(BLArchive& archive) override;
  // Reads them back; false for a cut record or a stored type other than the observer's own.
  bool SerializeFrom(BLArchive& archive) override;

  // One tick: 1 when finished (the controller deletes the observer), anything else keeps it.
  virtual int32_t Update() = 0;
  // The mission hooks of the same name, as the controller hands them on. Base answers: 0 for the
  // numbers, true for the permissions, nothing for the reports.
  virtual int32_t OnActionEnd(const char* className, EActionInfo* info);
  virtual int32_t OnActionStart(const char* className, EActionInfo* info);
  virtual int32_t OnActionAbort(const char* className, EActionInfo* info);
  virtual int32_t OnPathEnd(Actor* path, EGenericObject* object);
  virtual void OnBulldozed(EGenericObject* vehicle, EGenericObject* object);
  virtual bool IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object);
  virtual int32_t OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step);
  virtual void OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                           const eng::Vec4& normal, float force);
  virtual bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position);
  virtual void OnTrigger(const char* triggerName, EGenericObject* object);
  virtual bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target);
  virtual void OnObjectUsed(EGenericObject* user, EGenericObject* object);
  // The person the hostage taking negotiates about (its hostage), -1 none: a negotiation with
  // that person reaches the observer.
  virtual int32_t GetNegotiationPersonId() const { return -1; }
  // A railway observer's random crossing gate to break (null: none; every other observer).
  virtual EGenericObject* PickRandomGate() { return nullptr; }

  int32_t GetType() const { return mType; }
  int32_t GetWatchedId() const { return mWatchedId; }
  // The watched object, null when it is gone (or the observer watches none).
  EGenericObject* GetWatchedObject() const;

 protected:
  // The load constructor of a class: sets only the type; the record gives the rest.
  explicit EFreeplayObserver(int32_t type) : mType(type) {}

  int32_t mType;
  int32_t mWatchedId = 0;
};

// The load-creator table: the default construction of each observer class by type number.
using FreeplayObserverCreator = EFreeplayObserver* (*)();

// Registers (null removes) the creator of the type; false for a number outside 0 to 44.
bool RegisterFreeplayObserverCreator(int32_t type, FreeplayObserverCreator creator);
// A new observer of the type made for loading, null when the type has no creator.
EFreeplayObserver* CreateFreeplayObserverForLoad(int32_t type);
