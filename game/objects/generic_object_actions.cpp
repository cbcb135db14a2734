// The game object's own operations on its action list (reading it, testing what it holds,
// clearing it, queueing a planned route), the path it follows with its speed ramp, and the
// hooks of the game session's recording.
#include <cmath>

#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "baselib/console.h"
#include "baselib/codepage.h"
#include "game/actions/action_registry.h"
#include "game/actions/action_route.h"
#include "game/actors/path.h"
#include "game/objects/generic_object.h"
#include "game/objects/route_step.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// A null action or null name counts as no match, so callers can pass the result of a lookup
// straight in. The comparison ignores case and covers the whole name.
bool SameClass(const EAction* action, const char* className) {
  return action != nullptr && className != nullptr && BLAnsiCompareNoCase(action->GetName(), className) == 0;
}

bool IsClient() { return IsClientSession(GetSceneGameSession()); }

// A path speed below this takes the path's own speed.
constexpr float kLowestPathSpeed = 0.01f;

}  // namespace

// ------------------------------------------------------------------------------------------
// Queries
// ------------------------------------------------------------------------------------------

EAction* EGenericObject::GetCurrentAction() const {
  return mActionList.GetCount() > 0 ? mActionList.GetCurrent() : nullptr;
}

EAction* EGenericObject::GetNextAction() const {
  // Index 1 is the entry behind the current one, so a list with a single action has no next.
  return mActionList.GetCount() >= 2 ? mActionList.GetAt(1) : nullptr;
}

bool EGenericObject::IsNextAction(const char* className) const { return SameClass(GetNextAction(), className); }

bool EGenericObject::HasAction(const char* className) const { return FindAction(className) != nullptr; }

// Searches from index 0, the current action included, and returns the first match. A null class
// name matches nothing and gives null.
EAction* EGenericObject::FindAction(const char* className) const {
  for (int i = 0; i < mActionList.GetCount(); ++i) {
    EAction* action = mActionList.GetAt(i);
    if (SameClass(action, className)) return action;
  }
  return nullptr;
}

bool EGenericObject::HasActionTag(const char* tag) const {
  // The label comparison below does not pass the tag through SameClass, so null has to be turned
  // away here.
  if (tag == nullptr) return false;
  for (int i = 0; i < mActionList.GetCount(); ++i) {
    const EAction* action = mActionList.GetAt(i);
    if (SameClass(action, "EActionTag") && BLAnsiCompareNoCase(action->GetLabel().GetText(), tag) == 0) return true;
  }
  return false;
}

// A client session answers from the stored action type, where 0 means no action; other sessions
// look at the list itself.
bool EGenericObject::IsIdle() const {
  if (IsClient()) return mCurrentActionType == 0;
  return mActionList.GetCount() == 0;
}

bool EGenericObject::IsInterruptible() const {
  if (IsClient()) return mInterruptible;
  const EAction* head = GetCurrentAction();
  // An object with no action counts as interruptible.
  return head == nullptr || head->IsInterruptible();
}

// Reports a speed only while the head of the list is one of the four movement classes; other
// actions and an empty list give 0.
float EGenericObject::GetCurrentMoveSpeed() const {
  const EAction* head = GetCurrentAction();
  if (head == nullptr) return 0.0f;
  for (const char* moving : {"EActionFindPath", "EActionMove", "EActionFlyTo", "EActionHeliFollow"}) {
    if (SameClass(head, moving)) return head->GetMoveSpeed();
  }
  return 0.0f;
}

bool EGenericObject::IsCurrentActionTypeByName(const char* className) const {
  // A null name becomes id 0, so passing null asks whether there is no current action.
  const uint8_t id = className != nullptr ? EActionTypeRegistry::Get().FindByName(className) : 0;
  return id == mCurrentActionType;
}

bool EGenericObject::IsWaitingById() const {
  return mCurrentActionType == EActionTypeRegistry::Get().FindByName("EActionWait");
}

// ------------------------------------------------------------------------------------------
// Changing the list
// ------------------------------------------------------------------------------------------

void EGenericObject::ClearActions() {
  // Stopping comes first, while the actions are still in the list; after Clear there would be
  // nothing left to stop.
  mActionList.StopAll(true);
  mActionList.Clear();
}

void EGenericObject::RemoveAllButCurrentAction() { mActionList.RemoveAllButCurrent(); }

// Looks up the creator by class name, builds the action and hands it to the list together with a
// callback that passes it the route arguments. Null means that no creator or no action was
// available, or is whatever Push returned.
EAction* EGenericObject::PushRouteAction(const char* className, EActionPushMode mode, const EActionRouteArgs& args) {
  EnsureActionClassesRegistered();
  EActionTypeRegistry& types = EActionTypeRegistry::Get();
  EActionCreator* creator = className != nullptr ? types.GetCreator(types.FindByName(className)) : nullptr;
  // A class whose work has not landed has no creator yet: its steps are refused.
  if (creator == nullptr) return nullptr;
  std::unique_ptr<EAction> action(creator->CreateAction());
  if (action == nullptr) return nullptr;
  // Start lives on this stack frame and only points to the caller's arguments, so the initializer
  // must not be kept or run after Push has returned.
  struct Start {
    EGenericObject* owner;
    const EActionRouteArgs* args;
  } start{this, &args};
  EActionList::Initializer init;
  init.context = &start;
  init.call = [](void* context, EAction& queued) {
    const auto* s = static_cast<const Start*>(context);
    return queued.InitRouteStep(s->owner, *s->args);
  };
  return EActionList::Push(*this, mode, EAction::kRefusedWhileRagdoll, std::move(action), init);
}

// Turns each planned step into one action. The result tells the direction of the walk, not
// success: false means the steps were inserted from last to first, true that they went in
// forwards. An empty step list pushes nothing and still returns by mode.
bool EGenericObject::QueueRouteSteps(const ERouteStepList& steps, EActionPushMode mode, bool finalHeading,
                                     const eng::Vec4& finalPoint, float heading, bool direct) {
  // Modes 1 and 2 insert each action in front of the ones inserted before it, so the steps are
  // walked from the last to the first. On an empty list the first insertion of mode 2 becomes
  // the head and the later ones would land behind it (the last step first): there, with no
  // current action to stay in front, the steps go in with mode 1, which keeps their order.
  if (mode == APM_NOW && mActionList.GetCount() == 0) mode = APM_NEXT;
  const bool backwards = mode == APM_NEXT || mode == APM_NOW;
  // A mode other than the two inserting ones and APM_APPEND_IF_BUSY applies to the first pushed
  // step only. The rest are appended behind it, so the special effect of that mode on the list
  // happens once.
  EActionPushMode followUp = APM_APPEND;
  if (backwards || mode == APM_APPEND_IF_BUSY) followUp = mode;
  EActionPushMode current = mode;
  const int count = static_cast<int>(steps.size());
  for (int k = 0; k < count; ++k) {
    // With three steps, walking backwards reads indices 2, 1, 0; inserting each in front of the
    // previous one leaves them in the order 0, 1, 2.
    const ERouteStep& step = steps[static_cast<size_t>(backwards ? count - 1 - k : k)];
    EActionRouteArgs args;
    const char* className = nullptr;
    switch (step.kind) {
      case ERouteStep::kPoint:
        args.form = EActionRouteArgs::kToPoint;
        args.point = {step.x, step.y, step.z, step.w};
        if (direct) {
          className = "EActionMove";
        } else {
          className = "EActionFindPath";
          // The comparison is exact, so the heading goes only to a step whose x, y and z equal the
          // final point without rounding; w is not compared. Direct moves never get a heading.
          if (finalHeading && step.x == finalPoint.x && step.y == finalPoint.y && step.z == finalPoint.z) {
            args.withHeading = true;
            args.heading = heading;
          }
        }
        break;
      case ERouteStep::kObject:
        if (direct) {
          args.form = EActionRouteArgs::kToPoint;
          // The approach point is worked out now, at queueing time, and the move receives only
          // that point, not the object.
          if (step.object != nullptr) step.object->GetApproachPoint(args.point, this, step.approachType, nullptr);
          className = "EActionMove";
        } else {
          // Here the object itself goes along with its approach type and values, unlike in the
          // direct case.
          args.form = EActionRouteArgs::kToObject;
          args.point = {step.x, step.y, step.z, step.w};
          args.object = step.object;
          args.approachType = step.approachType;
          for (int i = 0; i < 3; ++i) args.values[i] = step.values[i];
          className = "EActionFindPath";
        }
        break;
      case ERouteStep::kEnterHouse:
      case ERouteStep::kLeaveHouse:
        args.form = EActionRouteArgs::kHouse;
        args.object = step.object;
        className = step.kind == ERouteStep::kEnterHouse ? "EActionEnterHouse" : "EActionLeaveHouse";
        break;
      case ERouteStep::kCrossBridge:
        args.form = EActionRouteArgs::kBridge;
        args.object = step.object;
        className = "EActionCrossBridge";
        break;
      default:
        break;
    }
    // A step of an unknown kind pushes nothing and keeps the mode.
    if (className == nullptr) continue;
    PushRouteAction(className, current, args);
    current = followUp;
  }
  return !backwards;
}

// ------------------------------------------------------------------------------------------
// Paths
// ------------------------------------------------------------------------------------------

bool EGenericObject::SetPathByNameW(const char16_t* name, bool mode, float speed) {
  // Null is passed on rather than converted, and ends up dropping the current path.
  if (name == nullptr) return SetPathByName(nullptr, mode, speed);
  return SetPathByName(BLWString(name).ToNarrow().GetText(), mode, speed);
}

bool EGenericObject::SetPathByName(const char* name, bool mode, float speed) {
  const EScene* scene = EScene::Get();
  // No scene, a null name, an unknown name or an object that is not an EPath all yield null, and
  // SetPath then removes the current path and returns false.
  auto* path = dynamic_cast<EPath*>(scene != nullptr && name != nullptr ? scene->FindPathByCString(name) : nullptr);
  return SetPath(path, mode, speed, false);
}

bool EGenericObject::SetPath(EPath* path, bool mode, float speed, bool clear) {
  // Setting the path already in use changes nothing: mode, speed and clear are ignored, and
  // progress along the path is kept.
  if (path == mPath) return mPath != nullptr;
  // This runs before the path is checked, so the actions are gone even if the path is then
  // rejected.
  if (clear) ClearActions();
  mPath = path;
  mPathPoint = nullptr;
  if (path == nullptr) return false;
  const Polygon* lane = path->GetPointList();
  const Polygon* other = path->GetOtherPointList();
  // Both point lists need at least one point. The path was already stored above, so a rejection
  // has to reset it.
  if (lane == nullptr || other == nullptr || lane->GetPointCount() == 0 || other->GetPointCount() == 0) {
    mPath = nullptr;
    return false;
  }
  const bool unit = mKind == AK_PERSON || mKind == AK_VEHICLE;
  // The decision is written to the path, not to this object. The first object to use an undecided
  // path settles it by its kind, and later users of other kinds find that mode already set.
  if (path->mCollisionMode == EPath::kUndecided) {
    path->mCollisionMode = mKind == AK_PERSON ? EPath::kUseRouteFinder : (mKind == AK_VEHICLE ? EPath::kStop : EPath::kIgnore);
  }
  if (path->mCollisionMode == EPath::kUseRouteFinder) {
    const BLString& pathName = path->GetName();
    float bottom = 0.0f;
    // Only a person or vehicle with a collision bottom may keep the route finder mode. Otherwise
    // the path is switched to kIgnore for its other users too, and setting it still succeeds.
    if (!unit) {
      path->mCollisionMode = EPath::kIgnore;
      BLConsolePrintf("?LD: never use ONCOLLISION_USERF-Paths with non-units!!! (path=%s)", pathName.GetText());
    } else if (!GetSceneRouteFinder().GetCollisionBottom(this, bottom)) {
      path->mCollisionMode = EPath::kIgnore;
      BLConsolePrintf("?LD: never use ONCOLLISION_USERF-Paths with units without collisionbox!!! (path=%s)",
                      pathName.GetText());
    }
  }
  mPathMode = mode;
  // A speed of 0 or a negative one takes the path's own speed, while exactly 0.01 is kept.
  mPathSpeed = speed < kLowestPathSpeed ? path->mSpeed : speed;
  return true;
}

void EGenericObject::SetPathMode(bool on) {
  mPathFlag = on;
  // The flag is stored even without a path, but motion starts only if a path is set at this
  // moment. Switching off just clears the flag.
  if (on && mPath != nullptr) {
    SetPhysicsMode(true);
    StartPathMotion();
  }
}

void EGenericObject::SetPathSpeed(float speed, float step) {
  // A step of 0 applies the speed at once; otherwise StepPathSpeed moves towards it. The sign of
  // the step must point from the current speed to the target: a wrong sign counts as passed on the
  // first step and jumps to the target.
  if (step == 0.0f) {
    mPathSpeed = speed;
    return;
  }
  mPathSpeedStep = step;
  mPathSpeedTarget = speed;
}

void EGenericObject::StepPathSpeed() {
  if (mPathSpeedStep == 0.0f) return;
  mPathSpeed += mPathSpeedStep;
  // The ramp ends once it has passed its target; reaching it exactly keeps it running one more
  // step.
  const bool passed = (mPathSpeedTarget > mPathSpeed && mPathSpeedStep < 0.0f) ||
                      (mPathSpeedTarget < mPathSpeed && mPathSpeedStep > 0.0f);
  // From speed 1 to target 2 with step 0.5, the speed goes 1.5, 2.0, 2.5; only the third step has
  // passed the target, so it is set back to 2 and the ramp ends.
  if (passed) {
    mPathSpeed = mPathSpeedTarget;
    mPathSpeedStep = 0.0f;
  }
}

// ------------------------------------------------------------------------------------------
// Recording
// ------------------------------------------------------------------------------------------

void EGenericObject::SetActionRecording(bool on, BLArchive* stream) {
  mRecordActions = on;
  // The counter restarts on switching off as well as on.
  mRecordCounter = 0;
  mRecordStream = stream;
}

// Writes position, rotation and a closing "---" to the given stream, so a reader has to take them
// in this order.
void EGenericObject::WriteRecordingStep(BLArchive& stream) const {
  stream.WriteVec3(mPosition);
  stream.WriteMat3(mRotation);
  stream.WriteString("---");
}
