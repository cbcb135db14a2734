// The saved state of an effect: the byte image's size and layout, the round trip through the
// image and through an archive block, the live particles drawn again after a load, and the
// refusal of cut, padded and damaged images.
#include <cstring>
#include <vector>

#include "baselib/archive.h"
#include "particles/particle_snapshot.h"
#include "particles_test_support.h"

using namespace ptest;

namespace {

// Counts what a layer hands to its renderer.
class CountingRenderObject : public ParticleRenderObject {
 public:
  void Build(const ParticleLayer&) override {}
  void ApplyParameters(const ParticleLayer&) override {}
  void SetRenderState(uint32_t, int, const eng::BoundingBox*) override {}
  void Fill(const ParticleLayer&, Particle* const*, int count) override { lastFill = count; }
  int lastFill = -1;
};

class DrawingHost : public TestHost {
 public:
  ParticleRenderObject* CreateRenderObject(ParticleLayer&) override {
    auto* object = new CountingRenderObject();
    objects.push_back(object);
    return object;
  }
  std::vector<CountingRenderObject*> objects;  // owned by their layers
};

std::vector<uint8_t> Image(const ParticleEffect& effect) {
  std::vector<uint8_t> bytes(BLArchive::kScratchSize);
  const int size = effect.WriteState(bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(size < 0 ? 0 : static_cast<size_t>(size));
  return bytes;
}

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

class SnapshotTest : public ParticleFixture {
 protected:
  ParticleEffect* Create(const ParticleEffectDesc& desc) { return manager->CreateEffectFromTemplate(MakeTemplate(desc)); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) manager->Update();
  }
  static ParticleEffectDesc Continuous(int slots) {
    ParticleEffectDesc d = PlainDesc();
    d.mType = kParticleContinuous;
    d.mBirthRate = 40.0f;
    d.mMaxParticles = slots;
    d.mLifetime = 1.0f;
    d.mTexture = "base:/textures/particles/smoke.dds";
    return d;
  }
  // Bytes of the descriptor block, counted field by field from the layout.
  static int DescriptorBytes(const ParticleEffectDesc& d) {
    const int keys = d.mRedCurve.mCount + d.mGreenCurve.mCount + d.mBlueCurve.mCount + d.mAlphaCurve.mCount +
                     d.mSizeCurve.mCount + d.mSpeedCurve.mCount;
    return 330 + d.mTexture.GetLength() + d.mShader.GetLength() + d.mChildEmitter.GetLength() + 4 * keys;
  }
};

TEST_F(SnapshotTest, ImageSizeFollowsTheLayout) {
  ParticleEffectDesc d = Continuous(50);
  d.mShader = "fancy";
  d.mRedCurve.Set(255.0f, {1.0f, 0.5f, 0.0f});
  ParticleEffect* effect = Create(d);
  Run(5);
  const int descBytes = ParticleDescriptorBlockSize(effect->GetLayer(0)->GetDescriptor());
  EXPECT_EQ(descBytes, DescriptorBytes(effect->GetLayer(0)->GetDescriptor()));

  const std::vector<uint8_t> image = Image(*effect);
  EXPECT_EQ(static_cast<int>(image.size()), 4 + (24 + descBytes + 8 + 50 * 144 + 4 + 80) + 163);
  EXPECT_EQ(Int32At(image, 0), 1);                               // layer count
  EXPECT_EQ(Int32At(image, 4 + 24 + descBytes + 4), 50);         // particle slots
  EXPECT_EQ(Int32At(image, 4 + 24 + descBytes + 8 + 50 * 144), 0);  // no child slots
  // The slots are stored as they are held.
  EXPECT_EQ(std::memcmp(image.data() + 4 + 24 + descBytes + 8, &effect->GetLayer(0)->GetParticle(0), 50 * 144), 0);
}

TEST_F(SnapshotTest, ChildEmitterLayerStoresOnePresenceBytePerSlot) {
  WriteEmitter("spark", EffectXml({"<birthrate value=\"5\"/><maxparticles count=\"3\"/>"}));
  ParticleEffectDesc d = PlainDesc();
  d.mType = kParticleContinuous;
  d.mHasChildEmitter = true;
  d.mChildEmitter = "spark";
  d.mMaxParticles = 10;
  d.mBirthRate = 30.0f;
  d.mLifetime = 5.0f;
  ParticleEffect* effect = Create(d);
  Run(1);
  const ParticleLayer& layer = *effect->GetLayer(0);
  ASSERT_EQ(layer.GetChildSlotCount(), 10);
  int used = 0;
  int childBytes = 0;
  std::vector<uint8_t> scratch(1 << 20);
  for (int i = 0; i < 10; ++i) {
    if (layer.GetChild(i) == nullptr) continue;
    ++used;
    childBytes += layer.GetChild(i)->WriteState(scratch.data(), static_cast<int>(scratch.size()));
  }
  const int descBytes = ParticleDescriptorBlockSize(layer.GetDescriptor());
  const std::vector<uint8_t> image = Image(*effect);
  EXPECT_EQ(static_cast<int>(image.size()), 4 + 24 + descBytes + 8 + 4 + 10 + childBytes + 80 + 163) << used;
  EXPECT_EQ(Int32At(image, 4 + 24 + descBytes + 4), 0);   // no particle slots
  EXPECT_EQ(Int32At(image, 4 + 24 + descBytes + 8), 10);  // child slots

  // Read back: the same children in the same slots, nested one level.
  ParticleEffect restored;
  ASSERT_EQ(restored.ReadState(image.data(), static_cast<int>(image.size())), static_cast<int>(image.size()));
  const ParticleLayer& back = *restored.GetLayer(0);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(back.GetChild(i) != nullptr, layer.GetChild(i) != nullptr) << i;
    if (back.GetChild(i) != nullptr) {
      EXPECT_EQ(back.GetChild(i)->GetDepth(), 1);
    }
  }
  EXPECT_EQ(Image(restored), image);
}

TEST_F(SnapshotTest, RoundTripRestoresEverythingButNameIdentifierAndSoftness) {
  ParticleEffectDesc a = Continuous(30);
  ParticleEffectDesc b = Continuous(20);
  b.mPriority = -1;
  b.mBlending = 1;
  b.mAlignment = 2;
  b.mDetail = 3;  // above the effect's level
  b.mSizeCurve.Set(4.0f, {1.0f, 2.0f, 3.0f, 4.0f});
  ParticleEffectTemplate* t = MakeTemplate(a, "two");
  *t->AddLayer() = b;
  t->SetSoft(true);
  ParticleEffect* effect = manager->CreateEffectFromTemplate(t);
  effect->SetNetworkId(manager->NextNetworkId());
  effect->SetPosition({100.0f, 200.0f, 30.0f});
  effect->SetOrientation({45.0f, 10.0f, 0.0f});
  effect->SetAutoRelease(true);
  Run(7);
  effect->GetLayer(0)->Freeze();

  const std::vector<uint8_t> image = Image(*effect);
  ParticleEffect restored;
  ASSERT_EQ(restored.ReadState(image.data(), static_cast<int>(image.size())), static_cast<int>(image.size()));

  // Writing the restored effect gives the very same bytes.
  EXPECT_EQ(Image(restored), image);
  ASSERT_EQ(restored.GetLayerCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const ParticleLayer& x = *effect->GetLayer(i);
    const ParticleLayer& y = *restored.GetLayer(i);
    EXPECT_TRUE(x.GetDescriptor() == y.GetDescriptor()) << i;
    EXPECT_EQ(x.IsFrozen(), y.IsFrozen());
    EXPECT_EQ(x.IsStopped(), y.IsStopped());
    EXPECT_EQ(x.IsStarted(), y.IsStarted());
    EXPECT_EQ(x.GetCredit(), y.GetCredit());
    EXPECT_EQ(x.GetAge(), y.GetAge());
    EXPECT_EQ(x.GetRestartCountdown(), y.GetRestartCountdown());
    EXPECT_EQ(x.GetRenderedCount(), y.GetRenderedCount());
    EXPECT_EQ(x.GetPosition(), y.GetPosition());
    EXPECT_EQ(x.GetOwner(), effect);
    EXPECT_EQ(y.GetOwner(), &restored);
    ASSERT_EQ(x.GetSlotCount(), y.GetSlotCount());
    EXPECT_EQ(std::memcmp(&x.GetParticle(0), &y.GetParticle(0), sizeof(Particle) * static_cast<size_t>(x.GetSlotCount())), 0);
  }
  EXPECT_EQ(restored.GetPosition(), effect->GetPosition());
  EXPECT_EQ(restored.GetOrientation(), effect->GetOrientation());
  EXPECT_EQ(restored.GetDetailLevel(), effect->GetDetailLevel());
  EXPECT_TRUE(restored.GetAutoRelease());
  EXPECT_TRUE(restored.GetName().IsEmpty());
  EXPECT_FALSE(restored.HasNetworkId());
  EXPECT_FALSE(restored.IsSoft());
  // Only the layer within the detail level is shown.
  EXPECT_NE(restored.GetLayer(0)->GetRenderMask(), 0u);
}

TEST_F(SnapshotTest, RestoredParticlesInFlightAreDrawnAgain) {
  DrawingHost drawing;
  manager->SetHost(&drawing);
  ParticleEffect* effect = Create(Continuous(40));
  Run(10);
  const ParticleLayer& layer = *effect->GetLayer(0);
  int inFlight = 0;
  for (int i = 0; i < layer.GetSlotCount(); ++i)
    if (layer.GetParticle(i).mAlive && !layer.GetParticle(i).mExpired) ++inFlight;
  ASSERT_GT(inFlight, 10);
  const std::vector<uint8_t> image = Image(*effect);

  ParticleEffect restored;
  ASSERT_GT(restored.ReadState(image.data(), static_cast<int>(image.size())), 0);
  ParticleLayer& back = *restored.GetLayer(0);
  EXPECT_EQ(back.GetLiveCount(), inFlight);
  back.FillVertices();
  ASSERT_FALSE(drawing.objects.empty());
  EXPECT_EQ(drawing.objects.back()->lastFill, inFlight);
  // The stored bytes did not change for it.
  EXPECT_EQ(Image(restored), image);
  manager->SetHost(&host);
}

// The words of an effect's own random numbers.
std::vector<uint32_t> RandomState(const ParticleEffect& effect) {
  std::vector<uint32_t> state(4);
  effect.GetRandom().GetState(state.data());
  return state;
}

// The block holds the image and then the effect's own random numbers, which the restored effect
// draws on from: its next frame is the saved effect's next frame.
TEST_F(SnapshotTest, ArchiveCarriesTheImageAndTheEffectsRandomNumbersAsOneBlock) {
  ParticleEffect* effect = Create(Continuous(25));
  Run(4);
  const std::vector<uint8_t> image = Image(*effect);
  const std::string path = (root_ / "effect.sav").string();
  const int block = static_cast<int>(image.size()) + kParticleRandomStateSize;
  {
    BLArchive a;
    ASSERT_TRUE(a.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    ParticleEffectState state(*effect);
    EXPECT_EQ(a.WriteParticleEffect(state), 4 + block);
    EXPECT_TRUE(a.Close());
  }
  const std::string file = ReadBytes(path);
  ASSERT_GE(file.size(), static_cast<size_t>(block));
  EXPECT_EQ(std::memcmp(file.data() + file.size() - block, image.data(), image.size()), 0);

  BLArchive a;
  ASSERT_TRUE(a.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
  ParticleEffect* restored = Create(Continuous(25));
  ParticleEffectState state(*restored);
  EXPECT_EQ(a.ReadParticleEffect(state), 4 + block);
  EXPECT_FALSE(a.HasFailed());
  EXPECT_EQ(Image(*restored), image);
  EXPECT_EQ(RandomState(*restored), RandomState(*effect));
  // Both go on alike, whatever the shared numbers are meanwhile.
  effect->Update();
  ParticleSeedRandom(4711);
  restored->Update();
  EXPECT_EQ(Image(*restored), Image(*effect));
}

// An older block ends with the image: it loads, and the effect keeps the numbers it has.
TEST_F(SnapshotTest, ABlockWithoutTheRandomNumbersLoadsAndKeepsTheEffectsOwn) {
  ParticleEffect* effect = Create(Continuous(12));
  Run(2);
  const std::vector<uint8_t> image = Image(*effect);
  ParticleEffect* target = Create(Continuous(12));
  const std::vector<uint32_t> own = RandomState(*target);
  ParticleEffectState state(*target);
  EXPECT_TRUE(state.LoadState(image.data(), static_cast<int>(image.size())));
  EXPECT_EQ(Image(*target), image);
  EXPECT_EQ(RandomState(*target), own);
}

TEST_F(SnapshotTest, WritingIntoTooSmallABufferFailsWithoutOverrun) {
  ParticleEffect* effect = Create(Continuous(20));
  Run(3);
  const std::vector<uint8_t> image = Image(*effect);
  for (size_t capacity : {size_t{0}, size_t{3}, image.size() / 2, image.size() - 163, image.size() - 1}) {
    // Exactly `capacity` bytes, so the sanitizer sees any write past them.
    std::vector<uint8_t> small(capacity + 1, 0xAB);
    EXPECT_EQ(effect->WriteState(small.data(), static_cast<int>(capacity)), -1) << capacity;
    EXPECT_EQ(small[capacity], 0xAB) << capacity;
  }
  std::vector<uint8_t> exact(image.size());
  EXPECT_EQ(effect->WriteState(exact.data(), static_cast<int>(exact.size())), static_cast<int>(image.size()));

  // The archive reports a state that does not fit its scratch buffer.
  ParticleEffectDesc huge = Continuous(kParticleMaxSlots);
  ParticleEffectTemplate* t = MakeTemplate(huge, "huge");
  *t->AddLayer() = huge;
  ParticleEffect* big = manager->CreateEffectFromTemplate(t);
  BLArchive a;
  ASSERT_TRUE(a.OpenWrite((root_ / "big.sav").c_str(), nullptr, 0, BLFM_WRITE));
  ParticleEffectState state(*big);
  EXPECT_EQ(a.WriteParticleEffect(state), 0);
  EXPECT_TRUE(a.HasFailed());
}

TEST_F(SnapshotTest, CutOrPaddedImagesAreRefusedAndLeaveTheEffectAlone) {
  ParticleEffect* effect = Create(Continuous(10));
  Run(3);
  const std::vector<uint8_t> image = Image(*effect);
  ParticleEffect* target = Create(Continuous(7));
  const std::vector<uint8_t> before = Image(*target);

  for (size_t cut = 0; cut < image.size(); cut += (cut < 400 ? 1 : 97)) {
    EXPECT_EQ(target->ReadState(image.data(), static_cast<int>(cut)), -1) << cut;
  }
  EXPECT_EQ(Image(*target), before);
  EXPECT_GT(console.Count("?ParticleEffect::ReadState"), 0);

  // One byte too many: the image itself reads, the block is refused.
  std::vector<uint8_t> padded = image;
  padded.push_back(0);
  ParticleEffectState state(*target);
  EXPECT_FALSE(state.LoadState(padded.data(), static_cast<int>(padded.size())));
  EXPECT_TRUE(state.LoadState(image.data(), static_cast<int>(image.size())));
}

TEST_F(SnapshotTest, DamagedCountsAreRefused) {
  WriteEmitter("spark", EffectXml({"<birthrate value=\"5\"/><maxparticles count=\"3\"/>"}));
  ParticleEffect* effect = Create(Continuous(10));
  Run(2);
  const std::vector<uint8_t> image = Image(*effect);
  const ParticleEffectDesc& desc = effect->GetLayer(0)->GetDescriptor();
  const int descBytes = ParticleDescriptorBlockSize(desc);
  const size_t slotsAt = 4 + 24 + static_cast<size_t>(descBytes) + 4;
  const size_t textAt = 4 + 24 + 168 + 8;  // the texture's length
  const size_t redCurveAt = 4 + 24 + 282 - 5 - 9 - 33 - 3 + static_cast<size_t>(desc.mTexture.GetLength());

  struct Damage {
    const char* what;
    size_t offset;
    int32_t value;
  };
  const Damage cases[] = {
      {"negative layer count", 0, -1},
      {"huge layer count", 0, 0x7FFFFFFF},
      {"two layers in an image of one", 0, 2},
      {"slot count beyond the image", slotsAt, 1000000},
      {"slot count other than the descriptor's", slotsAt, 9},
      {"negative slot count", slotsAt, -5},
      {"text longer than the image", textAt, 0x7FFFFFF0},
      {"negative text length", textAt, -1},
      {"curve of eleven keys", redCurveAt, 11},
      {"curve of no keys", redCurveAt, 0},
  };
  for (const Damage& c : cases) {
    std::vector<uint8_t> bad = image;
    std::memcpy(bad.data() + c.offset, &c.value, 4);
    ParticleEffect target;
    EXPECT_EQ(target.ReadState(bad.data(), static_cast<int>(bad.size())), -1) << c.what;
    EXPECT_EQ(target.GetLayerCount(), 0) << c.what;
  }
  // The red curve's count sits where the table says: the undamaged image reads.
  int32_t redCount = 0;
  std::memcpy(&redCount, image.data() + redCurveAt, 4);
  EXPECT_EQ(redCount, desc.mRedCurve.mCount);

  // A child effect inside a child effect is never made, so an image holding one is refused.
  ParticleEffectDesc outer = PlainDesc();
  outer.mHasChildEmitter = true;
  outer.mChildEmitter = "spark";
  outer.mMaxParticles = 1;
  ParticleEffect* parent = Create(outer);
  parent->GetLayer(0)->ResetParticles();
  ASSERT_NE(parent->GetLayer(0)->GetChild(0), nullptr);
  // Build the image of a child whose layer claims a child of its own: take the parent's image
  // (a layer with one present child) and nest it in place of that child.
  const std::vector<uint8_t> parentImage = Image(*parent);
  ParticleEffect nestedHolder;
  ASSERT_GT(nestedHolder.ReadState(parentImage.data(), static_cast<int>(parentImage.size())), 0);
  std::vector<uint8_t> nested(parentImage.begin(), parentImage.end());
  const size_t presentAt = 4 + 24 + static_cast<size_t>(ParticleDescriptorBlockSize(parent->GetLayer(0)->GetDescriptor())) + 8 + 4;
  ASSERT_EQ(nested[presentAt], 1);
  std::vector<uint8_t> deep(nested.begin(), nested.begin() + static_cast<std::ptrdiff_t>(presentAt) + 1);
  deep.insert(deep.end(), parentImage.begin(), parentImage.end());  // the child is a child-emitter effect
  const std::vector<uint8_t> childImage = Image(*parent->GetLayer(0)->GetChild(0));
  deep.insert(deep.end(), nested.begin() + static_cast<std::ptrdiff_t>(presentAt + 1 + childImage.size()), nested.end());
  ParticleEffect target;
  EXPECT_EQ(target.ReadState(deep.data(), static_cast<int>(deep.size())), -1);
}

}  // namespace
