/*
 * Plays game sounds in a fixed table of slots and reaches them by handle through mHandles. A start
 * call takes a free slot, creates a sample from the manager, registers a handle and plays; a slot
 * counts as taken while its sample pointer is set. Later calls look the slot up by handle. Update
 * does the rest of a sound's life: it sets volumes, swaps in queued sounds and frees finished
 * slots. Init has to run before sounds are started, since without the table no slot is found. The
 * console variables push their changes into the registry's own copy of the category volumes.
 */
#include "audio/registry.h"

#include <cmath>
#include <new>

#include "audio/environment.h"
#include "audio/manager.h"
#include "baselib/console.h"
#include "baselib/cvar_range.h"

namespace {

// Change handler of a volume variable: hands the new value to the registry's setter.
template <void (ASoundRegistry::*Setter)(float, bool)>
bool OnVolumeChanged(BLCVar* var, int phase, const BLString& /*text*/) {
  // The setter gets false for writeVariable, because the variable already holds the new value.
  // Changes made before the registry exists are skipped here and picked up by its constructor.
  if (phase == kBLCVarChanged && ASoundRegistry::Get() != nullptr) {
    (ASoundRegistry::Get()->*Setter)(var->GetFloat(), false);
  }
  return true;
}

float Distance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

eng::Vec3 ListenerPosition() {
  const AEnvironment* environment = AEnvironment::Get();
  return environment != nullptr ? environment->GetPosition() : eng::Vec3{};
}

}  // namespace

BLCVar a_2dvolume("a_2dvolume", 0.5f, BLCVF_SAVE, OnVolumeChanged<&ASoundRegistry::SetCategoryVolume2D>);
BLCVar a_3dvolume("a_3dvolume", 1.0f, BLCVF_SAVE, OnVolumeChanged<&ASoundRegistry::SetCategoryVolume3D>);
BLCVar a_voicevolume("a_voicevolume", 1.0f, BLCVF_SAVE, OnVolumeChanged<&ASoundRegistry::SetCategoryVolumeVoice>);
BLCVar a_musicvolume("a_musicvolume", 0.3f, BLCVF_SAVE, OnVolumeChanged<&ASoundRegistry::SetMusicVolume>);
BLCVar a_videovolume("a_videovolume", 1.0f, BLCVF_SAVE, OnVolumeChanged<&ASoundRegistry::SetVideoVolume>);
// A volume is a factor from silent (0) to full (1).
const BLCVarRange kVolumeRanges[] = {{a_2dvolume, 0.0, 1.0},
                                     {a_3dvolume, 0.0, 1.0},
                                     {a_voicevolume, 0.0, 1.0},
                                     {a_musicvolume, 0.0, 1.0},
                                     {a_videovolume, 0.0, 1.0}};
BLCVar soundMaxDistance("soundMaxDistance", 3300.0f, BLCVF_SAVE);
BLCVar a_debug("a_debug", false, 0u);

int LinearToDSoundVolume(float volume) {
  // The negated test also sends NaN to silence, and it keeps zero and negative values away from
  // the logarithm.
  if (!(volume >= 0.00001f)) return -10000;
  if (volume >= 1.0f) return 0;
  // Halving the volume costs 600, that is 6 dB: 0.5 gives -600 and 0.25 gives -1200. The smallest
  // value that gets here, 0.00001, gives about -9965, so -10000 stays reserved for silence.
  return static_cast<int>(std::log(volume) / std::log(2.0f) * 600.0f);
}

int ALogCurveVolume(float x, double range) {
  // The constant is e - 1, so the logarithm runs from 0 at x = 0 to 1 at x = 1. With range 10000,
  // x = 0.5 gives 10000 * 0.62011 - 10000, which truncates to -3798.
  return static_cast<int>(range * std::log(1.0 + 1.7182819 * static_cast<double>(x)) - range);
}

float DSoundVolumeToLinear(int hundredthsDb) {
  if (hundredthsDb < -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return std::pow(2.0f, static_cast<float>(hundredthsDb) / 600.0f);
}

// ---------------------------------------------------------------------------------------------
// ASoundSlot

void ASoundSlot::Reset() {
  autoRelease = true;
  pending = false;
  hasQueue = false;
  for (BLWString& url : queue) url = u"";
  volume = 1.0f;
  category = kASoundCategory2D;
}

bool ASoundSlot::CreateSample(const char16_t* url, uint32_t flags) {
  // Releasing first means a slot holds at most one sample, and a failed creation leaves the
  // pointer null, which marks the slot as free.
  ReleaseSample();
  AManager* manager = AManager::Get();
  if (manager == nullptr) return false;
  sample = manager->CreateSample(url, flags);
  return sample != nullptr;
}

void ASoundSlot::ReleaseSample() {
  if (sample == nullptr) return;
  AManager* manager = AManager::Get();
  if (manager != nullptr) manager->ReleaseSample(sample);
  sample = nullptr;
}

void ASoundSlot::SetLinearVolume(float linear) {
  if (sample != nullptr) sample->SetVolume(LinearToDSoundVolume(linear));
}

// ---------------------------------------------------------------------------------------------
// ASoundRegistry

ASoundRegistry::ASoundRegistry() {
  mVolumes[kASoundCategory2D] = a_2dvolume.GetFloat();
  mVolumes[kASoundCategory3D] = a_3dvolume.GetFloat();
  mVolumes[kASoundCategoryVoice] = a_voicevolume.GetFloat();
  mVolumes[kASoundCategoryMusic] = a_musicvolume.GetFloat();
  mVolumes[kASoundCategoryVideo] = a_videovolume.GetFloat();
}

ASoundRegistry::~ASoundRegistry() {
  if (mSlots != nullptr) ReleaseAll();
  delete[] mSlots;
}

bool ASoundRegistry::Init() {
  if (mSlots == nullptr) mSlots = new (std::nothrow) ASoundSlot[kSlotCount];
  if (mSlots == nullptr) return false;
  for (int i = 0; i < kSlotCount; ++i) mSlots[i].Reset();
  mCounter = 0;
  mNegativeHandles = false;
  mHandles.Clear();
  return true;
}

int ASoundRegistry::FindSlot(int handle) const {
  const int* slot = mHandles.FindValue(handle);
  return slot != nullptr ? *slot : -1;
}

ASample* ASoundRegistry::GetSample(int handle) const {
  const int slot = FindSlot(handle);
  return slot >= 0 ? mSlots[slot].sample : nullptr;
}

int ASoundRegistry::FirstFreeSlot() const {
  if (mSlots == nullptr) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    if (mSlots[i].sample == nullptr) return i;
  }
  return -1;
}

int ASoundRegistry::NextHandle() {
  // The counter advances past refused candidates too, so the next search goes on from there. After
  // ResetHandleCounter it stands at -1000 and the first handle is -999; once it has reached -1,
  // the step to 0 turns into -999 again.
  for (int tries = 0; tries < kHandleSearch; ++tries) {
    int next = mCounter + 1;
    // The registry's own handles stay negative once the front end hands out positive ones.
    if (mNegativeHandles && next >= 0) next = -999;
    mCounter = next;
    if (next != 0 && !IsRegistered(next)) return next;
  }
  return 0;
}

int ASoundRegistry::RegisterHandle(int handle, int slot) {
  // A result of 0 means NextHandle found none, and the caller has to free the slot itself. A
  // positive handle that is already registered keeps its old slot, which is why the start methods
  // test for that beforehand.
  if (handle <= 0) handle = NextHandle();
  if (handle != 0 && !IsRegistered(handle)) mHandles.Insert(handle, slot);
  return handle;
}

void ASoundRegistry::ResetHandleCounter() {
  mCounter = -1000;
  mNegativeHandles = true;
}

void ASoundRegistry::FreeSlot(int slot) {
  mHandles.SetIterating(true);
  for (auto* node = mHandles.First(); node != nullptr; node = mHandles.Next(node)) {
    // Several handles may map to one slot, so the walk goes on after a match. A handle left behind
    // would reach whatever sound takes the slot next.
    if (node->mValue == slot) mHandles.RemoveNode(node);
  }
  mHandles.SetIterating(false);
  mSlots[slot].ReleaseSample();
  mSlots[slot].Reset();
}

float ASoundRegistry::GetCategoryVolume(int category) const {
  // SetSampleCategory stores whatever number it is given, and this test keeps such a category from
  // indexing outside the five volumes.
  return HasCategoryVolume(category) ? mVolumes[category] : 1.0f;
}

int ASoundRegistry::EffectiveVolume(int slot, const eng::Vec3& listener) const {
  const ASoundSlot& s = mSlots[slot];
  if (s.sample != nullptr && s.sample->Is3D()) {
    eng::Vec3 position;
    s.sample->GetPosition(position);
    // A 3D sound out of range is muted here, not stopped, so a later call can raise it again once
    // the distance has shrunk.
    if (Distance(position, listener) > soundMaxDistance.GetFloat()) return -10000;
  }
  return LinearToDSoundVolume(s.volume * GetCategoryVolume(s.category));
}

int ASoundRegistry::PlaySample2D(const char16_t* url, bool loop, int handle) {
  if (mVolumes[kASoundCategory2D] <= 0.0f || handle == 0) return 0;
  const int slot = FirstFreeSlot();
  // The handle is tested before a sample is created, so a refused call leaves the slot as it was.
  // Negative handles pass, because RegisterHandle replaces them.
  if (slot < 0 || (handle > 0 && IsRegistered(handle))) return 0;
  ASoundSlot& s = mSlots[slot];
  if (!s.CreateSample(url, ASC_VOLUME)) return 0;
  s.category = kASoundCategory2D;
  s.sample->SetCategory(kASoundCategory2D);
  s.sample->SetVolume(LinearToDSoundVolume(mVolumes[kASoundCategory2D]));
  s.sample->SetLoop(loop);
  handle = RegisterHandle(handle, slot);
  if (handle == 0) {
    FreeSlot(slot);
    return 0;
  }
  return s.sample->Play(loop) ? handle : 0;
}

int ASoundRegistry::StartQueued(const char16_t* url, const char16_t* const* followUps, int count, int handle) {
  if (handle == 0) return 0;
  const int slot = FirstFreeSlot();
  if (slot < 0 || (handle > 0 && IsRegistered(handle))) return 0;
  ASoundSlot& s = mSlots[slot];
  if (!s.CreateSample(url, ASC_VOLUME)) return 0;
  s.category = kASoundCategory2D;
  s.sample->SetCategory(kASoundCategory2D);
  s.sample->SetVolume(LinearToDSoundVolume(mVolumes[kASoundCategory2D]));
  int stored = 0;
  // Null and empty urls are dropped and the rest moved up, so null, "b", "c" is stored as "b",
  // "c". ReplaceSample2D takes an empty first entry as the end of the chain, so a gap would cut it
  // short. count must not exceed kQueueSize.
  for (int i = 0; i < count; ++i) {
    if (followUps[i] != nullptr && followUps[i][0] != 0) s.queue[stored++] = followUps[i];
  }
  s.hasQueue = stored > 0;
  handle = RegisterHandle(handle, slot);
  if (handle == 0) {
    FreeSlot(slot);
    return 0;
  }
  return s.sample->Play(false) ? handle : 0;
}

int ASoundRegistry::PlaySample2DQueued(const char16_t* url, const char16_t* first, int handle) {
  const char16_t* followUps[] = {first};
  return StartQueued(url, followUps, 1, handle);
}

int ASoundRegistry::PlaySample2DQueued(const char16_t* url, const char16_t* first, const char16_t* second,
                                       int handle) {
  const char16_t* followUps[] = {first, second};
  return StartQueued(url, followUps, 2, handle);
}

int ASoundRegistry::PlaySample2DQueued(const char16_t* url, const char16_t* first, const char16_t* second,
                                       const char16_t* third, int handle) {
  const char16_t* followUps[] = {first, second, third};
  return StartQueued(url, followUps, 3, handle);
}

int ASoundRegistry::PlaySample3D(const char16_t* url, float x, float y, float z, bool loop, int handle) {
  // A muted 3D category starts nothing (the sample would refuse to play anyway).
  if (mVolumes[kASoundCategory3D] <= 0.0f || handle == 0) return 0;
  const int slot = FirstFreeSlot();
  if (slot < 0 || (handle > 0 && IsRegistered(handle))) return 0;
  ASoundSlot& s = mSlots[slot];
  if (!s.CreateSample(url, ASC_3D | ASC_VOLUME)) return 0;
  handle = RegisterHandle(handle, slot);
  if (handle == 0) {
    FreeSlot(slot);
    return 0;
  }
  s.category = kASoundCategory3D;
  s.sample->SetCategory(kASoundCategory3D);
  // Silent until the next update has measured the distance to the listener.
  s.sample->SetVolume(-10000);
  s.sample->SetLoop(loop);
  if (!s.sample->SetPosition(x, y, z, true) || !s.sample->Play(loop)) {
    BLConsolePrintf("?AManager::failed to execute PlaySample3D");
    return 0;
  }
  return handle;
}

int ASoundRegistry::PlaySample3DAtVector(const char16_t* url, const eng::Vec3& position, int handle) {
  return PlaySample3D(url, position.x, position.y, position.z, false, handle);
}

int ASoundRegistry::PlaySample3DAndReplace(const char16_t* url, const char16_t* followUp, float x, float y, float z,
                                           int handle) {
  // The first sound is started without looping because its end is what makes Update call
  // ReplaceSample3D. The returned handle replaces the argument, since the registry may have chosen
  // a new one.
  handle = PlaySample3D(url, x, y, z, false, handle);
  if (handle == 0) return 0;
  const int slot = FindSlot(handle);
  if (slot >= 0 && followUp != nullptr && followUp[0] != 0) {
    mSlots[slot].hasQueue = true;
    mSlots[slot].queue[0] = followUp;
  }
  return handle;
}

bool ASoundRegistry::ReplaySample3D(int handle, float x, float y, float z, bool loop) {
  // Takes just positive handles, that is those chosen by callers or by the registry before
  // ResetHandleCounter. The slot's own volume and queue are kept.
  if (handle <= 0) return false;
  const int slot = FindSlot(handle);
  if (slot < 0 || mSlots[slot].sample == nullptr) return false;
  ASoundSlot& s = mSlots[slot];
  s.category = kASoundCategory3D;
  s.sample->SetCategory(kASoundCategory3D);
  s.sample->SetVolume(-10000);
  s.sample->SetLoop(loop);
  if (!s.sample->SetPosition(x, y, z, true) || !s.sample->Play(loop)) {
    BLConsolePrintf("?AManager::failed to execute PlaySample3D");
    return false;
  }
  return true;
}

void ASoundRegistry::StopSample(int handle) {
  if (handle == 0) return;
  const int slot = FindSlot(handle);
  if (slot < 0 || mSlots[slot].sample == nullptr) return;
  ASoundSlot& s = mSlots[slot];
  s.sample->Stop();
  // The follow-ups are cleared, or Update would take the stop for a natural end and start them.
  // pending is cleared as well, since Update skips a pending slot and would not release it. The
  // handle stays registered until Update frees the slot.
  s.hasQueue = false;
  for (BLWString& url : s.queue) url = u"";
  s.pending = false;
}

bool ASoundRegistry::IsSampleAudible(int handle, float x, float y, float z) const {
  const ASample* sample = GetSample(handle);
  if (sample == nullptr) return false;
  // A point of exactly (0, 0, 0) counts as no point given, and the distance is then ignored.
  if (x == 0.0f && y == 0.0f && z == 0.0f) return sample->IsPlaying();
  eng::Vec3 position;
  sample->GetPosition(position);
  return sample->IsPlaying() && Distance(position, eng::Vec3{x, y, z}) < soundMaxDistance.GetFloat();
}

void ASoundRegistry::SetSamplePosition(int handle, const eng::Vec3& position, bool immediate) {
  ASample* sample = handle != 0 ? GetSample(handle) : nullptr;
  if (sample != nullptr) sample->SetPosition(position, immediate);
}

void ASoundRegistry::SetSampleVolume(int handle, float volume) {
  const int slot = handle != 0 ? FindSlot(handle) : -1;
  // Just stores the factor; it reaches the sample later, when Update, UpdateVolume or
  // ApplyCategory computes the volume.
  if (slot >= 0 && mSlots[slot].sample != nullptr) mSlots[slot].volume = volume;
}

void ASoundRegistry::SetSampleCategory(int handle, int category) {
  const int slot = handle != 0 ? FindSlot(handle) : -1;
  if (slot < 0) return;
  mSlots[slot].category = category;
  if (mSlots[slot].sample != nullptr) mSlots[slot].sample->SetCategory(category);
}

void ASoundRegistry::UpdateVolume(int handle) {
  const int slot = handle != 0 ? FindSlot(handle) : -1;
  if (slot < 0 || mSlots[slot].sample == nullptr || mSlots[slot].pending) return;
  mSlots[slot].sample->SetVolume(EffectiveVolume(slot, ListenerPosition()));
}

float ASoundRegistry::GetSampleDuration(int handle) const {
  const ASample* sample = handle != 0 ? GetSample(handle) : nullptr;
  return sample != nullptr ? sample->GetDuration() : 0.0f;
}

void ASoundRegistry::ApplyCategory(int category) {
  if (mSlots == nullptr) return;
  for (auto* node = mHandles.First(); node != nullptr; node = mHandles.Next(node)) {
    ASoundSlot& s = mSlots[node->mValue];
    // Distance plays no part here, so a far 3D sound gets its range test back with the next
    // Update.
    if (s.sample != nullptr && s.category == category) s.SetLinearVolume(mVolumes[category] * s.volume);
  }
}

void ASoundRegistry::SetCategoryVolume2D(float volume, bool writeVariable) {
  mVolumes[kASoundCategory2D] = volume;
  // If this write runs the variable's change handler, the handler calls back with writeVariable
  // false, so the nesting ends after one level.
  if (writeVariable) a_2dvolume.SetFloat(volume);
  ApplyCategory(kASoundCategory2D);
}

void ASoundRegistry::SetCategoryVolume3D(float volume, bool writeVariable) {
  mVolumes[kASoundCategory3D] = volume;
  if (writeVariable) a_3dvolume.SetFloat(volume);
  ApplyCategory(kASoundCategory3D);
}

void ASoundRegistry::SetCategoryVolumeVoice(float volume, bool writeVariable) {
  mVolumes[kASoundCategoryVoice] = volume;
  if (writeVariable) a_voicevolume.SetFloat(volume);
  ApplyCategory(kASoundCategoryVoice);
}

void ASoundRegistry::SetMusicVolume(float volume, bool writeVariable) {
  // No sample is touched here: slots in this category pick the value up in Update, and other code
  // can read it through GetCategoryVolume.
  mVolumes[kASoundCategoryMusic] = volume;
  if (writeVariable) a_musicvolume.SetFloat(volume);
}

void ASoundRegistry::SetVideoVolume(float volume, bool writeVariable) {
  mVolumes[kASoundCategoryVideo] = volume;
  if (writeVariable) a_videovolume.SetFloat(volume);
}

void ASoundRegistry::PauseAll(bool pause) {
  mPaused = pause;
  if (mSlots == nullptr) return;
  for (auto* node = mHandles.First(); node != nullptr; node = mHandles.Next(node)) {
    ASoundSlot& s = mSlots[node->mValue];
    if (s.sample == nullptr) continue;
    // pending marks just the sounds paused here, so a resume does not start one that had already
    // ended. A second pause call leaves marked slots alone, and so keeps the mark for the resume.
    if (pause && !s.pending && s.sample->IsPlaying()) {
      s.sample->Pause();
      s.pending = true;
    } else if (!pause && s.pending) {
      s.sample->Resume();
      s.pending = false;
    }
  }
}

void ASoundRegistry::ReleaseAll() {
  if (mSlots != nullptr) {
    for (int i = 0; i < kSlotCount; ++i) {
      if (mSlots[i].sample == nullptr) continue;
      mSlots[i].ReleaseSample();
      mSlots[i].Reset();
    }
  }
  mHandles.Clear();
}

void ASoundRegistry::SetListener(const eng::Vec3& position, const eng::Vec3& front, const eng::Vec3& top,
                                 bool immediate) {
  AEnvironment* environment = AEnvironment::Get();
  if (environment == nullptr) return;
  environment->SetPosition(position, immediate);
  environment->SetOrientation(front, top, immediate);
}

bool ASoundRegistry::ReplaceSample2D(int slot) {
  ASoundSlot& s = mSlots[slot];
  // The url is copied before the queue moves up over it. A queue of "b", "c" plays b and keeps "c"
  // with hasQueue true; the next end plays c and clears hasQueue, and the end after that frees the
  // slot. mHandles is not touched, so the handle carries on.
  const BLWString url = s.queue[0];
  s.ReleaseSample();
  s.queue[0] = s.queue[1];
  s.queue[1] = s.queue[2];
  s.queue[2] = u"";
  s.hasQueue = !s.queue[0].IsEmpty();
  if (!s.CreateSample(url, ASC_VOLUME)) {
    // Nothing plays in the slot any more: its handle goes too.
    FreeSlot(slot);
    return false;
  }
  s.category = kASoundCategory2D;
  s.sample->SetCategory(kASoundCategory2D);
  s.sample->SetVolume(LinearToDSoundVolume(mVolumes[kASoundCategory2D]));
  if (!s.sample->Play(false)) {
    BLConsolePrintf("?AManager::failed to replace sample");
    return false;
  }
  return true;
}

bool ASoundRegistry::ReplaceSample3D(int slot) {
  ASoundSlot& s = mSlots[slot];
  eng::Vec3 position;
  // Position and url are read first, because ReleaseSample drops the sample and Reset empties the
  // queue. Reset also returns the slot volume to 1 and clears hasQueue, so the looping sound has
  // no successor.
  s.sample->GetPosition(position);
  const BLWString url = s.queue[0];
  s.ReleaseSample();
  s.Reset();
  if (!s.CreateSample(url, ASC_3D | ASC_VOLUME)) {
    BLConsolePrintf("?AManager::failed to replace sample");
    FreeSlot(slot);
    return false;
  }
  s.category = kASoundCategory3D;
  s.sample->SetCategory(kASoundCategory3D);
  s.sample->SetVolume(-10000);
  s.sample->SetLoop(true);
  if (!s.sample->SetPosition(position, true) || !s.sample->Play(true)) {
    BLConsolePrintf("?AManager::failed to replace sample");
    return false;
  }
  return true;
}

void ASoundRegistry::Update() {
  if (mSlots == nullptr) return;
  const eng::Vec3 listener = ListenerPosition();
  const bool debug = a_debug.GetBool() && sScreenText != nullptr;
  if (debug) {
    const BLString line =
        BLString::FromFormat("Audio Debug:  listener pos = (%.2f, %.2f, %.2f)", listener.x, listener.y, listener.z);
    sScreenText(40, 12, line.GetText());
  }
  int lines = 0;
  for (int i = 0; i < kSlotCount; ++i) {
    ASoundSlot& s = mSlots[i];
    if (s.sample == nullptr) continue;
    if (debug) {
      const BLString line = BLString::FromFormat(
          "%d:  %s cat=%d vol=%.2f realvol=%.2f url=%s", i, s.pending ? "<paused>" : "", s.category,
          static_cast<double>(s.volume), static_cast<double>(DSoundVolumeToLinear(s.sample->GetVolume())),
          s.sample->GetUrl().ToNarrow().GetText());
      sScreenText(50, 32 + 16 * lines++, line.GetText());
    }
    // A paused sample is not playing, so without this test it would be released as finished.
    if (s.pending) continue;
    // Set on each pass, because the listener, the sample or a volume may have changed; this also
    // lifts the -10000 that 3D sounds start with.
    s.sample->SetVolume(EffectiveVolume(i, listener));
    if (s.sample->IsPlaying() || !s.autoRelease) continue;
    int handle = 0;
    for (auto* node = mHandles.First(); node != nullptr; node = mHandles.Next(node)) {
      if (node->mValue == i) {
        handle = node->mKey;
        break;
      }
    }
    if (handle != 0 && s.hasQueue) {
      if (s.sample->Is3D()) {
        ReplaceSample3D(i);
      } else {
        ReplaceSample2D(i);
      }
    } else {
      // Finished: the slot and every handle on it become free. (A slot no handle maps to would
      // otherwise never be released.)
      FreeSlot(i);
    }
  }
}
