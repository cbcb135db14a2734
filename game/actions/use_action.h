// EActionUse: a unit uses an object for a while (a terminal, a bomb to defuse); the running
// mission decides what the use achieves when the time is up. A person carrying the tool bag puts
// it down beside itself first and takes it up again afterwards; while the use runs a small
// progress bar floats over the target on the screen.
//
// The target is held by identifier and looked up on every update. The bag object put down is
// the action's own: it stands in the scene grid only (no registry knows it), and the action
// removes it when it takes the bag up or is destroyed. The bar's two rectangles are the action's
// own too and are not stored.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/actions/action.h"

class EGenericObject;
class EObject;
class EPerson;
class EScreenMask;

class EActionUse : public EActionClass<EActionUse> {
 public:
  static constexpr const char* kClassName = "EActionUse";
  // The farthest the unit may stand from the target when the use starts (edge distance).
  static constexpr float kReach = 100.0f;
  static constexpr const char* kBagPrototype = "mod:Prototypes/Objects/Equipment/thwbag.zqp";

  EActionUse();
  ~EActionUse() override;

  // False without a target. Elapsed 0, phase 0, first start pending, no bag.
  bool Init(EGenericObject* owner, EGenericObject* target, float duration);
  // Slot 1 the target, slot 2 the duration.
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the target id, slots 2 and 3 pointers to the elapsed time and the duration (a
  // mission may change the duration when the action starts).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // A phase outside 0 to 5 or a time that is not finite fails the read. A record whose bag was
  // down puts a new bag object down in the next update.
  bool SerializeFrom(BLArchive& archive) override;

  // Elapsed over duration, at most 1; a duration of 0 or less is done (1).
  float GetProgress() const;
  // The progress of the unit's current action when it is a use, else -1 (what a used object
  // sends its clients).
  static float ProgressOf(const EGenericObject& user);

  // Puts the tool bag down in front of the person (an earlier one is removed first, the
  // person's equipment dropped); RemoveBagObject takes it away again.
  void CreateBagObject();
  void RemoveBagObject();

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  float GetElapsed() const { return mElapsed; }
  float GetDuration() const { return mDuration; }
  bool HasBag() const { return mBag; }
  bool IsBagDown() const { return mBagDown; }
  const EObject* GetBagObject() const { return mBagObject; }
  const EScreenMask* GetBarFrame() const { return mFrame.get(); }
  const EScreenMask* GetBar() const { return mBar.get(); }

 private:
  // "disarm_mine" for a plain object whose top lies below the unit's middle, else
  // "useobjmidloop".
  const char* UseAnimation(const EGenericObject& target) const;
  // The bar over the target's centre, or hidden when the centre is off screen.
  void ShowBar(const EGenericObject& target);
  void HideBar();
  // Phase 3: the use itself, its bar, and its end when the time is up.
  EActionResult UpdateUse(EGenericObject& target, EPerson* person);
  // The end of the use: finished, or the bag is taken up first.
  EActionResult EndUse();

  int32_t mTargetId = -1;
  bool mFirstStart = true;
  float mElapsed = 0.0f;
  float mDuration = 0.0f;
  bool mBag = false;
  int32_t mPhase = 0;
  bool mBagDown = false;
  bool mBagPending = false;  // a loaded record's bag still to be put down
  EObject* mBagObject = nullptr;
  std::unique_ptr<EScreenMask> mFrame;
  std::unique_ptr<EScreenMask> mBar;
};
