// Shared pieces of the aim, arrest, basket and install-and-save tests: the vehicle tests' world
// with a route finder whose free-position answer the test sets, a rifleman, a police officer, a
// turntable ladder with its seven parts, and stand-ins registered under the class names of the
// actions of other subsystems that these actions queue (the basket, the house), which keep the
// arguments they were started with.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/action_route.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_dlk.h"
#include "tests/vehicles/vehicle_world.h"

namespace unitactiontest {

// An action of another subsystem: it takes its start by arguments or as a route step and runs
// until the test removes it.
template <const char* const& Name>
class StandIn : public EActionClass<StandIn<Name>> {
 public:
  static constexpr const char* kClassName = Name;
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& given) override {
    this->SetOwner(owner);
    args = given;
    return true;
  }
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& route) override {
    this->SetOwner(owner);
    args.SetObject(1, dynamic_cast<EGenericObject*>(route.object));
    return true;
  }
  EActionResult Update() override { return AR_RUNNING; }
  EActionInfo args;
};

inline constexpr const char* kEnterBasketName = "EActionEnterBasket";
inline constexpr const char* kEnterHouseName = "EActionEnterHouse";
using EnterBasketStandIn = StandIn<kEnterBasketName>;
using EnterHouseStandIn = StandIn<kEnterHouseName>;

// Registers the stand-ins once (their rows of the type table take them).
inline void RegisterStandIns() {
  static const EActionRegistrar<EnterBasketStandIn> basket;
  static const EActionRegistrar<EnterHouseStandIn> house;
}

// Finds a free position at the point asked about, or none (for every question, or for the first
// few); keeps the questions.
class FreeRouteFinder : public SceneRouteFinder {
 public:
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    radii.push_back(radius);
    margins.push_back(margin);
    asked.push_back(point);
    if (!found || static_cast<int>(asked.size()) <= refusals) return false;
    point = point + step;
    return true;
  }
  bool found = true;
  int refusals = 0;  // how many of the first questions find nothing
  eng::Vec3 step{0.0f, 0.0f, 0.0f};
  mutable std::vector<eng::Vec3> asked;
  mutable std::vector<float> radii;
  mutable std::vector<float> margins;
};

// A session with the cursors the test sets.
class CursorSession : public vehicleworld::Session {
 public:
  bool IsPlayerPresent(int player) const override { return player == remotePlayer; }
  bool GetPlayerCursorPoint(int player, eng::Vec3& point) const override {
    if (player != remotePlayer || !remoteCursor) return false;
    point = remotePoint;
    return true;
  }
  bool GetLocalCursorPoint(eng::Vec3& point) const override {
    if (!localCursor) return false;
    point = localPoint;
    return true;
  }
  bool IsHostingPeers() const override { return hosting; }
  bool localCursor = false;
  eng::Vec3 localPoint;
  int remotePlayer = -1;
  bool remoteCursor = false;
  eng::Vec3 remotePoint;
  bool hosting = false;
};

// A mission that keeps the hints it was asked to play.
class HintMission : public vehicleworld::Mission {
 public:
  void PlayHint(const char* textId) override { hints.emplace_back(textId); }
  std::vector<std::string> hints;
};

// The basket animation events the host sends.
class DlkEvents : public SceneNetEvents {
 public:
  void QueuePlayDLKBasketAnim(int32_t vehicleId, const BLString& animation) override {
    events.push_back(std::to_string(vehicleId) + ":" + animation.GetText());
  }
  std::vector<std::string> events;
};

class World : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    RegisterStandIns();
    EnsureActionClassesRegistered();
    SetSceneGameSession(&cursorSession);
    cursorSession.mission = &hintMission;
    SetSceneRouteFinder(&routeFinder);
    SetSceneNetEvents(&netEvents);
    partPrototype = std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(u"part.zqp"));
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits{});
  }
  void TearDown() override {
    scene.reset();
    SetSceneNetEvents(nullptr);
    SetSceneRouteFinder(nullptr);
    vehicleworld::World::TearDown();
  }

  EPerson* AddPersonAt(const eng::Vec3& at, float halfSize = 30.0f) {
    return AddPerson(personPrototype.get(), at, halfSize);
  }
  // A plain object (a stand-in house) at the position.
  EObject* AddObjectAt(const eng::Vec3& at) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->mPosition = at;
    object->SetBounds({at.x, at.y, at.z, 1.0f}, 50.0f, 50.0f, 0.0f);
    return object;
  }
  // A turntable ladder vehicle with its seven parts and sections of 100 (maximum extension 240).
  EVehicleFunctionDLK* AddLadder(const eng::Vec3& at = {}, int32_t passengers = 2) {
    ladderPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_DLK).Passengers(passengers));
    const eng::Vec4 places[] = {{300, 0, 160, 1}, {-80, 0, 170, 1}, {-70, 0, 175, 1}, {-60, 0, 180, 1},
                                {-50, 0, 185, 1}, {-100, 0, 150, 1}, {320, 40, 200, 1}};
    for (int index = 0; index < EVehicleFunctionDLK::kPartCount; ++index) {
      auto* child = new PrototypeChild();
      child->mName = BLString(EVehicleFunctionDLK::kPartNames[index]).ToWide();
      child->mPrototype = partPrototype.get();
      child->mPosition = places[index];
      ladderPrototype->mChildren.push_back(child);
    }
    vehicle = AddVehicle(ladderPrototype.get(), at);
    vehicle->SetFunctionType(VT_NONE);
    vehicle->SetFunctionType(VT_DLK);
    auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction());
    if (ladder != nullptr) {
      for (float& length : ladder->mSectionLength) length = 100.0f;
      ladder->PlaceLadderParts();
    }
    return ladder;
  }
  // Steps the object's list until it is empty or the count runs out; the last result.
  static EActionResult Step(EGenericObject& object, int ticks = 1) {
    EActionResult result = AR_FINISHED;
    for (int k = 0; k < ticks && !object.GetActionList().IsEmpty(); ++k) result = object.GetActionList().Update();
    return result;
  }
  // The class names of a list, head first.
  static std::vector<std::string> Names(const EGenericObject& object) {
    std::vector<std::string> names;
    const EActionList& list = object.GetActionList();
    for (int k = 0; k < list.GetCount(); ++k) names.emplace_back(list.GetAt(k)->GetName());
    return names;
  }
  bool Printed(const std::string& line) {
    for (const std::string& printed : console.Lines())
      if (printed.find(line) != std::string::npos) return true;
    return false;
  }

  CursorSession cursorSession;
  HintMission hintMission;
  FreeRouteFinder routeFinder;
  DlkEvents netEvents;
  std::unique_ptr<Prototype> partPrototype;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> ladderPrototype;
  EVehicle* vehicle = nullptr;
};

}  // namespace unitactiontest
