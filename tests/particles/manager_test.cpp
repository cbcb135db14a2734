// The particle manager: the template cache with its 'missing' stand-in, names from outside,
// the live registry with auto-release and the listener, suspension, network identifiers, the
// effects' own identifiers and shut-down.
#include "particles_test_support.h"

using namespace ptest;

namespace {

class ManagerTest : public ParticleFixture {
 protected:
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) manager->Update();
  }
};

class RecordingListener : public ParticleEffectListener {
 public:
  explicit RecordingListener(ParticleManager* owner) : manager(owner) {}
  void OnEffectCreated(ParticleEffect* effect) override { created.push_back(effect); }
  void OnEffectReleased(ParticleEffect* effect) override {
    released.push_back(effect);
    liveWhenTold.push_back(manager->IsLive(effect));
  }
  ParticleManager* manager;
  std::vector<ParticleEffect*> created, released;
  std::vector<bool> liveWhenTold;
};

const char* const kCantFind = "?ParticleManager::LoadParticleEffect(\"nothere\"): can't find effect, replacing with 'missing')";

TEST_F(ManagerTest, EffectWithoutAFileGetsMissingWithOneLine) {
  ParticleEffect* a = manager->CreateEffect("nothere");
  ParticleEffect* b = manager->CreateEffect("NotHere");  // names compare without case
  EXPECT_EQ(console.Count(kCantFind), 1);
  EXPECT_EQ(console.Count("can't find effect"), 1);
  EXPECT_EQ(manager->LoadParticleEffect("nothere"), manager->LoadParticleEffect("NOTHERE"));
  EXPECT_EQ(manager->LoadParticleEffect("nothere")->GetName(), "nothere");
  EXPECT_EQ(a->GetName(), "nothere");
  ASSERT_EQ(a->GetLayerCount(), 1);
  ASSERT_EQ(b->GetLayerCount(), 1);
  EXPECT_FLOAT_EQ(a->GetLayer(0)->GetDescriptor().mBirthRate, 5.0f);  // the 'missing' file
  EXPECT_EQ(manager->GetLiveCount(), 2);
}

TEST_F(ManagerTest, WithoutMissingEveryRequestPrintsBothLinesAndGetsAnEmptyEffect) {
  std::filesystem::remove(emitters_ / "missing.xml");
  FSClearNameCache();
  ParticleEffectTemplate* first = manager->LoadParticleEffect("nothere");
  ParticleEffectTemplate* second = manager->LoadParticleEffect("nothere");
  EXPECT_EQ(console.Count(kCantFind), 2);
  EXPECT_EQ(console.Count("invalid effect name (Unable to load 'missing' effect as well!)"), 2);
  EXPECT_EQ(first, second);  // one empty template per name, kept until shut-down
  EXPECT_EQ(first->GetLayerCount(), 0);
  EXPECT_EQ(manager->GetTemplateCount(), 0);

  ParticleEffect* effect = manager->CreateEffect("nothere");
  EXPECT_EQ(effect->GetLayerCount(), 0);
  EXPECT_TRUE(effect->IsFinished());
  manager->Update();
  EXPECT_TRUE(effect->HasFinishedFlag());
}

TEST_F(ManagerTest, NamesThatWouldLeaveTheDataFolderAreRefused) {
  // A file outside the emitter folder that a crafted name would reach.
  WriteText(root_ / "game" / "media" / "secret.xml", EffectXml({"<birthrate value=\"99\"/>"}));
  WriteEmitter("fire", EffectXml({"<birthrate value=\"7\"/>"}));
  const char* const names[] = {"../secret", "..\\secret", "/etc/passwd", "C:/secret", "base:secret",
                               "sub/../../secret"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    ParticleEffect* effect = manager->CreateEffect(name);
    ASSERT_EQ(effect->GetLayerCount(), 1);
    EXPECT_FLOAT_EQ(effect->GetLayer(0)->GetDescriptor().mBirthRate, 5.0f);  // 'missing'
  }
  EXPECT_EQ(console.Count("can't find effect"), 6);
  ParticleEffect* fire = manager->CreateEffect("fire");
  EXPECT_FLOAT_EQ(fire->GetLayer(0)->GetDescriptor().mBirthRate, 7.0f);
}

TEST_F(ManagerTest, AutoReleasedEffectGoesAfterTheListenerWasTold) {
  RecordingListener listener(manager);
  manager->SetListener(&listener);
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleOneShot;
  d.mMaxParticles = 3;
  d.mLifetime = 0.25f;
  ParticleEffect* effect = manager->CreateEffectFromTemplate(MakeTemplate(d));
  ParticleEffect* kept = manager->CreateEffectFromTemplate(MakeTemplate(d));
  ASSERT_EQ(listener.created.size(), 2u);
  EXPECT_EQ(listener.created[0], effect);
  effect->SetAutoRelease(true);

  int frames = 0;
  while (manager->IsLive(effect) && frames < 20) {
    manager->Update();
    ++frames;
  }
  EXPECT_FALSE(manager->IsLive(effect));
  ASSERT_EQ(listener.released.size(), 1u);
  EXPECT_EQ(listener.released[0], effect);
  EXPECT_TRUE(listener.liveWhenTold[0]);
  // Released in the update after its last layer stopped, like the effect kept alongside.
  EXPECT_TRUE(kept->HasFinishedFlag());
  EXPECT_TRUE(manager->IsLive(kept));
  EXPECT_EQ(manager->GetLiveCount(), 1);

  // An effect that loops never goes by itself.
  ParticleEffect* looping = manager->CreateEffectFromTemplate(MakeTemplate(PlainDesc()));
  looping->SetAutoRelease(true);
  Run(100);
  EXPECT_TRUE(manager->IsLive(looping));
  manager->ClearListener();
}

TEST_F(ManagerTest, ReleasingTwiceOrSomethingUnknownDoesNothing) {
  RecordingListener listener(manager);
  manager->SetListener(&listener);
  ParticleEffect* effect = manager->CreateEffect("missing");
  manager->ReleaseEffect(effect);
  manager->ReleaseEffect(effect);
  manager->ReleaseEffect(nullptr);
  ParticleEffect outsider;
  manager->ReleaseEffect(&outsider);
  EXPECT_EQ(listener.released.size(), 1u);
  EXPECT_EQ(manager->GetLiveCount(), 0);
  manager->ClearListener();
}

TEST_F(ManagerTest, SuspendedEffectKeepsItsStateAndIsNotCollected) {
  host.haze = true;
  ParticleEffectDesc d = PlainDesc();
  d.mHaze = true;
  ParticleEffect* effect = manager->CreateEffectFromTemplate(MakeTemplate(d));
  Run(3);
  effect->SetSuspended(true);
  const ParticleLayer* layer = effect->GetLayer(0);
  std::vector<float> ages;
  for (int i = 0; i < layer->GetSlotCount(); ++i) ages.push_back(layer->GetParticle(i).mAge);
  const float credit = layer->GetCredit();
  Run(20);
  for (int i = 0; i < layer->GetSlotCount(); ++i) EXPECT_EQ(layer->GetParticle(i).mAge, ages[i]);
  EXPECT_EQ(layer->GetCredit(), credit);
  manager->CollectRenderObjects();
  EXPECT_TRUE(host.hazeLayers.empty());
  effect->SetSuspended(false);
  manager->Update();
  manager->CollectRenderObjects();
  EXPECT_EQ(host.hazeLayers.size(), 1u);
}

TEST_F(ManagerTest, NetworkIdentifiersFindAndReleaseEffects) {
  EXPECT_EQ(manager->NextNetworkId(), 1);
  EXPECT_EQ(manager->NextNetworkId(), 2);
  ParticleEffect* a = manager->CreateEffect("missing");
  ParticleEffect* b = manager->CreateEffect("missing");
  ParticleEffect* local = manager->CreateEffect("missing");
  EXPECT_FALSE(a->HasNetworkId());
  EXPECT_EQ(a->GetNetworkId(), -1);
  a->SetNetworkId(1);
  b->SetNetworkId(2);
  EXPECT_TRUE(a->HasNetworkId());
  EXPECT_EQ(manager->FindByNetworkId(1), a);
  EXPECT_EQ(manager->FindByNetworkId(2), b);
  EXPECT_EQ(manager->FindByNetworkId(3), nullptr);

  // A taken identifier stays with its first effect, also after the second one goes.
  ParticleEffect* twin = manager->CreateEffect("missing");
  twin->SetNetworkId(1);
  EXPECT_EQ(manager->FindByNetworkId(1), a);
  manager->ReleaseEffect(twin);
  EXPECT_EQ(manager->FindByNetworkId(1), a);

  manager->ReleaseEffect(b);
  EXPECT_EQ(manager->FindByNetworkId(2), nullptr);

  manager->ReleaseNetworkEffects();
  EXPECT_FALSE(manager->IsLive(a));
  EXPECT_TRUE(manager->IsLive(local));
  EXPECT_EQ(manager->GetNetworkCount(), 0);

  manager->Init();
  EXPECT_EQ(manager->NextNetworkId(), 1);
}

TEST_F(ManagerTest, StaleNetworkIdentifiersDoNotStopReleasing) {
  // An effect renumbered keeps one registration only.
  ParticleEffect* renumbered = manager->CreateEffect("missing");
  renumbered->SetNetworkId(5);
  renumbered->SetNetworkId(6);
  EXPECT_EQ(manager->FindByNetworkId(5), nullptr);
  EXPECT_EQ(manager->FindByNetworkId(6), renumbered);
  // An effect the manager does not own (a child effect, say) with an identifier.
  auto* outsider = new ParticleEffect();
  outsider->SetNetworkId(7);
  EXPECT_EQ(manager->GetNetworkCount(), 2);

  manager->ReleaseNetworkEffects();
  EXPECT_EQ(manager->GetNetworkCount(), 0);
  EXPECT_FALSE(manager->IsLive(renumbered));
  delete outsider;
  EXPECT_EQ(manager->GetNetworkCount(), 0);
}

// An effect's identifier resolves while the effect lives. Its slot goes to the next effect made
// (the last freed first), under a serial never given before, so the released effect's identifier
// names nothing, neither after shut-down nor in a manager made anew; effects the manager did not
// make have none.
TEST_F(ManagerTest, AReleasedEffectsIdentifierNamesNothingWhenANewcomerTakesItsSlot) {
  ParticleEffect* kept = manager->CreateEffect("missing");
  ParticleEffect* first = manager->CreateEffect("missing");
  const ParticleEffectId stale = first->GetId();
  ASSERT_FALSE(stale.IsNone());
  EXPECT_NE(kept->GetId(), stale);
  EXPECT_EQ(manager->FindEffect(stale), first);
  EXPECT_EQ(manager->FindEffect(kept->GetId()), kept);

  manager->ReleaseEffect(first);
  EXPECT_EQ(manager->FindEffect(stale), nullptr);
  ParticleEffect* newcomer = manager->CreateEffect("missing");
  ASSERT_EQ(newcomer->GetId().slot, stale.slot) << "the freed slot is taken again";
  EXPECT_NE(newcomer->GetId().serial, stale.serial);
  EXPECT_EQ(manager->FindEffect(stale), nullptr);
  EXPECT_EQ(manager->FindEffect(newcomer->GetId()), newcomer);

  // Identifiers that name no slot, and effects the manager does not own.
  for (const ParticleEffectId id : {ParticleEffectId{}, ParticleEffectId{-3, stale.serial},
                                    ParticleEffectId{1000, stale.serial}, ParticleEffectId{stale.slot, 0}})
    EXPECT_EQ(manager->FindEffect(id), nullptr) << id.slot << " " << id.serial;
  ParticleEffect outsider;
  EXPECT_TRUE(outsider.GetId().IsNone());

  // Shut-down and a new manager: the slots start again, the serials do not.
  const ParticleEffectId before = newcomer->GetId();
  manager->DestroyAll();
  EXPECT_EQ(manager->FindEffect(before), nullptr);
  ParticleManager::Destroy();
  manager = ParticleManager::Create();
  ParticleEffect* again = manager->CreateEffect("missing");
  ASSERT_EQ(again->GetId().slot, 0);
  for (const ParticleEffectId id : {stale, before}) EXPECT_EQ(manager->FindEffect(id), nullptr) << id.slot;
  EXPECT_EQ(manager->FindEffect(again->GetId()), again);
}

TEST_F(ManagerTest, ShutDownDestroysEverythingWithoutTellingTheListener) {
  RecordingListener listener(manager);
  manager->SetListener(&listener);
  manager->CreateEffect("missing")->SetNetworkId(3);
  manager->CreateEffect("nothere");
  WriteEmitter("spark", EffectXml({"<birthrate value=\"1\"/>"}));
  manager->LoadParticleEffect("spark");
  manager->ReloadParticleEffect("spark");  // the replaced template goes at shut-down too
  manager->DestroyAll();
  EXPECT_TRUE(listener.released.empty());
  EXPECT_EQ(manager->GetLiveCount(), 0);
  EXPECT_EQ(manager->GetTemplateCount(), 0);
  EXPECT_EQ(manager->GetNetworkCount(), 0);
  manager->ClearListener();

  ParticleManager::Destroy();
  EXPECT_EQ(ParticleManager::Get(), nullptr);
  ParticleManager::Destroy();  // a second destruction does nothing
  manager = ParticleManager::Create();
  EXPECT_EQ(ParticleManager::Get(), manager);
  EXPECT_EQ(manager->GetFolder(), "base:Emitters/");
  EXPECT_EQ(manager->GetDetailLevel(), 1);
  EXPECT_FALSE(manager->IsGameMode());
  EXPECT_EQ(manager->GetTimeStep(), 0.0f);  // no host yet: headless
}

}  // namespace
