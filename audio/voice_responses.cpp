/*
 * Turns a command or reason name into a playing voice recording. Load fills a table from XML, Find
 * looks a name up, one of its samples is drawn at random, and PlayVariant finds a file for it and
 * starts the sound. Commands are throttled by name through the times kept in each table, while
 * cries share one static tick across all tables. The host, the session tables and that tick are
 * static, and the host pointers are borrowed, so whoever installs a host has to withdraw it before
 * destroying it.
 */
#include "audio/voice_responses.h"

#include <cstdlib>

#include "audio/soundsystem.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"
#include "engine/timer.h"

namespace {

// Until the game session installs its own: the steady clock, no ticks, the C library's rand().
class DefaultVoiceHost final : public EVoiceResponseHost {
 public:
  float GetTime() const override { return static_cast<float>(mClock.Now()); }
  // The last cry's tick also starts at 0, so under this host PlayReasonResponse stays silent until
  // SetLastReasonTick sets another value.
  int GetTickNumber() const override { return 0; }
  int Random() override { return std::rand(); }

 private:
  eng::SteadyClock mClock;
};

DefaultVoiceHost gDefaultHost;
EVoiceResponseHost* gHost = nullptr;

}  // namespace

void EVoiceResponses::SetHost(EVoiceResponseHost* host) { gHost = host; }

EVoiceResponses::~EVoiceResponses() {
  Clear();
  // The session pointers are not owning. Clearing them here keeps units from speaking through a
  // destroyed table, and the comparison leaves a table installed in the meantime alone.
  if (sCommandVoices == this) sCommandVoices = nullptr;
  if (sScreamVoices == this) sScreamVoices = nullptr;
}

void EVoiceResponses::SetSessionTables(EVoiceResponses* commands, EVoiceResponses* screams) {
  sCommandVoices = commands;
  sScreamVoices = screams;
}

EVoiceResponseHost& EVoiceResponses::GetHost() { return gHost != nullptr ? *gHost : gDefaultHost; }

// The times go with the entries, so a freshly loaded table answers its first command at once.
void EVoiceResponses::Clear() {
  mEntries.Clear();
  mLastPlayed.Clear();
}

bool EVoiceResponses::LoadCommands(const char16_t* url) { return Load(url, "command"); }

bool EVoiceResponses::LoadReasons(const char16_t* url) { return Load(url, "reason"); }

bool EVoiceResponses::Load(const char16_t* url, const char* element) {
  // Emptied before the file is opened, so a failed load leaves no entries of the previous file.
  Clear();
  BLXmlDocument document;
  if (!document.LoadFile(url)) return false;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  for (const BLXmlElement* item = root->FirstChildElement(element); item != nullptr;
       item = item->NextSiblingElement(element)) {
    const char16_t* name = item->Attribute("name");
    // Elements without a name are skipped; the rest of the file is still read.
    if (name == nullptr) continue;
    VoiceResponseEntry entry;
    entry.name = name;
    for (const BLXmlElement* sample = item->FirstChildElement("sample"); sample != nullptr;
         sample = sample->NextSiblingElement("sample")) {
      if (const char16_t* file = sample->Attribute("file")) entry.samples.emplace_back(file);
    }
    // Must equal the vector's size, because the play methods use it as the divisor when they pick
    // a sample.
    entry.sampleCount = static_cast<int>(entry.samples.size());
    // A name given twice takes the samples of its last occurrence.
    if (VoiceResponseEntry* existing = mEntries.FindValue(entry.name)) {
      *existing = std::move(entry);
    } else {
      mEntries.Insert(entry.name, entry);
    }
  }
  return true;
}

const VoiceResponseEntry* EVoiceResponses::Find(const char16_t* name) const {
  return name != nullptr ? mEntries.FindValue(BLWString(name)) : nullptr;
}

template <class Play>
int EVoiceResponses::PlayVariant(const char* voiceSet, int variant, const BLWString& sample, Play play) {
  // The voice set comes from a unit's data and the file from the table: neither may lead out of
  // the voice folder.
  if (voiceSet == nullptr || !BLPathStaysInDevice(voiceSet) || !BLPathStaysInDevice(sample.GetText())) return 0;
  // Variant 2 tries folders 2, 1 and 0. A file that exists but does not start also leads on to the
  // next lower one, and a negative variant tries none.
  for (int v = variant; v >= 0; --v) {
    const BLWString url = BLWString::FromFormat(u"mod:/Audio/fx/voices/%S/%i/%s", voiceSet, v, sample.GetText());
    if (!BLFileSystem::Exists(url.GetText())) continue;
    const int handle = play(url);
    if (handle != 0) return handle;
  }
  return 0;
}

void EVoiceResponses::PlayCommandResponse(const char16_t* command, const char* voiceSet, int variant,
                                          const eng::Vec3& /*position*/) {
  const VoiceResponseEntry* entry = Find(command);
  if (entry == nullptr) return;
  EVoiceResponseHost& host = GetHost();
  // The time is noted before any file is looked for: a command whose files are missing is
  // silenced for the same four seconds.
  const float now = host.GetTime();
  const BLWString key(command);
  if (float* last = mLastPlayed.FindValue(key)) {
    // After an answer at 10.0 s, a request at 13.5 s is dropped and one at 14.0 s is answered. A
    // dropped request does not move the stored time, so constant repeating cannot prolong the
    // silence.
    if (now - *last < kCommandSilence) return;
    *last = now;
  } else {
    mLastPlayed.Insert(key, now);
  }
  // An entry without recordings plays nothing.
  if (entry->sampleCount <= 0) return;
  // The unsigned casts keep the index from going negative: a random 7 with 3 samples picks index
  // 1.
  const BLWString& sample = entry->samples[static_cast<unsigned>(host.Random()) % static_cast<unsigned>(entry->sampleCount)];
  ESoundSystem* sounds = ESoundSystem::Get();
  if (sounds == nullptr) return;
  PlayVariant(voiceSet, variant, sample,
              [sounds](const BLWString& url) { return sounds->PlayLocalSample2D(url.GetText(), false); });
}

int EVoiceResponses::PlayReasonResponse(const char16_t* reason, const char* voiceSet, int variant,
                                        const eng::Vec3& position) {
  EVoiceResponseHost& host = GetHost();
  const int tick = host.GetTickNumber();
  if (tick == sLastReasonTick) return 0;  // one cry per game tick, across all units
  const VoiceResponseEntry* entry = Find(reason);
  if (entry == nullptr || variant < 0 || entry->sampleCount <= 0) return 0;
  const BLWString& sample = entry->samples[static_cast<unsigned>(host.Random()) % static_cast<unsigned>(entry->sampleCount)];
  ESoundSystem* sounds = ESoundSystem::Get();
  if (sounds == nullptr) return 0;
  const int handle = PlayVariant(voiceSet, variant, sample, [sounds, &position](const BLWString& url) {
    return sounds->PlaySample3D(url.GetText(), position.x, position.y, position.z, false);
  });
  // Noted only when a sound really started, so a cry without a usable file leaves the tick free
  // for another unit.
  if (handle != 0) sLastReasonTick = tick;
  return handle;
}
