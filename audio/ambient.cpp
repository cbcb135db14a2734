/*
 * Turns the cell counts reported by the installed view into the volumes of looping samples. Names,
 * factors and sample slots share one index, which is also the sound's bit in its mask; Clear
 * empties the names and factors but leaves the samples loaded. Update starts, stops and sets the
 * volume of the samples from the counts, and does nothing while the instance or the sound registry
 * is paused. Write and Read carry the factors by name, so Read has to come after the AddSound
 * calls for the loaded map.
 */
#include "audio/ambient.h"

#include <algorithm>
#include <cmath>

#include "audio/manager.h"
#include "baselib/archive.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/system.h"

BLCVar zq_ambientsound("zq_ambientsound", true, BLCVF_SAVE);

namespace {

// Until the scene installs its view: nothing visible, no game, the base library's running flag.
class DefaultAmbientView final : public EAmbientSceneView {
 public:
  void CountVisibleAmbience(int* counts, int& visible, int& burning) const override {
    std::fill(counts, counts + EAmbientSounds::kMaxSounds, 0);
    visible = 0;
    burning = 0;
  }
  bool IsBeforeFirstTick() const override { return false; }
  bool IsShuttingDown() const override { return !BLSystem::IsRunning(); }
};

DefaultAmbientView gDefaultView;
EAmbientSceneView* gView = nullptr;

// Ambient and fire samples always loop.
void StartLooping(ASample& sample) {
  // Update calls this on every frame, so Play is issued only when the sample is not already
  // running.
  if (!sample.IsPlaying()) sample.Play(true);
}

void StopIfPlaying(ASample& sample) {
  if (sample.IsPlaying()) sample.Stop();
}

bool CmdPauseAmbient(const BLString& /*args*/) {
  if (EAmbientSounds* sounds = EAmbientSounds::GetSceneInstance()) sounds->Pause();
  return true;
}

bool CmdResumeAmbient(const BLString& /*args*/) {
  if (EAmbientSounds* sounds = EAmbientSounds::GetSceneInstance()) sounds->Resume();
  return true;
}

bool CmdPauseSounds(const BLString& /*args*/) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->PauseAll(true);
  return true;
}

bool CmdResumeSounds(const BLString& /*args*/) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->PauseAll(false);
  return true;
}

BLConsoleCommand gPauseAmbientCommand("zq_pauseambient", &CmdPauseAmbient);
BLConsoleCommand gResumeAmbientCommand("zq_resumeambient", &CmdResumeAmbient);
BLConsoleCommand gPauseSoundsCommand("zq_pausesounds", &CmdPauseSounds);
BLConsoleCommand gResumeSoundsCommand("zq_resumesounds", &CmdResumeSounds);

}  // namespace

// Keeps only the pointer, so the view must stay alive until another one or null is set.
void EAmbientSounds::SetView(EAmbientSceneView* view) { gView = view; }

EAmbientSceneView& EAmbientSounds::View() { return gView != nullptr ? *gView : gDefaultView; }

// With x = 0.3 the curve gives about −2921 and a cap of −700 has no effect; at x = 1 the curve
// reaches 0 and the cap takes over.
int EAmbientSounds::CoverageVolume(float x, int cap) { return std::min(ALogCurveVolume(x, 5000.0), cap); }

bool EAmbientSounds::Initialize() {
  LoadFireLoops();
  mPaused = false;
  return true;
}

void EAmbientSounds::LoadFireLoops() {
  for (int i = 0; i < kFireLoops; ++i) {
    // The names run from fire01 to fire03, so index 2, which Update picks for the strongest fire,
    // is fire03.
    const BLWString url = BLWString::FromFormat(u"mod:/Audio/Ambient/fire0%i.wav", i + 1);
    if (!mFire[i].CreateSample(url.GetText(), ASC_VOLUME)) BLConsolePrintf("Couldnt reference sound %s", url.ToNarrow().GetText());
  }
}

int EAmbientSounds::AddSound(const BLWString& name) {
  if (GetSoundCount() >= kMaxSounds) return -1;
  const int index = GetSoundCount();
  // Name and factor are added before anything can fail, so a sound whose sample cannot be made
  // still uses up its index and is still stored by Write. The third sound gets index 2 and mask 4.
  mNames.push_back(name);
  mFactors.push_back(1.0f);
  // The name comes from the map: it must stay inside the ambient folder.
  if (!BLPathStaysInDevice(name.GetText())) return -1;
  const BLWString url = BLWString::FromFormat(u"mod:/Audio/Ambient/%s", name.GetText());
  if (!mSlots[index].CreateSample(url.GetText(), ASC_VOLUME)) return -1;
  return 1 << index;
}

bool EAmbientSounds::FindSound(const BLWString& name, int& mask) const {
  for (int i = 0; i < GetSoundCount(); ++i) {
    if (mNames[static_cast<size_t>(i)] == name) {
      mask = 1 << i;
      return true;
    }
  }
  return false;
}

void EAmbientSounds::SetVolume(const BLWString& name, float factor) {
  // There is no early exit, because nothing stops a name from being added twice; each copy takes
  // the factor, while FindSound reports only the first.
  for (size_t i = 0; i < mNames.size(); ++i)
    if (mNames[i] == name) mFactors[i] = factor;
}

// Walks the whole slot arrays, not just the first GetSoundCount() entries, so samples still loaded
// after Clear are reached too.
void EAmbientSounds::ForEachSample(void (*action)(ASample&)) {
  for (ASoundSlot& slot : mSlots)
    if (slot.sample != nullptr) action(*slot.sample);
  for (ASoundSlot& slot : mFire)
    if (slot.sample != nullptr) action(*slot.sample);
}

void EAmbientSounds::StopAll() {
  ForEachSample(&StopIfPlaying);
  // A stop also ends a pause, so a later Update may start sounds again.
  mPaused = false;
}

void EAmbientSounds::Pause() {
  ForEachSample([](ASample& sample) {
    if (sample.IsPlaying()) sample.Pause();
  });
  mPaused = true;
}

void EAmbientSounds::Resume() {
  for (ASoundSlot& slot : mSlots) {
    if (slot.sample == nullptr) continue;
    // Starts from silence, because the volume set before the pause may no longer fit what the
    // camera shows; Update sets the current one.
    slot.sample->SetVolume(-10000);
    slot.sample->Resume();
  }
  for (ASoundSlot& slot : mFire)
    if (slot.sample != nullptr) slot.sample->Resume();
  // Must be cleared before the call to Update, which returns at once while it is set.
  mPaused = false;
  Update();
}

void EAmbientSounds::Clear() {
  StopAll();
  mNames.clear();
  mFactors.clear();
}

void EAmbientSounds::ReleaseSamples() {
  for (ASoundSlot& slot : mSlots) slot.ReleaseSample();
  for (ASoundSlot& slot : mFire) slot.ReleaseSample();
}

void EAmbientSounds::Destroy() {
  StopAll();
  Clear();
  ReleaseSamples();
  // The console commands find the instance through this pointer, so it must not outlast the
  // object. Another registered instance is left in place.
  if (sSceneInstance == this) sSceneInstance = nullptr;
}

void EAmbientSounds::UpdateOrStop() {
  if (zq_ambientsound.GetBool()) {
    Update();
  } else {
    StopAll();
  }
}

void EAmbientSounds::Update() {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  EAmbientSceneView& view = View();
  // Tested before the StopAll branches below, since StopAll would clear mPaused and lose the
  // pause.
  if (mPaused || view.IsShuttingDown() || registry == nullptr || registry->IsPaused()) return;
  if (view.IsBeforeFirstTick()) {
    StopAll();
    return;
  }
  const float volume2D = registry->GetCategoryVolume(kASoundCategory2D);
  if (volume2D <= 0.0f) {
    StopAll();
    return;
  }
  const int master = LinearToDSoundVolume(volume2D);

  int counts[kMaxSounds] = {};
  int visible = 0;
  int burning = 0;
  view.CountVisibleAmbience(counts, visible, burning);

  for (int i = 0; i < GetSoundCount(); ++i) {
    ASample* sample = mSlots[i].sample;
    if (sample == nullptr) continue;
    const float factor = mFactors[static_cast<size_t>(i)];
    // Such a sound is stopped, not just turned down: the curve still gives −5000 at x = 0.
    if (counts[i] <= kSilentCells || factor == 0.0f) {
      StopIfPlaying(*sample);
      continue;
    }
    StartLooping(*sample);
    // The added 1 rules out a division by zero: 30 cells of 99 visible with factor 1 give x = 0.3.
    // A factor above 1 can push x past 1, where the cap limits the volume.
    const float x = static_cast<float>(counts[i]) / static_cast<float>(visible + 1) * factor;
    sample->SetVolume(master + CoverageVolume(x, -700));
  }

  // r picks the loop and x sets its volume. With 100 visible cells, 30 burning give r = 0.3, the
  // medium loop and x of about 0.297; 20 burning give r = 0.2, the small loop and x doubled to
  // about 0.396. Up to r = 0.05 loop stays −1, which matches no index, so all three stop.
  const float r = visible > 0 ? static_cast<float>(burning) / static_cast<float>(visible) : 0.0f;
  int loop = -1;
  float x = static_cast<float>(burning) / static_cast<float>(visible + 1);
  if (r > 0.5f) {
    loop = 2;
  } else if (r > 0.25f) {
    loop = 1;
  } else if (r > 0.05f) {
    loop = 0;
    x *= 2.0f;  // the count against half of the visible cells
  }
  for (int i = 0; i < kFireLoops; ++i) {
    ASample* sample = mFire[i].sample;
    if (sample == nullptr) continue;
    if (i != loop) {
      StopIfPlaying(*sample);
      continue;
    }
    StartLooping(*sample);
    sample->SetVolume(master + CoverageVolume(x, -500));
  }
}

bool EAmbientSounds::Write(BLArchive& archive) const {
  archive.WriteInt32(GetSoundCount());
  for (int i = 0; i < GetSoundCount(); ++i) {
    archive.WriteWString(mNames[static_cast<size_t>(i)]);
    archive.WriteFloat(mFactors[static_cast<size_t>(i)]);
  }
  return !archive.HasFailed();
}

bool EAmbientSounds::Read(BLArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed() || count < 0 || count > kMaxSounds) {
    BLConsolePrintf("?EAmbientSounds::Read(): damaged ambient sound record");
    archive.SetFailed();
    return false;
  }
  // Entries are collected first and applied only once the last has been read, so damage halfway
  // through leaves the current factors unchanged.
  std::vector<std::pair<BLWString, float>> stored;
  for (int32_t i = 0; i < count; ++i) {
    BLWString name;
    float factor = 1.0f;
    archive.ReadWString(name);
    archive.ReadFloat(factor);
    if (archive.HasFailed() || !std::isfinite(factor)) {
      BLConsolePrintf("?EAmbientSounds::Read(): damaged ambient sound record");
      archive.SetFailed();
      return false;
    }
    stored.emplace_back(name, factor);
  }
  // Factors apply to the sounds the loaded map uses; other names are skipped.
  for (const auto& [name, factor] : stored) SetVolume(name, factor);
  return true;
}
