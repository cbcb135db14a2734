/*
 * Turns a finished result into one percent-encoded web query, waits for the answer on the calling
 * thread and passes it on: campaign replies go to the campaign progress, freeplay replies into a
 * ranking list kept here. Both publish functions parse the console variable afresh, so a changed
 * service counts from the next result. They share Request, which reduces the request layer to
 * three outcomes, and each treats those outcomes in its own way. The sleeper and the ranking list
 * are plain globals without a lock, which is why callers must stay on one thread.
 */
#include "gui/frontend/score_publishing.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/freeplay/freeplay.h"
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"
#include "net/http_request.h"

BLCVar zq_rankingservice("zq_rankingservice", "", BLCVF_SAVE);

namespace {

// The console variables whose being set keeps every result from the ranking.
constexpr const char* kCheatVariables[] = {"cheat_developerkeys", "cheat_mastermode",         "cheat_endlessmoney",
                                           "cheat_rizavo",        "cheat_sharpshooterphysic", "cheat_alwaysclassified"};

void RealSleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Never null, because SetSleeper turns null into RealSleep; Request therefore calls it unchecked.
score_publishing::Sleeper gSleeper = &RealSleep;
// Null means there is no ranking to show. A reset destroys the list, so a pointer from
// GetOnlineFreeplayRanking must not be kept across a publish or a clear.
std::unique_ptr<EHighscoreList> gOnlineFreeplayRanking;

// Starts the request and polls it; true when it finished within the polls with an accepted
// answer, which `reply` then holds. A request still running after the last poll is given up.
enum class Outcome { kNotStarted, kAccepted, kOther };
// `reply` is written only for kAccepted, so a caller that passes an empty string can read it as
// "no answer" after the other outcomes.
Outcome Request(const std::string& url, std::string& reply) {
  GDurOzoLayer* layer = GDurOzoLayer::Create();
  if (layer == nullptr || !layer->MakeRequest(url.c_str())) return Outcome::kNotStarted;
  bool finished = false;
  // The sleeps add up to at most 100 × 50 ms = 5 s. Each one follows the check, so an answer that
  // is ready at the first update costs no wait.
  for (int poll = 0; poll < score_publishing::kMaxPolls; ++poll) {
    layer->Update();
    if (layer->IsDone()) {
      finished = true;
      break;
    }
    gSleeper(score_publishing::kPollMilliseconds);
  }
  if (!finished) {
    layer->Cancel();
    return Outcome::kOther;
  }
  if (!layer->IsAccepted()) return Outcome::kOther;
  reply = layer->GetAnswer().GetText();
  return Outcome::kAccepted;
}

// Only the record is encoded. Host and path are used exactly as configured, and kQuery has to keep
// its "?" and "=".
std::string RequestUrl(const std::string& host, const std::string& path, const BLString& record) {
  return host + path + score_publishing::kQuery + score_publishing::PercentEncode(record.GetText());
}

}  // namespace

namespace score_publishing {

Service ParseService(const BLString& text) {
  Service service;
  std::istringstream words(text.GetText());
  // Words are taken in order and a part stays empty once they run out: "h /c" gives host "h",
  // campaign path "/c" and no freeplay path. A freeplay path can therefore only follow an explicit
  // campaign path.
  words >> service.host >> service.campaignPath >> service.freeplayPath;
  if (!service.host.empty() && service.campaignPath.empty()) service.campaignPath = kDefaultCampaignPath;
  return service;
}

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte above 127 would be negative and the shift below would index
    // kHex before its start.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (plain) {
      out.push_back(c);
    } else {
      // A comma is byte 0x2C: the high half 2 and the low half 12 pick "2" and "C", which gives
      // "%2C".
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

void SetSleeper(Sleeper sleeper) { gSleeper = sleeper != nullptr ? sleeper : &RealSleep; }

BLString CleanName(const BLWString& name) {
  std::u16string cleaned;
  for (int i = 0; i < name.GetLength(); ++i) {
    char16_t c = name.GetText()[i];
    if (c == u',') c = u'.';
    else if (c == u'{') c = u'(';
    else if (c == u'}') c = u')';
    else if (c < 32 || c == 127) continue;
    cleaned.push_back(c);
  }
  return BLWString(cleaned.c_str()).ToNarrow();
}

}  // namespace score_publishing

bool CanPublishScore() {
  const BLCVarManager* manager = BLCVarManager::GetInstance();
  // Without a manager, or with a variable that is not registered, nothing counts as set and the
  // score may go out.
  if (manager == nullptr) return true;
  for (const char* name : kCheatVariables) {
    const BLCVar* variable = manager->Find(name);
    if (variable != nullptr && variable->GetBool()) return false;
  }
  return true;
}

bool CanPublishFreeplayScore() {
  const EFreeplay* freeplay = EFreeplay::Running();
  if (freeplay == nullptr || !freeplay->IsRankingEligible()) return false;
  const int32_t mode = freeplay->GetMode();
  return mode == FPM_CHALLENGE || mode == FPM_CHALLENGE_MP;
}

void PublishCampaignScore(const BLString& record) {
  ECampaignProgress* progress = ECampaignProgress::Get();
  const score_publishing::Service service = score_publishing::ParseService(zq_rankingservice.GetString());
  std::string reply;
  if (CanPublishScore()) {
    BLConsolePrintf("Highscores: score record %s", record.GetText());
    if (service.host.empty()) {
      BLConsolePrintf("Highscores: no ranking server configured, nothing sent");
    } else {
      BLConsolePrintf("Highscores: sending request");
      if (Request(RequestUrl(service.host, service.campaignPath, record), reply) == Outcome::kAccepted)
        BLConsolePrintf("Highscores: received reply %s", reply.c_str());
    }
  }
  // Whatever kept this result from the ranking (a cheat, no service, a request that could not
  // start or had no accepted answer), an earlier result's online table is not shown for it.
  if (progress != nullptr) progress->ParseOnlineHighscores(reply.c_str());
}

void PublishFreeplayScore(const BLString& record) {
  if (!CanPublishFreeplayScore()) {
    BLConsolePrintf("Highscores: this result is not eligible for the ranking, nothing sent");
    return;
  }
  BLConsolePrintf("Highscores: score record %s", record.GetText());
  const score_publishing::Service service = score_publishing::ParseService(zq_rankingservice.GetString());
  if (service.host.empty() || service.freeplayPath.empty()) {
    BLConsolePrintf("Highscores: no ranking server configured, nothing sent");
    // A missing service drops the earlier ranking, whereas the ineligible result above leaves it
    // in place.
    gOnlineFreeplayRanking.reset();
    return;
  }
  BLConsolePrintf("Highscores: sending request");
  std::string reply;
  const Outcome outcome = Request(RequestUrl(service.host, service.freeplayPath, record), reply);
  if (outcome == Outcome::kNotStarted) return;
  if (outcome == Outcome::kAccepted) {
    // The list is created by the first accepted answer and then reused. When ParseRanking fails,
    // control falls through to the reset, so a partly read list is not kept.
    if (gOnlineFreeplayRanking == nullptr) gOnlineFreeplayRanking = std::make_unique<EHighscoreList>();
    if (gOnlineFreeplayRanking->ParseRanking(reply.c_str())) return;
  }
  gOnlineFreeplayRanking.reset();
}

EHighscoreList* GetOnlineFreeplayRanking() { return gOnlineFreeplayRanking.get(); }
void ClearOnlineFreeplayRanking() { gOnlineFreeplayRanking.reset(); }
