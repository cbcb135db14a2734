// The loop sounds of extinguishing on the loopback sound device with the generated sounds: each
// kind of unit starts its own loop, a loaded action starts the loop again under a new handle only
// when one ran (the record holds no handle), and the end of an action stops its loop.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/moddevice.h"
#include "game/actions/extinguish_actions.h"
#include "game/actors/firehose.h"
#include "game/objects/fire_object.h"
#include "game/vehicles/function_cannon.h"
#include "net/netarchive.h"
#include "tests/audio/audio_test_support.h"
#include "tests/game/actions/sound_world.h"

namespace {

class ExtinguishSound : public unitactiontest::SoundWorld {
 protected:
  void TearDown() override {
    hose_.reset();
    SoundWorld::TearDown();
  }
  static std::string SoundUrl(int handle) {
    const ASample* sample = handle > 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr ? sample->GetUrl().ToNarrow().GetText() : "";
  }
  static bool SoundPlays(int handle) {
    const ASample* sample = handle > 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr && sample->IsPlaying();
  }
  EObject* BurningAt(const eng::Vec3& at) {
    EObject* object = AddObjectAt(at);
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 20.0f, 40.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = object;
    fire->mBurning = true;
    object->mFireObjects.push_back(fire);
    return object;
  }

  std::unique_ptr<EFirehose> hose_;
  std::unique_ptr<VehiclePrototype> truckPrototype_;
};

TEST_F(ExtinguishSound, EachUnitLoopsItsOwnSoundAndALoadRestartsOnlyARunningOne) {
  struct Case {
    const char* what;
    std::function<EGenericObject*()> unit;
    const char* loop;  // the loop a loaded action plays
  };
  const Case cases[] = {
      {"extinguisher",
       [this] {
         EPerson* person = AddPersonAt({0, 0, 0});
         person->SetRole(PRT_SQUAD, true);
         person->mEquipment = water_actions::kExtinguisher;
         return person;
       },
       "mod:Audio/FX/equipment/fireextinguisher02.wav"},
      {"hose",
       [this] {
         EPerson* person = AddPersonAt({0, 0, 0});
         person->SetRole(PRT_SQUAD, true);
         person->mEquipment = water_actions::kHose;
         hose_ = std::make_unique<EFirehose>(-1);
         hose_->SetCarrier(person);
         return person;
       },
       "mod:Audio/FX/misc/Hose01.wav"},
      {"tank engine",
       [this] {
         truckPrototype_ = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_TLF));
         EVehicle* truck = AddVehicle(truckPrototype_.get(), {0, 0, 0});
         truck->SetFunctionType(VT_NONE);
         truck->SetFunctionType(VT_TLF);
         if (EVehicleFunction* module = truck->GetFunction()) module->OnInstall();
         return truck;
       },
       "mod:Audio/FX/vehicles/extinguish02.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EGenericObject* unit = c.unit();
    // Within the extinguisher's reach, and far enough that the hose carrier sprays at once.
    EObject* target = BurningAt({300, 0, 0});
    auto* action = unit->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(target), 20.0f);
    ASSERT_NE(action, nullptr);
    auto* truck = dynamic_cast<EVehicle*>(unit);
    if (auto* cannon = truck != nullptr ? dynamic_cast<EVehicleFunctionCannon*>(truck->GetFunction()) : nullptr) {
      ASSERT_EQ(Step(*unit), AR_RUNNING);  // turned to the fire object, not yet aimed: no sound
      EXPECT_EQ(action->GetSound(), 0);
      cannon->mAimed = true;
    }
    ASSERT_EQ(Step(*unit), AR_RUNNING);
    const int32_t first = action->GetSound();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(SoundPlays(first));
    BLNetArchive out;
    ASSERT_TRUE(action->SerializeTo(out));
    {
      EActionExtinguish loaded;
      BLNetArchive in(out.GetStream());
      ASSERT_TRUE(loaded.SerializeFrom(in));
      EXPECT_GT(loaded.GetSound(), 0);
      EXPECT_NE(loaded.GetSound(), first);
      EXPECT_EQ(SoundUrl(loaded.GetSound()), c.loop);
    }
    // A record written while no loop ran restarts none.
    EActionExtinguish quiet;
    ASSERT_TRUE(quiet.Init(unit, target, 20.0f));
    BLNetArchive silent;
    ASSERT_TRUE(quiet.SerializeTo(silent));
    EActionExtinguish loadedQuiet;
    BLNetArchive in(silent.GetStream());
    ASSERT_TRUE(loadedQuiet.SerializeFrom(in));
    EXPECT_EQ(loadedQuiet.GetSound(), 0);
    unit->ClearActions();
    EXPECT_FALSE(SoundPlays(first)) << "the action's end stops its loop";
    hose_.reset();
  }
}

}  // namespace
