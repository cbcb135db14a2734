// The small actions with which missions, events and commands script a unit inside its queue:
// placement, showing and hiding, appearing when the spot is free, disappearing (fade and sink),
// rising out of the ground, becoming dead, a gangster or injured, animations, tags, particle
// effects and commands. Over the vehicle tests' world (flat ground at 0, ticks of 0.05 s) with a
// route finder, a mission and peers whose answers the tests set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "engine/render/technique.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/anim_actions.h"
#include "game/actions/owned_effect.h"
#include "game/actions/become_actions.h"
#include "game/actions/placement_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/commands/command.h"
#include "game/objects/object.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/vehicles/vehicle_function.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// Finds a free position from a radius on (never with a negative one), and answers collisions
// at the appear position as the test sets; keeps what it was asked.
class Router : public SceneRouteFinder {
 public:
  // Each request is recorded before it is answered, so refused radii show up in the lists too.
  // With freeFrom at 1000 the requests for 100 and 250 fail and the one for 1000 moves the point
  // by freeStep, from x 100 to 140. The point is left untouched on a refusal.
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    radii.push_back(radius);
    margins.push_back(margin);
    freeFlags.push_back(flags);
    if (freeFrom < 0.0f || radius < freeFrom) return false;
    point = point + freeStep;
    return true;
  }
  // Records the position, flags and margin of the question and answers with occupied whatever the
  // position, so a test decides about the spot by one switch and then checks what was asked.
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)rotation;
    asked.push_back(position);
    collisionFlags.push_back(flags);
    collisionMargins.push_back(margin);
    return occupied;
  }
  // Negative means that no radius is free, so a test that needs a free position has to set this
  // first.
  float freeFrom = -1.0f;
  eng::Vec3 freeStep{40.0f, 0.0f, 0.0f};
  bool occupied = false;
  // The lists are mutable because both overrides are const and still have to record their
  // arguments.
  mutable std::vector<float> radii, margins;
  mutable std::vector<int32_t> freeFlags, collisionFlags;
  mutable std::vector<float> collisionMargins;
  mutable std::vector<eng::Vec3> asked;
};

class ScriptMission : public vehicleworld::Mission {
 public:
  bool IsShowAllowed(int32_t objectId) override {
    showAsked.push_back(objectId);
    return showAllowed;
  }
  // Logs the call as "id:tag", with -1 for a null unit, and hands back tagAnswer, which the tag
  // action turns into its own result.
  int32_t OnTag(EGenericObject* unit, const char* tag) override {
    tags.push_back(std::to_string(unit != nullptr ? unit->GetId() : -1) + ":" + tag);
    return tagAnswer;
  }
  bool showAllowed = true;
  int32_t tagAnswer = 1;
  std::vector<int32_t> showAsked;
  std::vector<std::string> tags;
};

class HostSession : public vehicleworld::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  bool hosting = false;
};

class Peers : public SceneNetEvents {
 public:
  // Stores a copy of the event, so the effects can still be counted after the action that sent
  // them is gone.
  void QueueRunParticleEffect(const RunParticleEffect& event) override { effects.push_back(event); }
  std::vector<RunParticleEffect> effects;
};

// A command that keeps how it was issued.
class RecordingCommand : public ECommand {
 public:
  explicit RecordingCommand(const char* name) : ECommand(name) {}
  // The answer matters to an action that was told to check. One pushed without the check issues
  // its command even while accept is false.
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t parameter) override {
    (void)caller;
    (void)target;
    (void)parameter;
    ++checks;
    return accept;
  }
  // Writes the call as "object:caller:target:parameter" with identifiers in place of pointers, so
  // that a whole call compares as one string.
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t parameter) override {
    calls.push_back("object:" + Id(caller) + ":" + Id(target) + ":" + std::to_string(parameter));
  }
  void PushActionsAtDispatch(EGenericObject* caller, const eng::Vec4& position) override {
    // The x coordinate is cut to an integer to keep the text free of decimals: 900.0 becomes
    // "900".
    calls.push_back("at:" + Id(caller) + ":" + std::to_string(static_cast<int>(position.x)));
  }
  // Static so that the tests can build their expected strings with the same format, including -1
  // for a null object.
  static std::string Id(const EGenericObject* object) { return std::to_string(object != nullptr ? object->GetId() : -1); }
  bool accept = true;
  int checks = 0;
  std::vector<std::string> calls;
};

class Scripting : public vehicleworld::World {
 protected:
  // The base world is set up first and this fixture's session, route finder and peers are put in
  // afterwards. The scene receives plain pointers to members of the fixture, which is why TearDown
  // has to take the route finder and the peers out again.
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    EnsureActionClassesRegistered();
    // The mission hangs on the session, so it has to be attached for the tag and show questions to
    // reach ScriptMission.
    host.mission = &mission;
    SetSceneGameSession(&host);
    SetSceneRouteFinder(&router);
    SetSceneNetEvents(&peers);
    personworld::PrototypeTraits traits;
    // "nosuch" is deliberately absent from this list; the interruption test relies on it being an
    // animation the person lacks.
    traits.animations = {"idle", "walk", "cough", "wave"};
    personPrototype = personworld::MakePrototype(traits);
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
  }
  void TearDown() override {
    // The scene goes first, while the route finder and peers are still in place for whatever its
    // objects do on destruction. The pointers are cleared after that, before the members they
    // point to die with the fixture.
    scene.reset();
    SetSceneNetEvents(nullptr);
    SetSceneRouteFinder(nullptr);
    vehicleworld::World::TearDown();
  }

  EPerson* Person(const eng::Vec3& at = {100.0f, 200.0f, 0.0f}) { return AddPerson(personPrototype.get(), at); }
  EVehicle* Car(const eng::Vec3& at = {500.0f, 0.0f, 0.0f}) { return AddVehicle(carPrototype.get(), at); }
  EVehicle* Helicopter(const eng::Vec3& at) {
    EVehicle* heli = AddVehicle(carPrototype.get(), at);
    // The function type alone turns the ordinary test car into a helicopter; the prototype is
    // shared with Car.
    heli->SetFunctionType(VT_PHC);
    return heli;
  }

  // One tick of the object's actions (an AR_DONE hides the object); true when the object's tick
  // ended there.
  static bool Tick(EGenericObject& object) { return object.TickActions(); }
  // Ticks until the list is empty or the count runs out; the ticks taken.
  static int RunOut(EGenericObject& object, int most = 1000) {
    // The limit keeps an action that does not finish from hanging the test. The default of 1000
    // ticks is 50 s of game time, and a caller sees the overrun as a wrong tick count or a state
    // not reached.
    int ticks = 0;
    while (!object.GetActionList().IsEmpty() && ticks < most) {
      Tick(object);
      ++ticks;
    }
    return ticks;
  }
  bool Printed(const std::string& line) {
    // Matches a part of a line, so a prefix or line ending added by the console does not matter.
    for (const std::string& printed : console.Lines())
      if (printed.find(line) != std::string::npos) return true;
    return false;
  }

  HostSession host;
  ScriptMission mission;
  Router router;
  Peers peers;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> carPrototype;
};

// Writes the action and reads it into a new action of its class from an archive of the version.
std::unique_ptr<EAction> RoundTrip(EAction& action, int32_t version = 291) {
  // A failed write is reported here but does not stop the function, while an unknown class or a
  // failed read comes back as null, so callers check the result before using it.
  BLNetArchive out;
  out.SetVersion(version);
  // The version has to be set on both archives before anything is written or read, since the
  // stored layout can depend on it, as with the gangster's run flag.
  EXPECT_TRUE(action.SerializeTo(out));
  std::unique_ptr<EAction> loaded(CreateActionByName(action.GetName()));
  if (loaded == nullptr) return nullptr;
  BLNetArchive in(out.GetStream());
  in.SetVersion(version);
  if (!loaded->SerializeFrom(in)) return nullptr;
  // The loaded action has not been given an owner here. A test that wants to run it calls SetOwner
  // first.
  return loaded;
}

// --- Placement ------------------------------------------------------------------------------

TEST_F(Scripting, PlacementChangesOnlyPersons) {
  EPerson* person = Person();
  EVehicle* car = Car();
  // Both start from the same known placement, so a change on the person and the lack of one on the
  // car can be told apart.
  car->mPlacement = EGenericObject::kPlaceAxisAligned;
  person->mPlacement = EGenericObject::kPlaceAxisAligned;
  ASSERT_NE(person->PushAction<EActionSetPlacement>(APM_APPEND, 6u), nullptr);
  ASSERT_NE(car->PushAction<EActionSetPlacement>(APM_APPEND, 0u), nullptr);
  const eng::Vec3 carAt = car->mPosition;
  // Updating the list directly instead of ticking the object exposes the result of the action,
  // which Tick reduces to a bool.
  EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(car->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(person->mPlacement, EGenericObject::kPlaceCustom);
  EXPECT_EQ(car->mPlacement, EGenericObject::kPlaceAxisAligned) << "a vehicle's placement is left alone";
  EXPECT_EQ(car->mPosition, carAt);
}

TEST_F(Scripting, ASetInitialPositionBeforeAShowBringsTheObjectBackAtTheNewPoint) {
  EPerson* person = Person({100.0f, 200.0f, 0.0f});
  ASSERT_NE(person->PushAction<EActionShowHide>(APM_APPEND, true, false, 0), nullptr);
  ASSERT_NE(person->PushAction<EActionSetInitialPosition>(APM_APPEND, eng::Vec4{700.0f, -300.0f, 0.0f, 1.0f}), nullptr);
  ASSERT_NE(person->PushAction<EActionShowHide>(APM_APPEND, false, false, 0), nullptr);
  // One tick carries out the hide and leaves the show still to come; otherwise the person would be
  // visible again at the next check. The new initial position takes effect through the show that
  // follows it.
  Tick(*person);
  EXPECT_TRUE(person->IsHidden());
  EXPECT_NE(person->mPosition.x, 100.0f) << "a hidden object waits parked";
  RunOut(*person);
  EXPECT_FALSE(person->IsHidden());
  EXPECT_FLOAT_EQ(person->mPosition.x, 700.0f);
  EXPECT_FLOAT_EQ(person->mPosition.y, -300.0f);
}

TEST_F(Scripting, StoredPointsLoadWithWOne) {
  EPerson* person = Person();
  EActionSetInitialPosition initial;
  // The w of 0.25 is chosen to differ from 1, so the loaded 1 can only come from the loading and
  // not from the stored value.
  initial.Init(person, {1.0f, 2.0f, 3.0f, 0.25f});
  std::unique_ptr<EAction> loaded = RoundTrip(initial);
  ASSERT_NE(loaded, nullptr);
  auto* back = dynamic_cast<EActionSetInitialPosition*>(loaded.get());
  ASSERT_NE(back, nullptr);
  if (back != nullptr) {
    const eng::Vec4& point = back->GetPosition();
    EXPECT_EQ((std::vector<float>{point.x, point.y, point.z, point.w}), (std::vector<float>{1.0f, 2.0f, 3.0f, 1.0f}));
  }
  // The pose action keeps its position (w 1), its rotation and its interpolation flag.
  SetPositionAndRotationAndInterpolate pose;
  // The w of 7 again must not survive. The rotation is checked through element (1, 0), which is
  // the sine of the angle for a turn about z, here about 0.841.
  pose.Init(person, {50.0f, 60.0f, 0.0f, 7.0f}, eng::RotationZ(1.0f), false);
  std::unique_ptr<EAction> posed = RoundTrip(pose);
  ASSERT_NE(posed, nullptr);
  if (posed != nullptr) {
    posed->SetOwner(person);
    EXPECT_EQ(posed->Update(), AR_FINISHED);
    EXPECT_FLOAT_EQ(person->mPosition.x, 50.0f);
    EXPECT_FLOAT_EQ(person->mPosition.y, 60.0f);
    EXPECT_NEAR(person->mRotation(1, 0), std::sin(1.0f), 1e-5f);
  }
}

TEST_F(Scripting, APoseIsAMovementStepOrAJump) {
  struct Case {
    bool interpolate;
    bool stepped;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    EPerson* person = Person({0.0f, 0.0f, 0.0f});
    // Cleared beforehand, so a true value afterwards is the work of the action. The position is
    // reached in one update either way; the flag alone tells a movement step from a jump.
    person->mInterpolating = false;
    ASSERT_NE(person->PushAction<SetPositionAndRotationAndInterpolate>(APM_APPEND, eng::Vec4{30.0f, 40.0f, 0.0f, 1.0f},
                                                                        eng::Mat3::Identity(), c.interpolate),
              nullptr);
    EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
    EXPECT_FLOAT_EQ(person->mPosition.x, 30.0f);
    EXPECT_EQ(person->mInterpolating, c.stepped) << c.interpolate;
  }
}

// --- Show and hide --------------------------------------------------------------------------

TEST_F(Scripting, AShowOnAFreeSpotTriesThreeRadiiAndStaysWhenNoneIsFree) {
  struct Case {
    const char* name;
    float freeFrom;
    std::vector<float> radii;
    float x;
  } cases[] = {{"free at once", 100.0f, {100.0f}, 140.0f},
               {"free within 1000", 1000.0f, {100.0f, 250.0f, 1000.0f}, 140.0f},
               {"nowhere free", -1.0f, {100.0f, 250.0f, 1000.0f}, 100.0f}};
  for (const Case& c : cases) {
    // The router is shared by the cases, so its lists are emptied before each one; otherwise the
    // radii of an earlier case would be compared too.
    router.freeFrom = c.freeFrom;
    router.radii.clear();
    router.margins.clear();
    router.freeFlags.clear();
    EPerson* person = Person({100.0f, 200.0f, 0.0f});
    person->Hide();
    ASSERT_NE(person->PushAction<EActionShowHide>(APM_APPEND, false, true, 0x800), nullptr);
    EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED) << c.name;
    // The show succeeds even when the three radii 100, 250 and 1000 are refused: the person then
    // appears at its old x of 100 instead of 140, and the action finishes rather than waiting for
    // a free spot.
    EXPECT_FALSE(person->IsHidden()) << c.name;
    EXPECT_EQ(router.radii, c.radii) << c.name;
    EXPECT_FLOAT_EQ(person->mPosition.x, c.x) << c.name;
    EXPECT_FLOAT_EQ(person->mPosition.y, 200.0f) << c.name;
    for (float margin : router.margins) EXPECT_FLOAT_EQ(margin, 1.0f);
    for (int32_t flags : router.freeFlags) EXPECT_EQ(flags, 0x800);
  }
}

TEST_F(Scripting, AHiddenObjectAppearsInTheFirstTickItsSpotIsFreeAndTheMissionAgrees) {
  EPerson* person = Person({100.0f, 200.0f, 0.0f});
  person->Hide();
  ASSERT_NE(person->PushAction<EActionShowIfNotColliding>(APM_APPEND), nullptr);
  // The three conditions are blocked one after another: first the spot, then the mission, then the
  // session. In each stage the other conditions are met, so the person staying hidden has a single
  // cause.
  router.occupied = true;
  for (int k = 0; k < 3; ++k) Tick(*person);
  EXPECT_TRUE(person->IsHidden()) << "occupied";
  ASSERT_FALSE(router.asked.empty());
  // A hidden object is parked elsewhere, so testing its current position would ask about the wrong
  // place. The question has to name the point where it will come back.
  EXPECT_EQ(router.asked.back(), (eng::Vec3{100.0f, 200.0f, 0.0f})) << "tested at its appear position";
  EXPECT_EQ(router.collisionFlags.back(), 0);
  EXPECT_FLOAT_EQ(router.collisionMargins.back(), 10.0f);
  router.occupied = false;
  mission.showAllowed = false;
  for (int k = 0; k < 3; ++k) Tick(*person);
  EXPECT_TRUE(person->IsHidden()) << "the mission refuses";
  EXPECT_EQ(mission.showAsked.back(), person->GetId());
  host.exists = false;
  // The mission agrees again before the tick without a session, which leaves the absent session as
  // the one thing holding the person back.
  mission.showAllowed = true;
  Tick(*person);
  EXPECT_TRUE(person->IsHidden()) << "no game session";
  host.exists = true;
  Tick(*person);
  EXPECT_FALSE(person->IsHidden());
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  EXPECT_FLOAT_EQ(person->mPosition.x, 100.0f);
}

TEST_F(Scripting, AHelicopterAsksAsAFlightAndAShownObjectFinishesAtOnce) {
  EVehicle* heli = Helicopter({0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(heli->IsHelicopter());
  heli->Hide();
  ASSERT_NE(heli->PushAction<EActionShowIfNotColliding>(APM_APPEND), nullptr);
  Tick(*heli);
  ASSERT_FALSE(router.collisionFlags.empty());
  // A person asks with flags 0, as the test above shows, and a helicopter with 32.
  EXPECT_EQ(router.collisionFlags.back(), 32);
  EXPECT_FALSE(heli->IsHidden());
  EPerson* shown = Person();
  // The spot is reported as occupied on purpose: a person already visible has nothing to wait for
  // and must finish regardless.
  router.occupied = true;
  ASSERT_NE(shown->PushAction<EActionShowIfNotColliding>(APM_APPEND), nullptr);
  EXPECT_EQ(shown->GetActionList().Update(), AR_FINISHED);
}

// --- Disappearing ----------------------------------------------------------------------------

class Disappearing : public Scripting {
 protected:
  // The fade needs the model techniques, so they are parsed from the source tree's shader library.
  // If the file is absent the text is empty or the parse fails, and the assertion ends the set-up
  // before the library is registered.
  void SetUp() override {
    Scripting::SetUp();
    std::ifstream file(std::string(ZUN_SOURCE_DIR) + "/media/shaders/model_techniques.shaderlib");
    std::stringstream text;
    text << file.rdbuf();
    auto library = std::make_unique<eng::ShaderLibrary>();
    std::string error;
    ASSERT_TRUE(library->Parse("shaders/model_techniques", "shaders/", text.str(), error)) << error;
    library_ = eng::Techniques().AddLibrary(std::move(library));
  }
  void TearDown() override {
    // The library stays null when the set-up stopped early, and TearDown runs even then, hence the
    // test. The technique registry is shared beyond this fixture, so what was added has to be
    // released again.
    if (library_ != nullptr) eng::Techniques().ReleaseLibrary(library_);
    Scripting::TearDown();
  }
  eng::ShaderLibrary* library_ = nullptr;
};

TEST_F(Disappearing, AFadeHidesTheOwnerAfterItsDelayAndDuration) {
  struct Case {
    float delay;
    float duration;
    float seconds;  // until the owner is hidden
  } cases[] = {{0.0f, 5.0f, 5.0f}, {2.0f, 5.0f, 7.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, -3.0f, 1.0f}};
  for (const Case& c : cases) {
    EPerson* person = Person();
    auto* action = person->PushAction<EActionDisappear>(APM_APPEND, c.duration, c.delay, true);
    ASSERT_NE(action, nullptr);
    // The value -1 means that the half-way point was not sampled and -2 that the pass had no
    // gFadeAlpha. Both fail the comparison with 0.5, so a missed sample cannot pass unnoticed.
    float halfAlpha = -1.0f;
    int ticks = 0;
    while (!person->IsHidden() && ticks < 400) {
      // Sampled before the tick of that number. For delay 2 and duration 5 this is at 4.5 s,
      // around tick 90. One tick of a 5 s fade changes the alpha by 0.01, so the tolerance of 0.02
      // allows for two ticks.
      if (action->GetTechnique() != nullptr && ticks == static_cast<int>((c.delay + c.duration / 2.0f) / 0.05f)) {
        const eng::TechniquePass& pass = action->GetTechnique()->GetPass(0);
        halfAlpha = pass.GetParams().GetNumbers("gFadeAlpha").empty() ? -2.0f : pass.GetParams().GetNumbers("gFadeAlpha")[3];
      }
      Tick(*person);
      ++ticks;
    }
    const float seconds = static_cast<float>(ticks) * 0.05f;
    EXPECT_TRUE(person->IsHidden());
    EXPECT_GE(seconds, c.seconds) << c.delay << " " << c.duration;
    // The upper bound leaves four ticks of 0.05 s for the changes between the action's phases and
    // for the final hide.
    EXPECT_LE(seconds, c.seconds + 0.2f) << c.delay << " " << c.duration;
    EXPECT_TRUE(person->GetActionList().IsEmpty());
    if (c.duration > 0.0f) {
      EXPECT_NEAR(halfAlpha, 0.5f, 0.02f) << "half-way through the fade";
    }
  }
}

TEST_F(Disappearing, TheFadeDrawsTheOwnerThroughTheAlphaFadeTechnique) {
  EPerson* person = Person();
  auto* action = person->PushAction<EActionDisappear>(APM_APPEND, 1.0f, 0.0f, true);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetTechnique(), nullptr) << "nothing before the delay has run out";
  // Even with a delay of 0 it takes one tick to get past the delay, and the technique exists from
  // then on.
  Tick(*person);
  ASSERT_NE(action->GetTechnique(), nullptr);
  if (action->GetTechnique() != nullptr) {
    EXPECT_EQ(action->GetTechnique()->GetName(), "model_alphafade");
    // A person is a skinned figure: the technique that draws it in place of its model skins it.
    ASSERT_GT(action->GetTechnique()->GetPassCount(), 0);
    EXPECT_NE(action->GetTechnique()->GetPass(0).GetSkinnedProgram(), nullptr);
  }
  EXPECT_TRUE(person->mTransparent);
  Tick(*person);
  // The second tick is the first one that fades: 0.05 s of a 1 s fade takes the alpha from 1 to
  // 0.95.
  EXPECT_NEAR(action->GetFadeAlpha(), 0.95f, 1e-4f);
}

TEST_F(Disappearing, ALoadedFadeNoLongerDrawsAndEndsInItsNextTick) {
  EPerson* person = Person();
  ASSERT_NE(person->PushAction<EActionDisappear>(APM_APPEND, 5.0f, 0.0f, true), nullptr);
  // Ten ticks are 0.5 s of a 5 s fade, so the list is saved well before the fade would end by
  // itself.
  for (int k = 0; k < 10; ++k) Tick(*person);
  BLNetArchive out;
  out.SetVersion(291);
  ASSERT_TRUE(person->GetActionList().SerializeTo(out));
  EPerson* loaded = Person({300.0f, 0.0f, 0.0f});
  BLNetArchive in(out.GetStream());
  in.SetVersion(291);
  ASSERT_TRUE(loaded->GetActionList().SerializeFrom(in));
  auto* action = dynamic_cast<EActionDisappear*>(loaded->GetActionList().GetCurrent());
  ASSERT_NE(action, nullptr);
  if (action != nullptr) {
    EXPECT_EQ(action->GetPhase(), 1);
    // The phase is stored but the technique is not. Without one the loaded action cannot go on
    // fading, so the next tick moves it to phase 2 and the tick after that hides the owner, long
    // before the 5 s are over.
    EXPECT_EQ(action->GetTechnique(), nullptr);
    Tick(*loaded);
    EXPECT_EQ(action->GetPhase(), 2) << "the fade is over";
  }
  Tick(*loaded);
  EXPECT_TRUE(loaded->IsHidden());
}

TEST_F(Scripting, ASinkingOwnerEndsBelowTheGroundHidden) {
  EPerson* person = Person({0.0f, 0.0f, 0.0f});  // a box 60 high
  person->mPlacement = EGenericObject::kPlaceAxisAligned;
  auto* action = person->PushAction<EActionDisappear>(APM_APPEND, 2.0f, 0.0f, false);
  ASSERT_NE(action, nullptr);
  Tick(*person);  // the delay is over
  Tick(*person);  // the sinking starts
  // The placement is switched off for the sinking, because an owner still placed on the ground
  // would be held at its height.
  EXPECT_EQ(person->mPlacement, EGenericObject::kPlaceNone);
  // For a box 60 high the target lies at -72, which is 12 more than its height, so the top is
  // under the ground before the owner is hidden.
  EXPECT_FLOAT_EQ(action->GetSinkTarget(), -72.0f);
  float lowest = 0.0f;
  int ticks = 0;
  while (!person->IsHidden() && ticks < 200) {
    Tick(*person);
    // The height is read only while the person is visible, since hiding parks it somewhere else
    // and that z would spoil the minimum.
    if (!person->IsHidden()) lowest = std::min(lowest, person->mPosition.z);
    ++ticks;
  }
  EXPECT_TRUE(person->IsHidden());
  EXPECT_NEAR(static_cast<float>(ticks) * 0.05f, 2.0f, 0.11f);
  EXPECT_GE(lowest, -72.0f);
  // The height offset and the remembered position keep the depth reached, so the place it is
  // hidden at is not the one on the ground where it started.
  EXPECT_FLOAT_EQ(person->mHeightOffset, -72.0f);
  EXPECT_FLOAT_EQ(person->mHiddenPosition.z, -72.0f) << "hidden where it sank to";
}

TEST_F(Scripting, ADeleteHidesAndAKnockDownTakesOnlyPersons) {
  EPerson* person = Person();
  EVehicle* car = Car();
  ASSERT_NE(person->PushAction<EActionEnablePhysXActor>(APM_APPEND), nullptr);
  ASSERT_NE(car->PushAction<EActionEnablePhysXActor>(APM_APPEND), nullptr);
  EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(car->GetActionList().Update(), AR_FINISHED);
  EXPECT_TRUE(person->IsRagdoll());
  // The car's action finishes like the person's but changes nothing, so a script may queue a
  // knock-down on a vehicle without failing its list.
  EXPECT_FALSE(car->mPhysicsDriven);
  ASSERT_NE(car->PushAction<EActionDeleteOwner>(APM_APPEND), nullptr);
  // The true result says that the object's tick ended with this action. The car is hidden rather
  // than destroyed, which is why the pointer can still be used below.
  EXPECT_TRUE(Tick(*car));
  EXPECT_TRUE(car->IsHidden());
}

// --- Appear and become ------------------------------------------------------------------------

TEST_F(Scripting, AnAppearRisesAtItsSpeedAndNeverAboveTheGround) {
  struct Case {
    float start;
    float speed;
    int ticks;
  } cases[] = {{-10.0f, 100.0f, 2}, {-10.0f, 50.0f, 4}, {0.0f, 100.0f, 1}, {25.0f, 100.0f, 1}};
  for (const Case& c : cases) {
    EPerson* person = Person({0.0f, 0.0f, 0.0f});
    person->mPlacement = EGenericObject::kPlaceNone;
    // The position and the height offset are set together so that the person really starts at the
    // depth of the case, with its placement off.
    person->mPosition.z = c.start;
    person->mHeightOffset = c.start;
    ASSERT_NE(person->PushAction<EActionAppear>(APM_APPEND, c.speed), nullptr);
    int ticks = 0;
    float highest = -1000.0f;
    while (!person->GetActionList().IsEmpty() && ticks < 50) {
      Tick(*person);
      ++ticks;
      highest = std::max(highest, person->mHeightOffset);
      if (!person->GetActionList().IsEmpty()) {
        // While rising, the vertical speed is the action's speed divided by 50, so 100 shows as 2.
        // It has to return to 0 at the end, or the person would seem to go on moving.
        EXPECT_FLOAT_EQ(person->mVerticalSpeed, c.speed / 50.0f);
      }
    }
    EXPECT_EQ(ticks, c.ticks) << c.start << " " << c.speed;
    EXPECT_LE(highest, 0.0f);
    EXPECT_FLOAT_EQ(person->mHeightOffset, 0.0f);
    EXPECT_EQ(person->mPlacement, EGenericObject::kPlaceCustom);
    EXPECT_FLOAT_EQ(person->mVerticalSpeed, 0.0f);
  }
}

TEST_F(Scripting, BecomeActionsOnAVehicleDoNothing) {
  EVehicle* car = Car();
  car->PushAction<EActionBecomeDead>(APM_APPEND, 1u);
  car->PushAction<EActionBecomeGangster>(APM_APPEND, 2u, true, false);
  car->PushAction<EActionBecomeInjured>(APM_APPEND, 1u, 0.5f);
  // The three actions are accepted and queued on a vehicle. Each finishes in an update of its own
  // without effect, so three updates empty the list.
  ASSERT_EQ(car->GetActionList().GetCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(car->GetActionList().Update(), AR_FINISHED);
  EXPECT_TRUE(car->GetActionList().IsEmpty());
  EXPECT_FALSE(car->IsHidden());
}

TEST_F(Scripting, APersonBecomesDeadInjuredWithItsLifeScaledOrAGangster) {
  EPerson* dead = Person();
  dead->PushAction<EActionBecomeDead>(APM_APPEND, 1u);
  dead->GetActionList().Update();
  EXPECT_LT(dead->mLife, 0.0f);
  EXPECT_GT(dead->GetInjuryState(), 0);

  struct Case {
    float factor;
  } cases[] = {{0.5f}, {0.0f}, {1.0f}};
  for (const Case& c : cases) {
    EPerson* twin = Person({400.0f, 0.0f, 0.0f});
    // The twin is injured directly and serves as the measure, so no amount of life has to be
    // written into the test. With a factor of 0.5 the action must leave half of the twin's life,
    // with 0 none.
    twin->Injure(2, true, -1);
    EPerson* injured = Person({600.0f, 0.0f, 0.0f});
    injured->PushAction<EActionBecomeInjured>(APM_APPEND, 2u, c.factor);
    injured->GetActionList().Update();
    EXPECT_EQ(injured->GetInjuryState(), twin->GetInjuryState());
    EXPECT_GT(injured->GetInjuryState(), 0);
    EXPECT_FLOAT_EQ(injured->mLife, twin->mLife * c.factor) << c.factor;
  }

  EPerson* gangster = Person();
  gangster->PushAction<EActionBecomeGangster>(APM_APPEND, 4u, false, true);
  gangster->GetActionList().Update();
  ASSERT_NE(gangster->GetRole(), nullptr);
  EXPECT_EQ(gangster->GetRoleType(), PRT_GANGSTER);
  auto* role = dynamic_cast<PersonRoleGangster*>(gangster->GetRole());
  ASSERT_NE(role, nullptr);
  if (role != nullptr) {
    EXPECT_EQ(role->GetBehaviour(), 4);
  }
}

TEST_F(Scripting, TheGangsterRunFlagIsReadFromVersion280On) {
  struct Case {
    int32_t version;
    bool run;
  } cases[] = {{279, true}, {280, false}, {291, false}};
  for (const Case& c : cases) {
    EActionBecomeGangster action;
    // The run flag is written as false. Version 279 still loads it as true, the value for archives
    // without the flag, while 280 and 291 give back the false that was stored. The other two
    // values survive in each version.
    action.Init(nullptr, 7u, true, false);
    std::unique_ptr<EAction> loaded = RoundTrip(action, c.version);
    auto* back = dynamic_cast<EActionBecomeGangster*>(loaded.get());
    ASSERT_NE(back, nullptr) << c.version;
    if (back != nullptr) {
      EXPECT_EQ(back->GetBehaviour(), 7u);
      EXPECT_TRUE(back->IsEscaping());
      EXPECT_EQ(back->RunsToEscapeTarget(), c.run) << c.version;
    }
  }
}

// --- Animations -------------------------------------------------------------------------------

TEST_F(Scripting, ASwitchWithoutWaitingEndsInTheTickThatStartsIt) {
  EPerson* person = Person();
  auto* action = person->PushAction<EActionSwitchAnim>(APM_APPEND, "wave");
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->WaitsForEnd());
  EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
  EXPECT_STREQ(person->mAnimationName.GetText(), "wave");
}

TEST_F(Scripting, AnInterruptionRestoresThePreviousAnimationEvenWhenItsOwnIsMissing) {
  struct Case {
    const char* animation;
    int ticks;
  } cases[] = {{"nosuch", 1}, {"cough", 2}};
  for (const Case& c : cases) {
    EPerson* person = Person();
    person->mAnimationName = "walk";
    auto* action = person->PushAction<EActionInterruptAnim>(APM_APPEND, c.animation, false);
    ASSERT_NE(action, nullptr);
    // The animation to return to is taken when the action is queued, not when it starts. The "run"
    // set below is therefore ignored and "walk" comes back.
    EXPECT_STREQ(action->GetPreviousAnimation().GetText(), "walk");
    person->mAnimationName = "run";  // something else plays meanwhile
    // A missing animation ends the interruption in its first tick, an existing one takes a second;
    // "walk" is restored in both cases.
    EXPECT_EQ(RunOut(*person), c.ticks) << c.animation;
    EXPECT_STREQ(person->mAnimationName.GetText(), "walk") << c.animation;
  }
  EPerson* person = Person();
  // The refusal reaches the caller as a null from PushAction, so nothing is queued.
  EXPECT_EQ(person->PushAction<EActionInterruptAnim>(APM_APPEND, "", false), nullptr) << "an empty name is refused";
  // Resuming idle remembers nothing and plays the idle animation at the end.
  person->mAnimationName = "walk";
  auto* idle = person->PushAction<EActionInterruptAnim>(APM_APPEND, "cough", true);
  ASSERT_NE(idle, nullptr);
  EXPECT_TRUE(idle->GetPreviousAnimation().IsEmpty());
  RunOut(*person);
  EXPECT_STRNE(person->mAnimationName.GetText(), "cough");
}

TEST_F(Scripting, ATimedInterruptionKeepsItsDuration) {
  EPerson* person = Person();
  EActionInterruptAnim timed;
  // The timed form is set up by a separate initialiser, and the duration has to survive saving
  // along with the animation's name.
  ASSERT_TRUE(timed.InitTimed(person, "cough", 2.0f, false));
  EXPECT_FLOAT_EQ(timed.GetDuration(), 2.0f);
  std::unique_ptr<EAction> loaded = RoundTrip(timed);
  auto* back = dynamic_cast<EActionInterruptAnim*>(loaded.get());
  ASSERT_NE(back, nullptr);
  if (back != nullptr) {
    EXPECT_FLOAT_EQ(back->GetDuration(), 2.0f);
    EXPECT_STREQ(back->GetAnimation().GetText(), "cough");
  }
}

// --- Tags ------------------------------------------------------------------------------------

TEST_F(Scripting, TheMissionsAnswerToATagIsItsResult) {
  struct Case {
    int32_t answer;
    int countAfter;  // of the two queued actions, after three ticks
  } cases[] = {{0, 2}, {1, 1}, {2, 0}};
  for (const Case& c : cases) {
    mission.tagAnswer = c.answer;
    EPerson* person = Person();
    ASSERT_NE(person->PushAction<EActionTag>(APM_APPEND, "gate"), nullptr);
    ASSERT_NE(person->PushAction<EActionWait>(APM_APPEND, 10.0f), nullptr);
    for (int k = 0; k < 3; ++k) Tick(*person);
    EXPECT_EQ(person->GetActionList().GetCount(), c.countAfter) << c.answer;
    if (c.answer == 0) {
      EXPECT_TRUE(person->IsCurrentAction("EActionTag"));
    }
    if (c.answer == 1) {
      EXPECT_TRUE(person->IsCurrentAction("EActionWait"));
    }
  }
  // The tag answered with 0 asked the mission in each of its three ticks, the other two once each.
  EXPECT_EQ(mission.tags.size(), 3u + 1u + 1u);
}

TEST_F(Scripting, MagnetoMakesAPersonItsOwnLeaderAndOnAVehicleOnlyAsksTheMission) {
  EPerson* person = Person();
  EVehicle* car = Car();
  person->PushAction<EActionTag>(APM_APPEND, "magneto");
  car->PushAction<EActionTag>(APM_APPEND, "magneto");
  EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(car->GetActionList().Update(), AR_FINISHED);
  // The leader is set in addition to asking the mission, not in place of it: the log below holds
  // both units, in the order of their updates.
  EXPECT_EQ(person->mFollowLeaderId, person->GetId());
  EXPECT_EQ(mission.tags, (std::vector<std::string>{std::to_string(person->GetId()) + ":magneto",
                                                    std::to_string(car->GetId()) + ":magneto"}));
}

// --- Particles ---------------------------------------------------------------------------------

TEST_F(Scripting, AnEffectIsSentToPeersOncePerEffectWhileHosting) {
  // The manager is global and may already exist. It is created here only if absent, and destroyed
  // at the end only if this test created it.
  ParticleManager* created = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
  struct Case {
    bool hosting;
    float duration;
    int ticks;
    std::size_t events;
  } cases[] = {{true, 0.525f, 11, 1}, {false, 0.525f, 11, 0}, {true, 0.0f, 1, 1}};
  for (const Case& c : cases) {
    host.hosting = c.hosting;
    peers.effects.clear();
    EPerson* person = Person({250.0f, 0.0f, 0.0f});
    auto* action = person->PushAction<EActionEmitParticles>(APM_APPEND, "smoke", c.duration);
    ASSERT_NE(action, nullptr);
    Tick(*person);
    if (!person->GetActionList().IsEmpty()) {
      ASSERT_NE(action->GetEffect(), nullptr);
      person->mPosition.x = 260.0f;
      Tick(*person);
      if (action->GetEffect() != nullptr) {
        EXPECT_FLOAT_EQ(action->GetEffect()->GetPosition().x, 260.0f) << "the effect follows its unit";
      }
    }
    // The ticks already made above are added to the rest: two for a lasting effect and one for a
    // duration of 0. For 0.525 s this is 9 + 2 = 11.
    EXPECT_EQ(RunOut(*person) + (c.ticks > 1 ? 2 : 1), c.ticks) << c.duration;
    EXPECT_EQ(peers.effects.size(), c.events) << c.hosting << " " << c.duration;
  }
  if (created != nullptr) ParticleManager::Destroy();
}

// An owned effect that the manager let go of is gone for its owner even when a newcomer took the
// effect's slot in the manager: the owner neither hands out nor releases the newcomer, makes its
// own anew on use and releases that when it goes. The emitting action, an owner, makes its own
// effect anew instead of moving the newcomer, and its end leaves the newcomer alone.
TEST_F(Scripting, AnOwnedEffectLetGoByTheManagerStaysGoneWhenANewcomerTakesItsSlot) {
  ParticleManager* created = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
  ParticleManager& particles = *ParticleManager::Get();
  // The effect the owner held is released behind its back and its slot taken by a newcomer.
  const auto replace = [&particles](ParticleEffect* held) {
    // The identifier is copied before the release, as the held pointer must not be read
    // afterwards.
    const ParticleEffectId stale = held->GetId();
    particles.ReleaseEffect(held);
    ParticleEffect* newcomer = particles.CreateEffect("smoke");
    // The test depends on the slot being reused. An owner that compared slots alone would take the
    // newcomer for its own effect.
    EXPECT_EQ(newcomer->GetId().slot, stale.slot);
    return newcomer;
  };
  ParticleEffect* newcomer = nullptr;
  ParticleEffectId remade;
  {
    OwnedEffect owner("smoke");
    newcomer = replace(owner.Create());
    EXPECT_EQ(owner.Get(), nullptr);
    owner.Release();
    EXPECT_EQ(particles.FindEffect(newcomer->GetId()), newcomer) << "not the stale owner's to release";
    ParticleEffect* own = owner.Use("smoke");
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, newcomer);
    // The effect ends with the owner at the close of this block, so its identifier is kept to look
    // it up afterwards.
    remade = own->GetId();
  }
  EXPECT_EQ(particles.FindEffect(remade), nullptr) << "released with its owner";
  EXPECT_EQ(particles.FindEffect(newcomer->GetId()), newcomer);
  // The newcomer was created by the test, so the test has to release it, here and again at the
  // end.
  particles.ReleaseEffect(newcomer);

  EPerson* person = Person({250.0f, 0.0f, 0.0f});
  auto* action = person->PushAction<EActionEmitParticles>(APM_APPEND, "smoke", 1.0f);
  ASSERT_NE(action, nullptr);
  Tick(*person);
  ASSERT_NE(action->GetEffect(), nullptr);
  newcomer = replace(action->GetEffect());
  // Put at the origin, away from the person, so that an action moving the wrong effect would be
  // seen at once.
  newcomer->SetPosition({0.0f, 0.0f, 0.0f});
  person->mPosition.x = 260.0f;
  Tick(*person);
  ASSERT_NE(action->GetEffect(), nullptr);
  EXPECT_NE(action->GetEffect(), newcomer);
  EXPECT_FLOAT_EQ(action->GetEffect()->GetPosition().x, 260.0f);
  EXPECT_FLOAT_EQ(newcomer->GetPosition().x, 0.0f) << "the newcomer is not the action's";
  // Kept before the list runs out, because the action and its effect are gone after that.
  const ParticleEffectId own = action->GetEffect()->GetId();
  RunOut(*person);
  EXPECT_EQ(particles.FindEffect(own), nullptr) << "released at the action's end";
  EXPECT_EQ(particles.FindEffect(newcomer->GetId()), newcomer);
  particles.ReleaseEffect(newcomer);
  if (created != nullptr) ParticleManager::Destroy();
}

// --- Commands ----------------------------------------------------------------------------------

TEST_F(Scripting, AnUnknownCommandFailsTheQueueAndPrintsItsNameAsText) {
  EPerson* person = Person();
  // The name contains format directives on purpose. It has to be printed as plain text, since
  // using it as a format string would read arguments that do not exist.
  ASSERT_NE(person->PushAction<EActionExecuteCommand>(APM_APPEND, "No%sSuch%n", nullptr, 0, true), nullptr);
  ASSERT_NE(person->PushAction<EActionWait>(APM_APPEND, 10.0f), nullptr);
  EXPECT_EQ(person->GetActionList().Update(), AR_FAILED);
  // The failure takes the waiting action with it, so nothing queued behind a failed command is
  // carried out.
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  EXPECT_TRUE(Printed("?Unknown command 'No%sSuch%n'"));
}

TEST_F(Scripting, ACommandIsIssuedOnItsTargetOrAtItsPosition) {
  static RecordingCommand command("ScriptedOrder");
  // The command is static and is constructed once for the process, so calls from an earlier run of
  // this test would still be in it when the tests are repeated.
  command.calls.clear();
  EPerson* person = Person();
  EVehicle* car = Car();
  struct Case {
    bool check;
    bool accept;
    EActionResult result;
    std::vector<std::string> calls;
  } cases[] = {
      {true, true, AR_FINISHED, {"object:" + RecordingCommand::Id(person) + ":" + RecordingCommand::Id(car) + ":3"}},
      {true, false, AR_FAILED, {}},
      {false, false, AR_FINISHED, {"object:" + RecordingCommand::Id(person) + ":" + RecordingCommand::Id(car) + ":3"}},
  };
  for (const Case& c : cases) {
    command.calls.clear();
    command.accept = c.accept;
    // The name is given in lower case although the command is called "ScriptedOrder": the look-up
    // ignores case. A refusal fails the action only when the check was requested.
    ASSERT_NE(person->PushAction<EActionExecuteCommand>(APM_APPEND, "scriptedorder", car, 3, c.check), nullptr);
    EXPECT_EQ(person->GetActionList().Update(), c.result);
    EXPECT_EQ(command.calls, c.calls);
    // Clears what a case may have left, so that the next push is the one that Update carries out.
    person->ClearActions();
  }
  command.calls.clear();
  EActionExecuteCommand at;
  ASSERT_TRUE(at.InitAtPosition(person, "ScriptedOrder", {900.0f, 10.0f, 0.0f, 1.0f}));
  // The action is updated by itself, outside a list, which works because its initialiser was given
  // the owner.
  EXPECT_EQ(at.Update(), AR_FINISHED);
  EXPECT_EQ(command.calls,
            (std::vector<std::string>{"at:" + RecordingCommand::Id(person) + ":900"}));
  // The target is stored by its identifier.
  EActionExecuteCommand onCar;
  ASSERT_TRUE(onCar.Init(person, "ScriptedOrder", car, 3, false));
  std::unique_ptr<EAction> loaded = RoundTrip(onCar);
  ASSERT_NE(loaded, nullptr);
  if (loaded != nullptr) {
    EActionInfo info;
    loaded->GetInfo(info);
    // Entry 3 of the action's info holds the target's identifier and entry 2 the parameter, so the
    // loaded action is compared without looking up the car.
    EXPECT_EQ(info.GetInt(3), car->GetId());
    EXPECT_EQ(info.GetInt(2), 3);
  }
}

}  // namespace
