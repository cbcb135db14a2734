/*
 * Turns a game result into publishable text and takes such text apart again. BuildScoreRecord
 * gathers the running game's values for FormatScoreRecord, which builds the plain record, puts the
 * check value in front and scrambles the whole. DecodeScoreRecord goes the other way through
 * UnscrambleScoreRecord and splits the text without comparing the check value. Both directions
 * share MaskStream and the letter alphabet, so a change to the salt, the draws or the letters has
 * to be made on both sides.
 */
#include "game/freeplay/score_record.h"

#include <chrono>
#include <string>

#include "baselib/cvar.h"
#include "baselib/random.h"
#include "game/freeplay/freeplay.h"
#include "game/scene/scene_seams.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"

namespace {

// Values cut to 24 bits are at most 16777215, so they stay non-negative when cast to int32_t and
// printed with %d.
constexpr uint32_t kLow24 = 0xFFFFFFu;

// The check value's seeds: fixed and public, so that anyone can recompute it.
constexpr uint32_t kCheckSeeds[4] = {0x5C0AE001u, 0x5C0AE002u, 0x5C0AE003u, 0x5C0AE004u};

// The scrambled text: letters "a" to "p" stand for the sixteen nibble values.
constexpr int kSaltLetters = 8;
constexpr char kFirstLetter = 'a';
constexpr int kNibbleCount = 16;

// A generator seeded from the clock. The millisecond clock alone gives two records built in one
// millisecond the same numbers, so the steady clock's nanoseconds and a call counter are mixed in
// too.
BLRandom ClockSeededRandom() {
  static uint32_t calls = 0;
  BLRandom random;
  random.Seed();
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  // The 64-bit tick count goes in as two 32-bit halves, low half first.
  random.Mix(static_cast<uint32_t>(ticks));
  random.Mix(static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32));
  random.Mix(++calls);
  return random;
}

// The mask lets callers pass a whole byte for its low half: 0x4B shifted right by 4 gives "e",
// 0x4B itself gives "l".
void AppendNibble(std::string& out, uint32_t value) { out.push_back(static_cast<char>(kFirstLetter + (value & 15u))); }

// The nibble of a letter, -1 for any other character.
int NibbleOf(char c) {
  const int value = c - kFirstLetter;
  // "p" gives 15; "q" would give 16 and "A" a negative value, so both end as -1.
  return value >= 0 && value < kNibbleCount ? value : -1;
}

// The mask stream of a salt: one byte a step.
BLRandom MaskStream(uint32_t salt) {
  // Equal salts give equal streams, which is what lets the XOR be undone. Scrambling and
  // unscrambling must each draw exactly once per byte, in text order.
  BLRandom stream;
  stream.Seed(salt);
  return stream;
}

}  // namespace

int32_t ScoreRecordBoard(int32_t number, bool freeplayGame) {
  if (freeplayGame) return number + 15;
  // Number 15 stays 15 while 16 becomes 21; in a freeplay game 1 becomes 16 and 5 becomes 20.
  return number > 15 ? number + 5 : number;
}

BLString BuildPlainScoreRecord(int32_t number, int32_t players, const BLString& name, int32_t points, int32_t seconds,
                               uint32_t fingerprint) {
  BLRandom random = ClockSeededRandom();
  const int32_t first = static_cast<int32_t>(random.Next() & kLow24);
  const int32_t second = static_cast<int32_t>(random.Next() & kLow24);
  // Seconds become whole milliseconds, with the fraction cut off: 0.0167 gives 16.
  const int32_t frameMs = static_cast<int32_t>(GetSceneApplication().GetFrameTime() * 1000.0f);
  const int32_t print = static_cast<int32_t>(fingerprint & kLow24);
  const BLString language = s_language.GetWString().ToNarrow();
  const Game* game = Game::Get();
  if (game != nullptr && game->IsMultiplayerSession()) {
    BLWString rank;
    int32_t level = 0;
    if (const ECampaignProgress* progress = ECampaignProgress::Get()) progress->GetCareerRank(rank, level);
    // The name stands last in both forms, so a comma inside it shifts no other field. Without
    // campaign progress the rank field stays empty but keeps its comma.
    return BLString::FromFormat("2,%d,%d,%d,%d,%d,%d,%d,%d,%s,%s,%s", number + 15, points, seconds, print, frameMs,
                                players, first, second, language.GetText(), rank.ToNarrow().GetText(), name.GetText());
  }
  const int32_t board = ScoreRecordBoard(number, game != nullptr && game->IsFreeplayStyle());
  return BLString::FromFormat("1,%d,%d,%d,%d,%d,%d,%d,%d,%s,%s", board, points, seconds, print, frameMs, 1, first, second,
                              language.GetText(), name.GetText());
}

BLString FormatScoreRecord(int32_t number, int32_t players, const BLString& name, int32_t points, int32_t seconds,
                           uint32_t fingerprint) {
  // The record is built once and used for both parts; a second build would draw new random numbers
  // and no longer match the check value.
  const BLString record = BuildPlainScoreRecord(number, players, name, points, seconds, fingerprint);
  const BLString joined = BLString::FromFormat("%s,%s", ComputeScoreCheckValue(record).GetText(), record.GetText());
  return ScrambleScoreRecord(joined);
}

BLString BuildScoreRecord(const EFreeplay& freeplay, const BLString& name, int32_t seconds) {
  const Game* game = Game::Get();
  // Without a game the map number is 0 and the player count 1.
  const int32_t map = game != nullptr ? EFreeplay::GetFreeplayMapNumber(game->GetMapName()) : 0;
  const int32_t players = game != nullptr && game->IsMultiplayerSession() ? game->CountPlayers() : 1;
  return FormatScoreRecord(map, players, name, freeplay.GetScore(), seconds, freeplay.GetDataFingerprint());
}

BLString ComputeScoreCheckValue(const BLString& record) {
  int32_t values[4] = {};
  // Each hash starts afresh from its own seed and runs over the full record, so one changed
  // character affects all four inputs.
  for (int i = 0; i < 4; ++i) {
    BLRandom hash;
    hash.Seed(kCheckSeeds[i]);
    hash.MixString(record.GetText());
    // Hashes from 0x80000000 up print as negative numbers; 0xFFFFFFFF becomes -1.
    values[i] = static_cast<int32_t>(hash.Next());
  }
  return BLString::FromFormat("%d,%d,%d,%d", values[0], values[1], values[2], values[3]);
}

BLString ScrambleScoreRecord(const BLString& joined) {
  BLRandom random = ClockSeededRandom();
  const uint32_t salt = random.Next();
  std::string out;
  const char* text = joined.GetText();
  const size_t length = text != nullptr ? std::char_traits<char>::length(text) : 0;
  out.reserve(kSaltLetters + 2 * length);
  // The salt is written highest nibble first: 0x12345678 becomes "bcdefghi".
  for (int shift = 28; shift >= 0; shift -= 4) AppendNibble(out, salt >> shift);
  BLRandom stream = MaskStream(salt);
  for (size_t i = 0; i < length; ++i) {
    // Only the low eight bits of each draw matter. Byte 0x41 with a draw ending in 0x0F gives
    // 0x4E, written "eo".
    const uint32_t byte = (static_cast<uint8_t>(text[i]) ^ stream.Next()) & 0xFFu;
    AppendNibble(out, byte >> 4);
    AppendNibble(out, byte);
  }
  return BLString(out.c_str());
}

bool UnscrambleScoreRecord(const BLString& scrambled, BLString& joined) {
  joined = BLString();
  const char* text = scrambled.GetText();
  const size_t length = text != nullptr ? std::char_traits<char>::length(text) : 0;
  // This check comes before any letter is read, so text[i + 1] below stays within the text. Eight
  // letters alone pass and give an empty joined text.
  if (length < kSaltLetters || (length - kSaltLetters) % 2 != 0) return false;
  uint32_t salt = 0;
  for (int i = 0; i < kSaltLetters; ++i) {
    const int nibble = NibbleOf(text[i]);
    if (nibble < 0) return false;
    salt = salt << 4 | static_cast<uint32_t>(nibble);
  }
  BLRandom stream = MaskStream(salt);
  std::string out;
  out.reserve((length - kSaltLetters) / 2);
  for (size_t i = kSaltLetters; i < length; i += 2) {
    const int high = NibbleOf(text[i]);
    const int low = NibbleOf(text[i + 1]);
    if (high < 0 || low < 0) return false;
    const uint32_t byte = (static_cast<uint32_t>(high << 4 | low) ^ stream.Next()) & 0xFFu;
    // Scrambling stops at the terminator and so never encodes a zero byte; one here would also cut
    // the result short at c_str().
    if (byte == 0) return false;
    out.push_back(static_cast<char>(byte));
  }
  joined = BLString(out.c_str());
  return true;
}

bool DecodeScoreRecord(const BLString& published, BLString& checkValue, BLString& record) {
  checkValue = BLString();
  record = BLString();
  BLString joined;
  if (!UnscrambleScoreRecord(published, joined)) return false;
  const std::string text = joined.GetText() != nullptr ? joined.GetText() : "";
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    at = text.find(',', at);
    if (at == std::string::npos) return false;
    ++at;
  }
  // After the loop `at` lies just past the fourth comma. For "1,2,3,4,rest" it is 8, so the check
  // value is "1,2,3,4" and the record "rest".
  checkValue = BLString(text.substr(0, at - 1).c_str());
  record = BLString(text.substr(at).c_str());
  return true;
}
