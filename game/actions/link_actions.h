// Leading and releasing persons. EActionLinkPerson: a holder (a police officer, a dog handler)
// takes a person within reach on the link, as its companion at its side; a rescue dog that runs
// it instead makes its handler take it on the leash. EActionUnlinkPerson: the holder lets its
// companion go a short way off; a dog handler's dog starts searching.
//
// Persons are held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EGenericObject;
class EPerson;

namespace link_actions {

// A holder links a person within this 2D edge distance.
inline constexpr float kLinkReach = 75.0f;
// A dog farther than this from its handler runs off searching instead.
inline constexpr float kDogReach = 50.0f;
// A released person is put this much farther from its holder.
inline constexpr float kReleaseStep = 20.0f;
// Below this distance between holder and person the holder's forward axis is the direction.
inline constexpr float kReleaseMinDistance = 0.01f;
// The free-position searches of a release, and their clearance.
inline constexpr float kReleaseRadii[3] = {100.0f, 200.0f, 300.0f};
inline constexpr float kReleaseClearance = 0.5f;

// The other person may be given an action now: its physics is off and its current action (if
// any) may be interrupted.
bool MayPushOn(const EGenericObject& person);

// The place a released person goes to (before the free-position searches): 20 units farther
// along the holder-to-person direction, at the holder's height.
eng::Vec3 ReleasePlace(const EGenericObject& holder, const EGenericObject& person);

}  // namespace link_actions

class EActionLinkPerson : public EActionClass<EActionLinkPerson> {
 public:
  static constexpr const char* kClassName = "EActionLinkPerson";
  EActionLinkPerson() { SetInterruptible(false); }

  // False without a person.
  bool Init(EGenericObject* owner, EGenericObject* person, bool ignoreDistance = false);
  // Slot 1 the person (queued by class name; the distance counts).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // Slot 1 the person's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPersonId() const { return mPersonId; }
  bool IgnoresDistance() const { return mIgnoreDistance; }

 private:
  EActionResult UpdateDog(EPerson& dog, EPerson& handler, float distance);
  int32_t mPersonId = 0;
  bool mIgnoreDistance = false;
};

class EActionUnlinkPerson : public EActionClass<EActionUnlinkPerson> {
 public:
  static constexpr const char* kClassName = "EActionUnlinkPerson";

  bool Init(EGenericObject* owner) { return SetOwner(owner) && owner != nullptr; }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    (void)args;
    return Init(owner);
  }
  EActionResult Update() override;
  // Slot 1 the released person's id (-1 before the update).
  EActionInfo& GetInfo(EActionInfo& out) override;

  int32_t GetPersonId() const { return mPersonId; }

 private:
  int32_t mPersonId = -1;  // not stored
};
