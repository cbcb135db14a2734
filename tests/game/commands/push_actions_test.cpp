// The push procedure and the generic object handle's action orders over a scene with persons,
// vehicles, an enterable house and a bridge install point, a test mission and a recording: the
// refusals (physics, non-interruptible head), failed initialisations, the "action" record byte
// for byte, the orders' target rules and their own steps, and every order of the table with the
// class it queues and its arguments as the record gives them back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/animal_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/house_actions.h"
#include "game/actions/placement_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/use_action.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/firehose.h"
#include "game/commands/action_orders.h"
#include "game/commands/generic_object_handle.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "net/netarchive.h"
#include "tests/game/actions/actions_test_support.h"

namespace {

using actiontest::Log;
using actiontest::TestAction;
// A name of its own: a unity batch shares this namespace with the house tests' Unit.
using PushUnit = actiontest::Unit;
using Strings = std::vector<std::string>;

const EActionRegistrar<TestAction> gPushTestActionRegistrar;

// A written message's bit count, then its bytes.
std::vector<uint8_t> PushRecordBits(const BLNetArchive& message) {
  const uint32_t bits = message.GetStream().GetBitLength();
  std::vector<uint8_t> bytes((bits + 7) / 8 + 1);
  const int copied = message.CopyBytes(bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(static_cast<size_t>(copied));
  bytes.insert(bytes.begin(), {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
  return bytes;
}

uint32_t PushRecordBitCount(const BLNetArchive& message) { return message.GetStream().GetBitLength(); }

class PushActions : public actiontest::ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    owner = AddPerson({0, 0, 0});
    person = AddPerson({300, 0, 0});
    vehicle = AddUnit(AK_VEHICLE, {600, 0, 0});
    house = AddUnit(AK_OPEN_HOUSE, {0, 600, 0});
    further = AddUnit(AK_OBJECT, {0, -600, 0});
    bridge = static_cast<BridgeInstallPoint*>(Add(new BridgeInstallPoint()));
    ASSERT_NE(bridge, nullptr);
  }
  EPerson* AddPerson(const eng::Vec3& at) {
    // Create flag 1: no fire object of its own (the fake class table would make it).
    auto* added = new EPerson(uint8_t{1});
    added->mPosition = at;
    EXPECT_NE(Add(added), nullptr);
    return added;
  }
  void Record(EGenericObject& object) {
    object.mRecordActions = true;
    object.mRecordStream = &recording;
  }
  // The target an order's rule asks for.
  EGenericObject* TargetFor(ActionOrderTarget rule) {
    switch (rule) {
      case ActionOrderTarget::kVehicle:
      case ActionOrderTarget::kVehicleScene: return vehicle;
      case ActionOrderTarget::kOpenHouse:
      case ActionOrderTarget::kOpenHouseScene: return house;
      default: return person;
    }
  }
  // Arguments by the order's kind letters: the target of its rule, the further object, point
  // (10, 20, 30), name "clip", flag set, floats 1.5, 2.5, 3.5, 4.5 and integers 7, 8.
  ActionOrderArgs ArgsFor(const ActionOrder& order) {
    targetHandle = GenericObject(TargetFor(order.target));
    otherHandle = GenericObject(further);
    ActionOrderArgs args;
    args.target = &targetHandle;
    args.other = &otherHandle;
    args.id = order.target == ActionOrderTarget::kBridgeScene ? bridge->GetId() : targetHandle.GetId();
    args.point = {10.0f, 20.0f, 30.0f};
    args.name = "clip";
    args.flag = true;
    return args;
  }
  ActionOrderArgs FilledArgs(const ActionOrder& order) {
    ActionOrderArgs args = ArgsFor(order);
    args.f[0] = 1.5f;
    args.f[1] = 2.5f;
    args.f[2] = 3.5f;
    args.f[3] = 4.5f;
    args.d[0] = 7;
    args.d[1] = 8;
    return args;
  }

  EPerson* owner = nullptr;
  EPerson* person = nullptr;
  PushUnit* vehicle = nullptr;
  PushUnit* house = nullptr;
  PushUnit* further = nullptr;
  BridgeInstallPoint* bridge = nullptr;
  GenericObject targetHandle;
  GenericObject otherHandle;
  BLNetArchive recording;
};

// --- The push procedure ----------------------------------------------------------------------

// Framework classes that may be pushed while physics drives the object, besides the glide; a tag
// too (a crane's touched load is tagged as it falls).
// A disappearance too: a dead animal lying in its physics body still fades away.
const std::set<std::string> kPushedWhilePhysicsActive = {"PushActionMoveToPoint", "PushActionWait",
                                                         "PushActionSwitchAnim", "PushActionTag",
                                                         "PushActionDisappear"};

TEST_F(PushActions, PhysicsActiveRefusesEveryOrderButTheGlideAndChangesNothing) {
  owner->mRagdoll = true;
  Record(*owner);
  GenericObject unit(owner);
  for (int k = 0; k < kActionOrderCount; ++k) {
    const ActionOrder& order = GetActionOrders()[k];
    SCOPED_TRACE(order.order);
    EAction* action = unit.RunActionOrder(k, APM_APPEND, FilledArgs(order));
    if (kPushedWhilePhysicsActive.count(order.order) == 0) {
      EXPECT_EQ(action, nullptr);
      EXPECT_EQ(owner->GetActionCount(), 0);
    } else if (std::string(order.order) == "PushActionMoveToPoint" || std::string(order.order) == "PushActionTag" ||
               std::string(order.order) == "PushActionDisappear") {
      EXPECT_NE(action, nullptr);
    }
    owner->GetActionList().Clear();
  }
  // Only the framework's own exceptions were recorded.
  EXPECT_TRUE(Log().empty());
}

struct HeadCase {
  EActionPushMode mode;
  bool refused;
};

class NonInterruptibleHead : public PushActions, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(NonInterruptibleHead, RefusesReplaceAndAbortBeforeAnythingIsCreated) {
  const HeadCase& c = GetParam();
  TestAction* head = Push(*owner, "A");
  Push(*owner, "B");
  owner->GetActionList().Update();
  head->SetInterruptible(false);
  Record(*owner);
  Log().clear();
  const uint32_t bitsBefore = PushRecordBitCount(recording);
  EAction* pushed = owner->PushActionPull(c.mode, person);
  if (c.refused) {
    EXPECT_EQ(pushed, nullptr);
    EXPECT_EQ(Labels(owner->GetActionList()), (Strings{"A", "B"}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(PushRecordBitCount(recording), bitsBefore);
  } else {
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(owner->GetActionCount(), 3);
    EXPECT_GT(PushRecordBitCount(recording), bitsBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, NonInterruptibleHead,
                         ::testing::Values(HeadCase{APM_APPEND, false}, HeadCase{APM_NEXT, false},
                                           HeadCase{APM_NOW, false}, HeadCase{APM_APPEND_IF_BUSY, false},
                                           HeadCase{APM_REPLACE, true}, HeadCase{APM_ABORT_CURRENT, true}),
                         [](const ::testing::TestParamInfo<HeadCase>& p) { return "Mode" + std::to_string(p.param.mode); });

TEST_F(PushActions, OnAnEmptyListNoModeIsRefusedAndAppendIfBusyLeavesNothingBehind) {
  Record(*owner);
  for (EActionPushMode mode : {APM_APPEND, APM_NEXT, APM_NOW, APM_REPLACE, APM_ABORT_CURRENT}) {
    EXPECT_NE(owner->PushActionPull(mode, person), nullptr) << mode;
    owner->GetActionList().Clear();
  }
  const uint32_t bitsBefore = PushRecordBitCount(recording);
  // Nothing takes the action: it is destroyed (the leak check would see it), nothing recorded.
  EXPECT_EQ(owner->PushActionPull(APM_APPEND_IF_BUSY, person), nullptr);
  EXPECT_EQ(owner->GetActionCount(), 0);
  EXPECT_EQ(PushRecordBitCount(recording), bitsBefore);
}

TEST_F(PushActions, AFailedInitialisationKeepsWhatTheInsertionDid) {
  for (EActionPushMode mode : {APM_REPLACE, APM_ABORT_CURRENT}) {
    SCOPED_TRACE(mode);
    owner->GetActionList().Clear();
    Push(*owner, "A");
    Push(*owner, "B");
    owner->GetActionList().Update();
    Log().clear();
    // The pull needs a target: its initialisation refuses.
    EXPECT_EQ(owner->PushActionPull(mode, nullptr), nullptr);
    if (mode == APM_REPLACE) {
      EXPECT_TRUE(owner->GetActionList().IsEmpty());
      EXPECT_TRUE(actiontest::Logged("abort:A"));
    } else {
      EXPECT_EQ(Labels(owner->GetActionList()), (Strings{"B"}));
      EXPECT_TRUE(actiontest::Logged("end:A"));
    }
  }
}

// --- The "action" record ---------------------------------------------------------------------

TEST_F(PushActions, ASuccessfulPushWritesOneRecordByteForByteAndRefusalsWriteNothing) {
  Record(*owner);
  // Refused (physics) and failed (no target) pushes write nothing.
  owner->mRagdoll = true;
  EXPECT_EQ(owner->PushActionPull(APM_APPEND, person), nullptr);
  owner->mRagdoll = false;
  EXPECT_EQ(owner->PushActionPull(APM_APPEND, nullptr), nullptr);
  EXPECT_EQ(PushRecordBitCount(recording), 0u);

  // APM_NOW on an empty list appends; the record keeps the mode the caller gave.
  EAction* pulled = owner->PushActionPull(APM_NOW, person);
  ASSERT_NE(pulled, nullptr);
  std::vector<uint8_t> expected;
  auto putU32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) expected.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  auto putText = [&](const std::string& text) {
    putU32(static_cast<uint32_t>(text.size()));
    expected.insert(expected.end(), text.begin(), text.end());
  };
  putText("action");
  putText("EActionPull");
  putU32(APM_NOW);
  putU32(static_cast<uint32_t>(owner->GetId()));
  BLNetArchive own;
  ASSERT_TRUE(pulled->SerializeTo(own));
  const std::vector<uint8_t> ownBits = PushRecordBits(own);
  expected.insert(expected.end(), ownBits.begin() + 4, ownBits.end());
  const uint32_t bits = static_cast<uint32_t>((4 + 6 + 4 + 11 + 4 + 4) * 8) + PushRecordBitCount(own);
  expected.insert(expected.begin(), {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                     static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
  EXPECT_EQ(PushRecordBits(recording), expected);

  // Without recording nothing is written, even with the stream still set.
  owner->mRecordActions = false;
  EXPECT_NE(owner->PushActionPull(APM_APPEND, person), nullptr);
  EXPECT_EQ(PushRecordBitCount(recording), bits);
}

// --- Orders: targets and their own steps -----------------------------------------------------

TEST_F(PushActions, TheEnterCarOrderTakesOnlyAVehicle) {
  GenericObject unit(owner);
  GenericObject toPerson(person);
  GenericObject toVehicle(vehicle);
  EXPECT_EQ(unit.PushActionEnterCar(APM_APPEND, &toPerson), nullptr);
  EXPECT_EQ(owner->GetActionCount(), 0);
  EAction* entering = unit.PushActionEnterCar(APM_APPEND, &toVehicle);
  ASSERT_NE(entering, nullptr);
  EXPECT_STREQ(entering->GetName(), "EActionEnterCar");
}

TEST_F(PushActions, AHoseHolderMovesWithTheHoseWhateverThePlanFlag) {
  auto hose = std::make_unique<EFirehose>(-1);
  hose->SetConnector(further);
  hose->SetCarrier(owner);
  ASSERT_GT(hose->GetId(), 0);
  GenericObject unit(owner);
  for (bool plan : {true, false}) {
    EAction* move = unit.MoveToPosition(APM_REPLACE, {100.0f, 0.0f, 0.0f}, plan);
    ASSERT_NE(move, nullptr) << plan;
    EXPECT_STREQ(move->GetName(), "EActionMoveWithHose");
  }
  GenericObject toPerson(person);
  EAction* toObject = unit.MoveToObject(APM_REPLACE, &toPerson, 1);
  ASSERT_NE(toObject, nullptr);
  EXPECT_STREQ(toObject->GetName(), "EActionMoveWithHose");
  owner->GetActionList().Clear();
}

TEST_F(PushActions, UnlinkingReleasesTheCompanionAndWithoutOneChangesNothing) {
  GenericObject unit(owner);
  Record(*owner);
  EXPECT_EQ(unit.PushActionUnlinkPerson(APM_APPEND), nullptr);
  EXPECT_EQ(owner->GetActionCount(), 0);
  EXPECT_EQ(PushRecordBitCount(recording), 0u);

  person->SetLinked(true, owner);
  owner->mCompanionID = person->GetId();
  EAction* unlink = unit.PushActionUnlinkPerson(APM_APPEND);
  ASSERT_NE(unlink, nullptr);
  EXPECT_STREQ(unlink->GetName(), "EActionUnlinkPerson");
  EXPECT_FALSE(person->IsLinked());
}

TEST_F(PushActions, AHiddenMarkerGivesItsPoseAndStaysHidden) {
  PushUnit* marker = AddUnit(AK_OBJECT, {50.0f, 60.0f, 70.0f});
  marker->mPlacement = 1;
  marker->Hide();
  ASSERT_TRUE(marker->IsHidden());
  GenericObject unit(owner);
  GenericObject markerHandle(marker);
  EAction* glide = unit.PushActionMoveToPoint(APM_APPEND, &markerHandle, 0.0f, 1.0f);
  ASSERT_NE(glide, nullptr);
  EXPECT_STREQ(glide->GetName(), "EActionMoveToPoint");
  EXPECT_TRUE(marker->IsHidden());
}

TEST_F(PushActions, EvacuationGoesWithoutATargetOnlyForANullOrVanishedHandle) {
  GenericObject unit(owner);
  auto* none = dynamic_cast<EActionEvacuate*>(unit.PushActionEvacuate(APM_APPEND, nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetHouseId(), -1);

  PushUnit* gone = AddUnit(AK_OBJECT);
  GenericObject goneHandle(gone);
  scene_->RemoveActor(gone);
  auto* vanished = dynamic_cast<EActionEvacuate*>(unit.PushActionEvacuate(APM_APPEND, &goneHandle));
  ASSERT_NE(vanished, nullptr);
  EXPECT_EQ(vanished->GetHouseId(), -1);

  // A valid handle of an actor that is not a game object queues nothing.
  GameObject bridgeHandle(bridge);
  ASSERT_TRUE(bridgeHandle.IsValid());
  EXPECT_EQ(unit.PushActionEvacuate(APM_APPEND, &bridgeHandle), nullptr);
  EXPECT_EQ(owner->GetActionCount(), 2);
}

TEST_F(PushActions, ATargetRemovedSinceTheCheckQueuesNothingForEveryOrder) {
  GenericObject unit(owner);
  for (int k = 0; k < kActionOrderCount; ++k) {
    const ActionOrder& order = GetActionOrders()[k];
    const std::string kinds = order.arguments;
    const bool needsTarget = kinds.find('t') != std::string::npos && order.target != ActionOrderTarget::kOptional &&
                             order.target != ActionOrderTarget::kOptionalFound;
    if (!needsTarget) continue;
    SCOPED_TRACE(order.order);
    PushUnit* target = AddUnit(order.target == ActionOrderTarget::kVehicle || order.target == ActionOrderTarget::kVehicleScene
                               ? AK_VEHICLE
                           : order.target == ActionOrderTarget::kOpenHouse ||
                                   order.target == ActionOrderTarget::kOpenHouseScene
                               ? AK_OPEN_HOUSE
                               : AK_PERSON);
    GenericObject handle(target);
    ActionOrderArgs args = FilledArgs(order);
    args.target = &handle;
    args.id = handle.GetId();
    scene_->RemoveActor(target);
    EXPECT_EQ(unit.RunActionOrder(k, APM_APPEND, args), nullptr);
    EXPECT_EQ(owner->GetActionCount(), 0);
  }
}

// --- Every order: the class it queues and its arguments, read back from the record -----------

// Orders that a person with no companion, no carried person and no vehicle function refuses.
const std::set<std::string> kRefusedForAPlainPerson = {"PushActionUnlinkPerson", "PushActionUnloadPerson",
                                                       "PushActionInstall"};

TEST_F(PushActions, EveryOrderQueuesItsClassWithItsArgumentsInOrder) {
  GenericObject unit(owner);
  Record(*owner);
  for (int k = 0; k < kActionOrderCount; ++k) {
    const ActionOrder& order = GetActionOrders()[k];
    SCOPED_TRACE(order.order);
    EXPECT_EQ(order.id, k);
    EXPECT_EQ(FindActionOrder(order.order), &order);
    if (order.action == nullptr) continue;  // the moves choose their class
    recording.~BLNetArchive();
    new (&recording) BLNetArchive();
    EAction* action = unit.RunActionOrder(k, APM_NEXT, FilledArgs(order));
    if (kRefusedForAPlainPerson.count(order.order) != 0) {
      EXPECT_EQ(action, nullptr);
      continue;
    }
    // A class may refuse this owner.
    if (action == nullptr) continue;
    EXPECT_STREQ(action->GetName(), order.action);
    // The record: tag, class, mode, owner, then the action's own record, which a new action of
    // the class reads back.
    BLNetArchive in(recording.GetStream());
    BLString tag, className;
    int32_t mode = -1, id = -1;
    in.ReadString(tag);
    in.ReadString(className);
    in.ReadInt32(mode);
    in.ReadInt32(id);
    EXPECT_EQ(tag, BLString("action"));
    EXPECT_EQ(className, BLString(order.action));
    EXPECT_EQ(mode, APM_NEXT);
    EXPECT_EQ(id, owner->GetId());
    std::unique_ptr<EAction> read(CreateActionByName(className.GetText()));
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->SerializeFrom(in));
    owner->GetActionList().Clear();
  }
}

// Twenty orders through handles while recording: the ".reca" records as the replay reads them.
TEST_F(PushActions, TwentyOrdersWhileRecordingPrintTheirRecords) {
  GenericObject unit(owner);
  GenericObject toPerson(person);
  GenericObject toVehicle(vehicle);
  GenericObject toHouse(house);
  Record(*owner);
  const eng::Vec3 point{120.0f, 40.0f, 0.0f};
  std::vector<EAction*> given = {
      unit.PushActionWait(APM_APPEND, 2.0f),
      unit.PushActionPull(APM_APPEND, &toPerson),
      unit.PushActionPush(APM_APPEND, &toPerson, 0.5f),
      unit.PushActionDrop(APM_APPEND),
      unit.PushActionGetEquipment(APM_APPEND, nullptr, 3),
      unit.PushActionRemoveEquipment(APM_APPEND),
      unit.PushActionAskPerson(APM_APPEND, &toPerson),
      unit.PushActionLiftPerson(APM_APPEND, &toPerson),
      unit.PushActionUseEquipment(APM_APPEND, point, 1.0f),
      unit.PushActionThrow(APM_NOW, point),
      unit.PushActionNegotiate(APM_APPEND, &toPerson),
      unit.PushActionMoveWithDog(APM_APPEND, point),
      unit.PushActionPutInCar(APM_APPEND, &toVehicle),
      unit.PushActionOpenDoor(APM_APPEND, &toHouse, 1),
      unit.PushActionEnterHouse(APM_APPEND, &toHouse),
      unit.PushActionEvacuate(APM_APPEND, nullptr),
      unit.PushActionUse(APM_APPEND, &toPerson),
      unit.PushActionJump(APM_APPEND, point, 2),
      unit.PushActionSendPeople(APM_APPEND, 4.0f, point),
      unit.PushActionThrowMolotov(APM_APPEND, point, 1.0f, 2.0f),
  };
  for (EAction* action : given) EXPECT_NE(action, nullptr);
  BLNetArchive in(recording.GetStream());
  int records = 0;
  for (;;) {
    BLString tag, className;
    int32_t mode = -1, id = -1;
    in.ReadString(tag);
    if (in.HasFailed()) break;
    in.ReadString(className);
    in.ReadInt32(mode);
    in.ReadInt32(id);
    std::unique_ptr<EAction> read(CreateActionByName(className.GetText()));
    ASSERT_NE(read, nullptr) << className.GetText();
    ASSERT_TRUE(read->SerializeFrom(in));
    std::printf("%s %s mode %d object %d\n", tag.GetText(), className.GetText(), mode, id);
    ++records;
  }
  EXPECT_EQ(records, 20);
}

// --- Mission push operations ------------------------------------------------------------------

// The push operations mission scripts use, on a person owner with a second person as the target.
struct MissionPush {
  const char* className;
  bool pushedWhilePhysicsActive;
  EAction* (*push)(EPerson& owner, EPerson& target, EActionPushMode mode);
};

const MissionPush kMissionPushes[] = {
    {"EActionWolfAttack", false, [](EPerson& o, EPerson& t, EActionPushMode m) { return o.PushActionWolfAttack(m, &t); }},
    {"EActionDisappear", true,
     [](EPerson& o, EPerson&, EActionPushMode m) -> EAction* { return o.PushAction<EActionDisappear>(m, 2.0f, 1.0f, true); }},
    {"EActionCallDog", false,
     [](EPerson& o, EPerson& t, EActionPushMode m) -> EAction* {
       return o.PushAction<EActionCallDog>(m, static_cast<EGenericObject*>(&t));
     }},
    {"EActionTurnTo", false,
     [](EPerson& o, EPerson&, EActionPushMode m) { return o.PushActionTurnToPosition(m, 10.0f, 20.0f, 30.0f); }},
    {"EActionThrowMolotov", false,
     [](EPerson& o, EPerson&, EActionPushMode m) { return o.PushActionThrowMolotov(m, {10.0f, 20.0f, 30.0f, 1.0f}, 500.0f); }},
    {"EActionBecomeDead", false,
     [](EPerson& o, EPerson&, EActionPushMode m) -> EAction* { return o.PushAction<EActionBecomeDead>(m, 2u); }},
    {"EActionUse", false,
     [](EPerson& o, EPerson& t, EActionPushMode m) -> EAction* {
       return o.PushAction<EActionUse>(m, static_cast<EGenericObject*>(&t), 3.0f);
     }},
    {"EActionSetPlacement", false,
     [](EPerson& o, EPerson&, EActionPushMode m) -> EAction* { return o.PushAction<EActionSetPlacement>(m, 2u); }},
    {"EActionEnablePhysXActor", false,
     [](EPerson& o, EPerson&, EActionPushMode m) -> EAction* { return o.PushAction<EActionEnablePhysXActor>(m); }},
};

// The owner's state while it is pushed to.
enum class OwnerState { kFree, kPhysicsActive, kNonInterruptibleHead };

struct MissionPushCase {
  OwnerState state;
  EActionPushMode mode;
  const char* name;
};

class MissionPushOperations : public PushActions {
 protected:
  // The serial the next action made gets (a refused push must not have made one).
  static int32_t NextSerial() { return EActionBecomeDead().GetSerial() + 1; }
};

class MissionPushRefusals : public MissionPushOperations, public ::testing::WithParamInterface<MissionPushCase> {};

TEST_P(MissionPushRefusals, EachOperationIsRefusedBeforeAnythingIsMadeOrQueuedAndRecorded) {
  const MissionPushCase& c = GetParam();
  for (const MissionPush& op : kMissionPushes) {
    SCOPED_TRACE(op.className);
    owner->GetActionList().Clear();
    owner->mRagdoll = c.state == OwnerState::kPhysicsActive;
    Strings before;
    if (c.state == OwnerState::kNonInterruptibleHead) {
      TestAction* head = Push(*owner, "A");
      owner->GetActionList().Update();
      head->SetInterruptible(false);
      before = {"A"};
    }
    Record(*owner);
    Log().clear();
    const uint32_t bitsBefore = PushRecordBitCount(recording);
    const int32_t serial = NextSerial();
    const bool refused = (c.state == OwnerState::kPhysicsActive && !op.pushedWhilePhysicsActive) ||
                         (c.state == OwnerState::kNonInterruptibleHead && (c.mode == APM_REPLACE || c.mode == APM_ABORT_CURRENT));
    EAction* pushed = op.push(*owner, *person, c.mode);
    if (refused) {
      EXPECT_EQ(pushed, nullptr);
      EXPECT_EQ(Labels(owner->GetActionList()), before);
      EXPECT_EQ(PushRecordBitCount(recording), bitsBefore);
      // The probe takes the serial a made action would have used.
      EXPECT_EQ(NextSerial(), serial + 1) << "an action was made before the refusal";
      EXPECT_TRUE(Log().empty());
    } else {
      ASSERT_NE(pushed, nullptr);
      EXPECT_STREQ(pushed->GetName(), op.className);
      EXPECT_EQ(owner->GetActionCount(), static_cast<int>(before.size()) + 1);
      EXPECT_EQ(pushed->GetSerial(), serial);
      EXPECT_GT(PushRecordBitCount(recording), bitsBefore);
    }
    owner->mRagdoll = false;
  }
}

INSTANTIATE_TEST_SUITE_P(States, MissionPushRefusals,
                         ::testing::Values(MissionPushCase{OwnerState::kFree, APM_APPEND, "Free"},
                                           MissionPushCase{OwnerState::kFree, APM_REPLACE, "FreeReplace"},
                                           MissionPushCase{OwnerState::kPhysicsActive, APM_APPEND, "PhysicsActive"},
                                           MissionPushCase{OwnerState::kNonInterruptibleHead, APM_APPEND, "HeadAppend"},
                                           MissionPushCase{OwnerState::kNonInterruptibleHead, APM_REPLACE, "HeadReplace"},
                                           MissionPushCase{OwnerState::kNonInterruptibleHead, APM_ABORT_CURRENT,
                                                           "HeadAbortCurrent"}),
                         [](const ::testing::TestParamInfo<MissionPushCase>& p) { return std::string(p.param.name); });

TEST_F(MissionPushOperations, AFailedInitialisationRemovesTheActionAndWritesNothing) {
  Push(*owner, "A");
  Record(*owner);
  struct Failure {
    const char* what;
    std::function<EAction*()> push;
  } failures[] = {
      {"wolf attack on a vehicle", [&] { return owner->PushActionWolfAttack(APM_APPEND, vehicle); }},
      {"wolf attack without a victim", [&] { return owner->PushActionWolfAttack(APM_APPEND, nullptr, 1, 1, 0.5f); }},
      {"wolf attack by a vehicle",
       [&] { return static_cast<EGenericObject*>(vehicle)->PushActionWolfAttack(APM_APPEND, person); }},
      {"call dog without a dog",
       [&] { return owner->PushAction<EActionCallDog>(APM_APPEND, static_cast<EGenericObject*>(nullptr)); }},
      {"use without a target",
       [&] { return owner->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(nullptr), 1.0f); }},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    Log().clear();
    EXPECT_EQ(f.push(), nullptr);
    EXPECT_EQ(Labels(owner->GetActionList()), (Strings{"A"}));
    EXPECT_TRUE(vehicle->GetActionList().IsEmpty());
    EXPECT_EQ(PushRecordBitCount(recording), 0u);
  }
}

TEST_F(MissionPushOperations, ASuccessWhileRecordingWritesExactlyItsRecordAndWithoutAStreamNothing) {
  for (const MissionPush& op : kMissionPushes) {
    SCOPED_TRACE(op.className);
    owner->GetActionList().Clear();
    BLNetArchive stream;
    owner->mRecordActions = true;
    owner->mRecordStream = &stream;
    EAction* pushed = op.push(*owner, *person, APM_NOW);
    ASSERT_NE(pushed, nullptr);
    BLNetArchive expected;
    EActionList::WriteActionRecord(expected, *pushed, APM_NOW, owner->GetId());
    // The same bytes as the record written by hand: "action", the class, the mode, the owner.
    BLNetArchive byHand;
    byHand.WriteString("action");
    byHand.WriteString(op.className);
    byHand.WriteInt32(APM_NOW);
    byHand.WriteInt32(owner->GetId());
    ASSERT_TRUE(pushed->SerializeTo(byHand));
    EXPECT_EQ(PushRecordBits(stream), PushRecordBits(byHand));
    EXPECT_EQ(PushRecordBits(stream), PushRecordBits(expected));
    // Recording on, but no stream: the action is queued and nothing is written anywhere.
    owner->mRecordStream = nullptr;
    const uint32_t bits = PushRecordBitCount(stream);
    EXPECT_NE(op.push(*owner, *person, APM_APPEND), nullptr);
    EXPECT_EQ(PushRecordBitCount(stream), bits);
    owner->mRecordActions = false;
  }
}

TEST_F(MissionPushOperations, EachOperationStartsItsActionWithTheGivenAndDefaultValues) {
  auto* bite = dynamic_cast<EActionWolfAttack*>(owner->PushActionWolfAttack(APM_APPEND, person));
  ASSERT_NE(bite, nullptr);
  EXPECT_EQ(bite->GetTargetId(), person->GetId());
  EXPECT_FALSE(bite->IsDog());
  EXPECT_FALSE(bite->IsMauling());
  EXPECT_FLOAT_EQ(bite->GetDamageFactor(), 0.25f);
  auto* maul = dynamic_cast<EActionWolfAttack*>(owner->PushActionWolfAttack(APM_APPEND, person, 1, 1, 0.75f));
  ASSERT_NE(maul, nullptr);
  EXPECT_TRUE(maul->IsDog());
  EXPECT_TRUE(maul->IsMauling());
  EXPECT_FLOAT_EQ(maul->GetDamageFactor(), 0.75f);

  auto* fade = owner->PushAction<EActionDisappear>(APM_APPEND, 2.5f, 1.5f, true);
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->GetDuration(), 2.5f);
  EXPECT_FLOAT_EQ(fade->GetRemaining(), 2.5f);
  EXPECT_FLOAT_EQ(fade->GetDelay(), 1.5f);
  EXPECT_TRUE(fade->IsFade());

  auto* call = owner->PushAction<EActionCallDog>(APM_APPEND, static_cast<EGenericObject*>(person));
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->GetDogId(), person->GetId());

  auto* turn = dynamic_cast<EActionTurnTo*>(owner->PushActionTurnToPosition(APM_APPEND, 10.0f, 20.0f, 30.0f));
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->GetTargetPoint().x, 10.0f);
  EXPECT_EQ(turn->GetTargetPoint().y, 20.0f);
  EXPECT_EQ(turn->GetTargetPoint().z, 30.0f);
  EXPECT_EQ(turn->GetTargetId(), -1);
  EXPECT_EQ(turn->GetTurnTime(), 0.0f);

  struct MolotovCase {
    EAction* pushed;
    float value, radius;
    int32_t eventId;
  } molotovs[] = {
      {owner->PushActionThrowMolotov(APM_APPEND, {1.0f, 2.0f, 3.0f, 1.0f}, 20.0f), 20.0f, 250.0f, -1},
      {owner->PushActionThrowMolotov(APM_APPEND, {1.0f, 2.0f, 3.0f, 1.0f}, 200000.0f, 100.0f), 200000.0f, 100.0f, -1},
      {owner->PushActionThrowMolotov(APM_APPEND, {1.0f, 2.0f, 3.0f, 1.0f}, 20.0f, 100.0f, 7), 20.0f, 100.0f, 7},
  };
  for (const MolotovCase& m : molotovs) {
    auto* throwing = dynamic_cast<EActionThrowMolotov*>(m.pushed);
    ASSERT_NE(throwing, nullptr);
    EXPECT_EQ(throwing->GetTargetPoint().z, 3.0f);
    EXPECT_FLOAT_EQ(throwing->GetHeat(), m.value);
    EXPECT_FLOAT_EQ(throwing->GetRadius(), m.radius);
    EXPECT_EQ(throwing->GetCauserId(), m.eventId);
  }

  auto* dead = owner->PushAction<EActionBecomeDead>(APM_APPEND, 3u);
  ASSERT_NE(dead, nullptr);
  EXPECT_EQ(dead->GetCause(), 3u);
  auto* use = owner->PushAction<EActionUse>(APM_APPEND, static_cast<EGenericObject*>(person), 4.0f);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->GetTargetId(), person->GetId());
  EXPECT_FLOAT_EQ(use->GetDuration(), 4.0f);
  auto* placement = owner->PushAction<EActionSetPlacement>(APM_APPEND, 5u);
  ASSERT_NE(placement, nullptr);
  EXPECT_EQ(placement->GetMode(), 5u);
  EXPECT_NE(owner->PushAction<EActionEnablePhysXActor>(APM_APPEND), nullptr);
  EXPECT_EQ(owner->GetActionCount(), 12);
}

TEST_F(MissionPushOperations, ASubtractionByNameCreatesTheCounterAndTheFlagHidesTheEscapeMarker) {
  EXPECT_EQ(mission_.SubtractFromCounterByName("x", 1), -1);
  EXPECT_EQ(mission_.GetCounter("x"), -1);
  EXPECT_EQ(mission_.SubtractFromCounterByName("x", -3), 2);

  person->ShowEscapeMarker(true);
  ASSERT_TRUE(person->IsEscapeMarkerShown());
  person->SetNoEscapeMarker(true);
  EXPECT_TRUE(person->HasNoEscapeMarker());
  EXPECT_FALSE(person->IsEscapeMarkerShown());
  // While the flag is set an escape does not bring the marker back.
  person->ShowEscapeMarker(true);
  EXPECT_FALSE(person->IsEscapeMarkerShown());
  person->SetNoEscapeMarker(false);
  EXPECT_FALSE(person->HasNoEscapeMarker());
  EXPECT_TRUE(person->IsEscapeMarkerShown());
}

}  // namespace
