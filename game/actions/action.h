// EAction: the base of everything a unit does in the world (walk a path, wait, extinguish, treat
// a patient). An action is queued in its owner's action list (game/actions/action_list.h) and
// stepped once per simulation tick while it is the list's head; each step answers whether it
// still runs, has finished, has failed or is done.
//
// The class name ("EActionWait") is an action's identity everywhere: it tags the action in
// savegames and recordings, missions recognise actions by it in their hooks, and the action
// factory and the type registry (game/actions/action_registry.h) find classes by it.
//
// A class derives from EActionClass<Self> (below), which answers GetName and GetTypeId from the
// class's kClassName, and adds: a constructor, Init forms whose first step is SetOwner, Update,
// OnEnd and GetInfo where it needs them, and SerializeTo/SerializeFrom that call the base pair
// first and then add the class's members in order. Its registrar lives in
// game/actions/action_registrations.cpp; its push operation is EGenericObject::PushAction<Self>.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "baselib/blstring.h"
#include "baselib/factory.h"
#include "engine/math.h"
#include "game/scene/serializable.h"

class BLArchive;
class EGenericObject;
struct EActionRouteArgs;
class ParticleEffect;

// What one step of an action answers.
enum EActionResult : int32_t {
  AR_RUNNING = 0,   // keep running next tick
  AR_FINISHED = 1,  // done; the mission may start it again
  AR_FAILED = 2,    // the whole list is stopped and cleared
  AR_DONE = 3,      // done unconditionally; the owner's update hides the owner as well
};

// The record handed to the mission's action hooks: the owner, then eight slots that each class
// fills with its arguments (most often the target object in slot 1). A slot holds nothing, an
// object, a number or a pointer at full size; a mission reads them knowing the class name that
// came with the call. Slots are numbered 1 to 8 (slot 0 is the owner).
struct EActionInfo {
  static constexpr int kSlots = 8;
  using Slot = std::variant<std::monostate, EGenericObject*, int32_t, float, const void*>;

  EGenericObject* owner = nullptr;

  // Setting a slot outside 1..8 does nothing.
  void SetObject(int slot, EGenericObject* object) { Put(slot, Slot(object)); }
  void SetInt(int slot, int32_t value) { Put(slot, Slot(value)); }
  void SetFloat(int slot, float value) { Put(slot, Slot(value)); }
  void SetPointer(int slot, const void* pointer) { Put(slot, Slot(pointer)); }
  // The slot's value when it holds that kind, else null or 0.
  EGenericObject* GetObject(int slot) const;
  int32_t GetInt(int slot) const;
  float GetFloat(int slot) const;
  const void* GetPointer(int slot) const;
  bool IsEmpty(int slot) const { return std::holds_alternative<std::monostate>(At(slot)); }
  // Owner null, every slot empty.
  void Clear();

 private:
  void Put(int slot, const Slot& value);
  const Slot& At(int slot) const;
  std::array<Slot, kSlots> mSlots;
};

class EAction : public BLNamedObject, public ESerializable {
 public:
  // Most push operations refuse while the owner lies as a ragdoll; a class that may be pushed
  // then sets this to false.
  static constexpr bool kRefusedWhileRagdoll = true;

  // Name and label empty, no owner, the next serial, interruptible, not started.
  EAction();
  ~EAction() override;
  EAction(const EAction&) = delete;
  EAction& operator=(const EAction&) = delete;

  // The one-byte type id of the class (its row in the type registry), and its class name.
  virtual uint8_t GetTypeId() const = 0;
  virtual const char* GetName() const = 0;
  // Stores the owner; true.
  virtual bool SetOwner(EGenericObject* owner);
  // Told when the action leaves its list: aborted is true when a stop with notification ended
  // it, false when it was removed after finishing or by a removal operation.
  virtual void OnEnd(bool aborted) { (void)aborted; }
  // One step.
  virtual EActionResult Update() = 0;
  // Fills the record for the mission's hooks: the base puts the owner and empties the slots.
  virtual EActionInfo& GetInfo(EActionInfo& out);
  // A value nothing asks for; 0.
  virtual float GetFloat(int32_t first, int32_t second) {
    (void)first;
    (void)second;
    return 0.0f;
  }
  // --- What a game object's route planning asks of actions (game/actions/action_route.h) ---
  // Starts an action made by class name for a route step or a path to follow; the base refuses
  // (false), so a class that cannot be started so refuses the push.
  virtual bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) {
    (void)owner;
    (void)args;
    return false;
  }
  // The point a queued movement ends at (false: none).
  virtual bool GetRouteTarget(eng::Vec4& point) const {
    (void)point;
    return false;
  }
  // The enterable house an entering or leaving action uses (null: none).
  virtual EGenericObject* GetRouteHouse() const { return nullptr; }
  // The speed at which the action moves its owner now (0: it does not move it).
  virtual float GetMoveSpeed() const { return 0.0f; }
  // Starts an action made by class name (EActionQueueByName, game/actions/queue_by_name.h)
  // with the arguments of an action record: slot 1 the target object, further slots as the
  // class reads them. The base refuses (false), so a class without this start refuses the push.
  virtual bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
    (void)owner;
    (void)args;
    return false;
  }

  // The base part of the saved record: label, owner's identifier (-1 without one), interruptible,
  // started. The serial is not stored; an empty label leaves the label; the owner read is the one
  // named (none when unknown), and a list that reads the record puts its own owner in its place.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Lets peers show a particle effect this action started: while this machine hosts peers the
  // effect gets a network identifier (when it has none) and event 79 goes to the session's
  // queue; otherwise nothing happens.
  static void BroadcastParticleEffect(ParticleEffect& effect);

  EGenericObject* GetOwner() const { return mOwner; }
  int32_t GetSerial() const { return mSerial; }
  const BLString& GetLabel() const { return mLabel; }
  void SetLabel(const BLString& label) { mLabel = label; }
  bool IsInterruptible() const { return mInterruptible; }
  void SetInterruptible(bool interruptible) { mInterruptible = interruptible; }
  bool IsStarted() const { return mStarted; }
  void SetStarted(bool started) { mStarted = started; }

 protected:
  EGenericObject* mOwner = nullptr;
  int32_t mSerial = 0;
  BLString mLabel;
  bool mInterruptible = true;
  bool mStarted = false;
};

// The type id of a class by its name, looked up once (0 for a name the registry does not know).
uint8_t FindActionTypeIdOnce(const char* className, uint8_t& cache, bool& cached);

// The common part of every action class: GetName and GetTypeId from Self::kClassName, and the
// static accessor StaticTypeId that code compares with GetTypeId to recognise a class.
template <class Self>
class EActionClass : public EAction {
 public:
  static uint8_t StaticTypeId() {
    static uint8_t id = 0;
    static bool cached = false;
    return FindActionTypeIdOnce(Self::kClassName, id, cached);
  }
  uint8_t GetTypeId() const override { return StaticTypeId(); }
  const char* GetName() const override { return Self::kClassName; }
};
