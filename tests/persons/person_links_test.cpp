// Linking, following, escaping, water and the small operations over the small person world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/path.h"
#include "game/scene/polygon.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// An action that keeps running under the name of the bridge crossing.
class CrossingBridge : public EActionClass<CrossingBridge> {
 public:
  static constexpr const char* kClassName = "EActionCrossBridge";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override { return AR_RUNNING; }
};

class PersonLinks : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    EPath::RegisterClass();
  }
  EPerson* Make(int32_t role, const std::vector<const char*>& animations = {}) {
    PrototypeTraits traits;
    traits.role = role;
    traits.animations = animations;
    prototypes.push_back(MakePrototype(traits));
    return AddPerson(prototypes.back().get(), {100.0f * static_cast<float>(prototypes.size()), 0.0f, 0.0f});
  }
  // A named map path with two points on its lanes, followed without collision checks.
  EPath* AddPath(const char16_t* name) {
    auto* path = static_cast<EPath*>(Actor::AsKind(scene->CreatePath(), AK_PATH));
    if (path != nullptr) {
      path->SetName(BLWString(name));
      Polygon line;
      line.AddPoint(0.0f, 0.0f, 0.0f, false);
      line.AddPoint(1000.0f, 0.0f, 0.0f, false);
      path->SetPoints(line);
      path->mCollisionMode = EPath::kIgnore;
    }
    return path;
  }

  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

TEST_F(PersonLinks, ASecondLinkKeepsTheFirstPartnerAndReleaseFreesThePerson) {
  EPerson* officer = Make(PRT_SQUAD);
  EPerson* other = Make(PRT_SQUAD);
  EPerson* suspect = Make(PRT_SQUAD);
  suspect->SetControllable(true, false);
  suspect->PushAction<EActionSwitchAnim>(APM_APPEND, "wave");
  suspect->SetLinked(true, officer);
  EXPECT_TRUE(suspect->IsLinked());
  EXPECT_EQ(suspect->mLinkedPersonId, officer->GetId());
  EXPECT_FALSE(suspect->IsControllable());
  EXPECT_FALSE(suspect->CanBeCommanded());
  EXPECT_TRUE(ActionNames(*suspect).empty());
  suspect->SetLinked(true, other);
  EXPECT_EQ(suspect->mLinkedPersonId, officer->GetId());
  // Released: no longer linked, commandable again, and free to be linked anew.
  suspect->SetLinked(false, nullptr);
  EXPECT_FALSE(suspect->IsLinked());
  EXPECT_EQ(suspect->mLinkedPersonId, -1);
  EXPECT_TRUE(suspect->IsControllable());
  EXPECT_TRUE(suspect->CanBeCommanded());
  suspect->SetLinked(true, other);
  EXPECT_EQ(suspect->mLinkedPersonId, other->GetId());
}

TEST_F(PersonLinks, AnInjuredLinkedPersonIsLetGoByBothSides) {
  EPerson* officer = Make(PRT_SQUAD);
  EPerson* gangster = Make(PRT_GANGSTER);
  gangster->SetLinked(true, officer);
  officer->mCompanionID = gangster->GetId();
  gangster->AddInjury(IR_SHOT, 5000.0f, officer->GetId(), true);
  EXPECT_EQ(gangster->mInjuryState, 1);
  EXPECT_FALSE(gangster->IsLinked());
  EXPECT_EQ(gangster->mLinkedPersonId, -1);
  EXPECT_EQ(officer->mCompanionID, -1);
  EXPECT_EQ(gangster->mInjurerID, officer->GetId());
}

TEST_F(PersonLinks, FollowingSavesAndRestoresKeepPlaceAndSpeed) {
  EPerson* leader = Make(PRT_CIVILIAN);
  leader->mSpeed = 12.0f;
  EPerson* follower = Make(PRT_CIVILIAN);
  follower->mSpeed = 3.0f;
  follower->mKeepPlace = false;
  follower->SetFollowLeader(leader->GetId());
  EXPECT_TRUE(follower->mKeepPlace);
  EXPECT_FLOAT_EQ(follower->mSpeed, 12.0f);
  EXPECT_TRUE(follower->CanRun());
  // Changing leaders keeps what was saved at the start.
  follower->SetFollowLeader(leader->GetId());
  follower->SetFollowLeader(-1);
  EXPECT_FALSE(follower->mKeepPlace);
  EXPECT_FLOAT_EQ(follower->mSpeed, 3.0f);
  const std::string id = std::to_string(follower->GetId());
  const std::string lead = std::to_string(leader->GetId());
  EXPECT_EQ(mission.CallsStartingWith("follow:"),
            (std::vector<std::string>{"follow:" + id + ":" + lead, "follow:" + id + ":" + lead, "follow:" + id + ":-1"}));
}

TEST_F(PersonLinks, EscapingTheSameWayDoesNotRestartThePath) {
  EPath* escape = AddPath(u"escape1");
  EPath* stroll = AddPath(u"stroll1");
  ASSERT_NE(escape, nullptr);
  ASSERT_NE(stroll, nullptr);
  EPerson* person = Make(PRT_CIVILIAN);
  person->mEscapePath = BLWString(u"escape1");
  person->mStandardPath = BLWString(u"stroll1");
  person->SetEscaping(true, true, true);
  EXPECT_TRUE(person->GetRole()->IsEscaping());
  EXPECT_EQ(person->mPath, escape);
  // A running action would be cleared by a restart: the same state and path leave it.
  person->PushAction<EActionSwitchAnim>(APM_APPEND, "wave");
  person->mPathSpeed = 42.0f;
  person->SetEscaping(true, true, true);
  EXPECT_EQ(ActionNames(*person), std::vector<std::string>{"EActionSwitchAnim"});
  EXPECT_FLOAT_EQ(person->mPathSpeed, 42.0f);
  // Back to the standard path.
  person->SetEscaping(false, true, true);
  EXPECT_FALSE(person->GetRole()->IsEscaping());
  EXPECT_EQ(person->mPath, stroll);
  EXPECT_EQ(ActionNames(*person), std::vector<std::string>{"EActionSwitchAnim"});
  // Escaping ends following.
  EPerson* leader = Make(PRT_CIVILIAN);
  person->SetFollowLeader(leader->GetId());
  person->SetEscaping(true, false, false);
  EXPECT_EQ(person->mFollowLeaderId, -1);
}

TEST_F(PersonLinks, TheGangstersEscapeMarkerFollowsItsBehaviour) {
  struct Case {
    int32_t behaviour;
    bool escaping;
    bool marker;
  };
  const Case cases[] = {{1, false, true}, {1, true, true}, {4, true, true}, {4, false, false}, {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "behaviour " << c.behaviour << " escaping " << c.escaping);
    EPerson* gangster = Make(PRT_GANGSTER);
    ASSERT_TRUE(gangster->SetBehaviour(c.behaviour));
    if (!c.escaping) gangster->SetEscaping(true, false, false);
    gangster->SetEscaping(c.escaping, false, false);
    EXPECT_EQ(gangster->mEscapeMarker != nullptr, c.marker);
  }
  // A marker that is not wanted never shows.
  EPerson* quiet = Make(PRT_GANGSTER);
  quiet->mWantEscapeMarker = true;
  quiet->ShowEscapeMarker(true);
  EXPECT_EQ(quiet->mEscapeMarker, nullptr);
}

TEST_F(PersonLinks, APersonCrossingABridgeDoesNotStartSwimming) {
  EPerson* walker = Make(PRT_CIVILIAN);
  ASSERT_NE(walker->PushAction<CrossingBridge>(APM_APPEND), nullptr);
  walker->SetInWater(true);
  EXPECT_FALSE(walker->mInWater);
  // Off the bridge the water takes it, and leaving water is never refused.
  walker->GetActionList().Clear();
  walker->SetInWater(true);
  EXPECT_TRUE(walker->mInWater);
  ASSERT_NE(walker->PushAction<CrossingBridge>(APM_APPEND), nullptr);
  walker->SetInWater(false);
  EXPECT_FALSE(walker->mInWater);
}

TEST_F(PersonLinks, MessagePoolsAnswerEmptyWithoutPool) {
  EPerson* person = Make(PRT_CIVILIAN);
  // No default pool on the map, no list: empty.
  EXPECT_TRUE(person->GetRandomMessage().IsEmpty());
  person->UpdateTableFlag();
  EXPECT_FALSE(person->GetTableFlag());
  // A custom pool that does not exist, then an empty one: still empty.
  person->mUseDefaultMessagePool = false;
  person->mMessagePool = BLString("witness");
  EXPECT_TRUE(person->GetRandomMessage().IsEmpty());
  MessageList* list = scene->CreateMessageList(BLString("witness"));
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(person->GetRandomMessage().IsEmpty());
  // With messages one of them, and the flag byte cached.
  scene->AddMessage("witness", BLWString(u"He ran that way"));
  scene->AddMessage("witness", BLWString(u"I saw nothing"));
  if (list != nullptr) list->mFlag = 1;
  for (int i = 0; i < 10; ++i) {
    const BLWString message = person->GetRandomMessage();
    EXPECT_TRUE(message == BLWString(u"He ran that way") || message == BLWString(u"I saw nothing"));
  }
  person->UpdateTableFlag();
  EXPECT_TRUE(person->GetTableFlag());
  // The default pool is the scene's.
  person->mUseDefaultMessagePool = true;
  scene->mDefaultMessageList = BLString("witness");
  EXPECT_FALSE(person->GetRandomMessage().IsEmpty());
}

TEST_F(PersonLinks, SmallOperationsAndOverrides) {
  EPerson* person = Make(PRT_CIVILIAN);
  EPersonStimulus heat;
  heat.mType = 1;
  heat.mStrength = 4.0f;
  person->mStimuli.push_back(heat);
  EXPECT_EQ(person->GetStimulusCount(), 1);
  EXPECT_TRUE(person->HasStimulus(1));
  EXPECT_FALSE(person->HasStimulus(2));
  EPersonStimulus out;
  out.mType = 9;
  person->GetStimulus(5, out);
  EXPECT_EQ(out.mType, 9);  // outside: untouched
  person->GetStimulus(0, out);
  EXPECT_EQ(out.mType, 1);
  // Heat felt by a healthy person is a hot fire; not once it is injured.
  EXPECT_TRUE(person->HasHotFire());
  person->mInjuryState = 1;
  EXPECT_FALSE(person->HasHotFire());
  person->mInjuryState = 0;

  person->mFleeLevel = 2;
  person->mFleeDistance = 30.0f;
  person->ResetFlee();
  EXPECT_EQ(person->mFleeLevel, 0);
  EXPECT_FLOAT_EQ(person->mFleeDistance, 0.0f);

  person->mTimedFlag = true;
  person->mTimedFlagEnd = 1.0f;
  session.gameTime = 0.5f;
  person->UpdateTimedFlag();
  EXPECT_TRUE(person->mTimedFlag);
  session.gameTime = 1.5f;
  person->UpdateTimedFlag();
  EXPECT_FALSE(person->mTimedFlag);

  person->SetAssignedIdB(12);
  EXPECT_TRUE(person->HasAssignedIdB());
  person->ClearAssignedIdB();
  EXPECT_FALSE(person->HasAssignedIdB());

  EXPECT_TRUE(person->CanGiveWay());
  person->mLinked = true;
  EXPECT_FALSE(person->CanGiveWay());
  person->mLinked = false;

  // Others hold an animal or a rescue dog at its side, everybody else at the base offset.
  EPerson* deer = Make(PRT_ANIMAL);
  EPerson* dog = Make(PRT_SQUAD, {"bark"});
  EXPECT_FLOAT_EQ(deer->GetObjectOffset().y, -35.0f);
  EXPECT_FLOAT_EQ(dog->GetObjectOffset().y, -35.0f);
  EXPECT_FLOAT_EQ(person->GetObjectOffset().x, 35.0f);

  // Placed on the ground: the flat ground is at 0; flying animals 800 above the terrain.
  eng::Vec3 spot{10.0f, 10.0f, 500.0f};
  person->mPlacement = 1;
  person->PlaceOnTerrain(spot);
  EXPECT_FLOAT_EQ(spot.z, 0.0f);
  EXPECT_TRUE(deer->SetBehaviour(8));
  deer->mPlacement = 1;
  eng::Vec3 sky{10.0f, 10.0f, 0.0f};
  deer->PlaceOnTerrain(sky);
  EXPECT_FLOAT_EQ(sky.z, 800.0f);
  // The custom placement puts the person there when it is placed.
  person->mPlacement = EGenericObject::kPlaceCustom;
  eng::Vec3 candidate{20.0f, 20.0f, 300.0f};
  eng::Mat3 turn = eng::Mat3::Identity();
  person->PlaceCandidate(candidate, turn);
  EXPECT_FLOAT_EQ(candidate.z, 0.0f);
  // A ragdoll is left where its bodies are.
  eng::Vec3 fallen{10.0f, 10.0f, 55.0f};
  person->mRagdoll = true;
  person->PlaceOnTerrain(fallen);
  EXPECT_FLOAT_EQ(fallen.z, 55.0f);
  person->mRagdoll = false;
}

}  // namespace
