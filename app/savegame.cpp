/*
 * Writes and reads save game archives, each a fixed-size little-endian header block followed by
 * two mission numbers and the serialized scene. Saving gathers the session, comment and scaled
 * screenshot into the block before it opens the archive, then lets a hook write the scene. Loading
 * checks the header and mission numbers first, and only then ends the running mission and hands
 * the archive to the scene hook. The game is reached through one shared table of hooks, and each
 * hook is tested before it is called, so an unset one skips its step.
 */
#include "app/savegame.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/endian.h"
#include "baselib/filesystem.h"
#include "baselib/stringtable.h"
#include "baselib/utility.h"
#include "engine/render/image.h"

namespace {

// The last unit of the comment field is reserved for the terminating zero, so one character fewer
// than the field's units can be stored.
constexpr int kCommentCharacters = kSaveGameCommentUnits - 1;

// The ticks of a second of game time, read by name: the variable belongs to the game session.
float TicksPerSecond() {
  // Without the manager or the variable the rate falls back to 20 ticks a second. A zero or
  // negative setting is passed on as it is, and ComputePlayTime answers it with 0.
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  return variable != nullptr ? static_cast<float>(variable->GetInt()) : 20.0f;
}

// Without a getSession hook the caller gets a SaveGameSession as its own initializers leave it.
SaveGameSession CurrentSession() {
  SaveGameSession session;
  if (GetSaveGameHooks().getSession != nullptr) GetSaveGameHooks().getSession(session);
  return session;
}

// With no string table the id itself becomes the text, so a caller still has something to show.
BLWString LookupText(const char* id) {
  BLStringTable* table = BLStringTable::GetInstance();
  return table != nullptr ? table->Lookup(id) : BLWString(id);
}

// Closes the notice however the save ends.
struct NoticeGuard {
  NoticeGuard() {
    if (GetSaveGameHooks().showNotice != nullptr) GetSaveGameHooks().showNotice("ID_GAME_IS_SAVED");
  }
  ~NoticeGuard() {
    if (GetSaveGameHooks().closeNotice != nullptr) GetSaveGameHooks().closeNotice();
  }
  NoticeGuard(const NoticeGuard&) = delete;
  NoticeGuard& operator=(const NoticeGuard&) = delete;
};

}  // namespace

// The table is created on first use and lives until the program ends. The reference is to the one
// shared object, so a hook assigned through it takes effect for all later calls.
SaveGameHooks& GetSaveGameHooks() {
  static SaveGameHooks hooks;
  return hooks;
}

// Only decodes: the version and sizes are taken unchecked, and the block must hold the whole
// header. `info.pixels` points into `block`, so the block has to outlive any use of the picture.
void ParseSaveGameHeader(const uint8_t* block, SaveGameHeaderInfo& info) {
  info.version = BLGetLE32(block + kSaveGameVersionOffset);
  info.creationTime = BLGetLE64(block + kSaveGameTimeOffset);
  info.playTime = BLGetLE32(block + kSaveGamePlayTimeOffset);
  char16_t comment[kSaveGameCommentUnits];
  for (int i = 0; i < kSaveGameCommentUnits; ++i) {
    const uint8_t* unit = block + kSaveGameCommentOffset + 2 * i;
    comment[i] = static_cast<char16_t>(unit[0] | (unit[1] << 8));
  }
  // Forces an end even when the stored field has no zero unit, so reading the text cannot run past
  // the array.
  comment[kCommentCharacters] = u'\0';
  info.comment = comment;
  info.width = BLGetLE32(block + kSaveGameWidthOffset);
  info.height = BLGetLE32(block + kSaveGameHeightOffset);
  info.bytesPerPixel = BLGetLE32(block + kSaveGameBppOffset);
  info.pixels = block + kSaveGamePixelOffset;
}

uint32_t ComputePlayTime(int64_t ticks, float ticksPerSecond) {
  // Written as a negated comparison so that a NaN rate also gives 0, as do a zero or negative rate
  // and tick count.
  if (!(ticksPerSecond > 0.0f) || ticks <= 0) return 0;
  // Rounds to the nearest second: at 20 ticks a second, 49 ticks give floor(2.95) = 2 and 50 ticks
  // give floor(3.0) = 3.
  const float seconds = std::floor(static_cast<float>(ticks) / ticksPerSecond + 0.5f);
  // 4294967040 is the largest float below 2^32. From there on the result saturates, because
  // converting a float beyond the range of uint32_t is undefined.
  if (!(seconds < 4294967040.0f)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(seconds);
}

// Box filter: each output pixel is the average of the source rectangle it covers. With a source
// twice as wide as the thumbnail, output column 3 averages source columns 6 and 7. Source pixels
// take four bytes, of which the fourth is ignored, and output pixels three in reversed channel
// order. The picture must not be empty, which SaveGame checks before calling.
void ScaleSaveGameScreenshot(const eng::Image& picture, uint8_t* out) {
  const int64_t w = picture.GetWidth();
  const int64_t h = picture.GetHeight();
  const uint8_t* pixels = picture.GetPixels();
  for (int y = 0; y < kSaveGameThumbnailHeight; ++y) {
    // Since y stays below the thumbnail height, y0 is at most h - 1, so the one-row minimum below
    // still lies inside the picture. The same holds for the columns.
    int64_t y0 = y * h / kSaveGameThumbnailHeight;
    int64_t y1 = (y + 1) * h / kSaveGameThumbnailHeight;
    // A picture smaller than the screenshot repeats its pixels.
    if (y1 <= y0) y1 = y0 + 1;
    for (int x = 0; x < kSaveGameThumbnailWidth; ++x) {
      int64_t x0 = x * w / kSaveGameThumbnailWidth;
      int64_t x1 = (x + 1) * w / kSaveGameThumbnailWidth;
      if (x1 <= x0) x1 = x0 + 1;
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t sy = y0; sy < y1; ++sy) {
        const uint8_t* row = pixels + (sy * w + x0) * 4;
        for (int64_t sx = x0; sx < x1; ++sx, row += 4) {
          sum[0] += row[0];
          sum[1] += row[1];
          sum[2] += row[2];
        }
      }
      const uint64_t count = static_cast<uint64_t>((y1 - y0) * (x1 - x0));
      uint8_t* target = out + (y * kSaveGameThumbnailWidth + x) * 3;
      target[0] = static_cast<uint8_t>(sum[2] / count);  // blue
      target[1] = static_cast<uint8_t>(sum[1] / count);  // green
      target[2] = static_cast<uint8_t>(sum[0] / count);  // red
    }
  }
}

// A campaign mission's name comes first. If the hook finds none, a free play session is named by
// its start kind, and everything else becomes "unknown mission".
void GetDefaultSaveGameComment(BLWString& comment) {
  const SaveGameSession session = CurrentSession();
  if (session.exists && session.hasMission && GetSaveGameHooks().findCampaignMissionName != nullptr) {
    BLWString name;
    if (GetSaveGameHooks().findCampaignMissionName(session.missionIndex, name)) {
      comment = name;
      return;
    }
  }
  if (!session.exists || !session.freeplayStart) {
    comment = u"unknown mission";
    return;
  }
  static const char* const kStartKindTexts[] = {
      "ID_FREEPLAY_NEVERENDING", "ID_FREEPLAY_CHALLENGE", "ID_STATIC_CAMPAIGN",
      "ID_FREEPLAY_NEVERENDING_MP", "ID_FREEPLAY_CHALLENGE_MP"};
  // The range check guards the table index; the limit 5 must follow the number of entries in
  // kStartKindTexts.
  if (session.freeplayStartKind >= 0 && session.freeplayStartKind < 5) {
    comment = LookupText(kStartKindTexts[session.freeplayStartKind]);
  } else {
    comment = u"";
  }
}

bool SaveGame(const char16_t* fileName, const char16_t* comment) {
  if (fileName == nullptr) return false;
  const BLString narrowName = BLWString(fileName).ToNarrow();
  BLWString text;
  if (comment == nullptr || comment[0] == u'\0') {
    BLConsolePrintf("Serialize->GetDefaultSaveGameComment");
    GetDefaultSaveGameComment(text);
  } else {
    text = comment;
  }

  BLConsolePrintf("Serialize->Init SaveGameHeader");
  // The zero fill matters: it terminates the comment written below and leaves the picture's width,
  // height and pixel size at 0 when no screenshot is captured.
  std::vector<uint8_t> block(kSaveGameHeaderSize, 0);
  const SaveGameSession session = CurrentSession();
  BLPutLE32(&block[kSaveGameVersionOffset], kSaveGameVersion);
  BLPutLE32(&block[kSaveGamePlayTimeOffset],
         session.exists ? ComputePlayTime(session.ticks, TicksPerSecond()) : 0u);

  BLConsolePrintf("Serialize->Computing CreationTime");
  BLPutLE64(&block[kSaveGameTimeOffset], BLLocalFileTimeNow());

  BLConsolePrintf("Serialize->SettingComment");
  const char16_t* units = text.GetText();
  // Longer comments are cut at kCommentCharacters units. Each unit is stored low byte first, the
  // order in which ParseSaveGameHeader puts it together again.
  for (int i = 0; i < kCommentCharacters && units[i] != u'\0'; ++i) {
    block[static_cast<std::size_t>(kSaveGameCommentOffset + 2 * i)] = static_cast<uint8_t>(units[i]);
    block[static_cast<std::size_t>(kSaveGameCommentOffset + 2 * i + 1)] = static_cast<uint8_t>(units[i] >> 8);
  }

  BLConsolePrintf("Serialize->SaveScreenshotToBuffer");
  if (GetSaveGameHooks().captureScreenshot != nullptr) {
    eng::Image picture;
    if (GetSaveGameHooks().captureScreenshot(picture) && !picture.IsEmpty()) {
      BLPutLE32(&block[kSaveGameWidthOffset], kSaveGameThumbnailWidth);
      BLPutLE32(&block[kSaveGameHeightOffset], kSaveGameThumbnailHeight);
      BLPutLE32(&block[kSaveGameBppOffset], 3);
      ScaleSaveGameScreenshot(picture, &block[kSaveGamePixelOffset]);
    }
  }

  // Shown only after the screenshot has been captured, and closed by the destructor on each of the
  // returns below.
  NoticeGuard notice;
  BLConsolePrintf("Serialize->Opening file");
  BLArchive archive;
  if (!archive.OpenWrite(fileName, block.data(), kSaveGameHeaderSize, BLFM_WRITE)) {
    BLConsolePrintf("?Could not create save game '%s'", narrowName.GetText());
    archive.Close();
    return false;
  }
  // -1 means no value. Free play stores its map number and start kind; campaign mission 4 stores 4
  // and -1; without a mission both stay -1. LoadGame reads them back in this order, before the
  // scene.
  int first = -1;
  int second = -1;
  if (session.exists && session.hasMission) {
    if (session.freeplayStart) {
      first = session.freeplayMapNumber;
      second = session.freeplayStartKind;
    } else {
      first = session.missionIndex;
    }
  }
  archive.WriteInt32(first);
  archive.WriteInt32(second);
  bool sceneSaved = true;
  if (GetSaveGameHooks().serializeScene != nullptr) sceneSaved = GetSaveGameHooks().serializeScene(archive);
  if (!sceneSaved || archive.HasFailed()) {
    // Dropping the archive's data leaves the earlier file as it was.
    if (!archive.HasFailed()) archive.SetFailed();
    archive.Close();
    BLConsolePrintf("?Could not write save game '%s'", narrowName.GetText());
    return false;
  }
  // Closing can still fail, so success is reported only after it.
  if (!archive.Close()) {
    BLConsolePrintf("?Could not write save game '%s'", narrowName.GetText());
    return false;
  }
  return true;
}

bool LoadGame(const char16_t* fileName) {
  if (fileName == nullptr) return false;
  const BLString narrowName = BLWString(fileName).ToNarrow();
  BLArchive archive;
  uint8_t* headerData = nullptr;
  int headerSize = 0;
  if (!archive.OpenRead(fileName, &headerData, &headerSize, BLFM_READ, true)) {
    BLConsolePrintf("Can't open file '%s'", narrowName.GetText());
    return false;
  }
  // Takes ownership of the buffer from OpenRead, so every later return frees it.
  std::unique_ptr<uint8_t[]> header(headerData);
  // The running game ends only for a file that can replace it.
  if (headerSize != kSaveGameHeaderSize || header == nullptr) {
    BLConsolePrintf("Invalid save game '%s'", narrowName.GetText());
    return false;
  }
  const uint32_t version = BLGetLE32(header.get() + kSaveGameVersionOffset);
  if (version < 1 || version > kSaveGameVersion) {
    BLConsolePrintf("Save game '%s': version %d not supported", narrowName.GetText(),
                    static_cast<int>(version));
    return false;
  }
  int32_t first = -1;
  int32_t second = -1;
  // Version 1 files are read without the two numbers: the scene follows the header directly and
  // both values stay -1. Reading them there would consume the first bytes of the scene.
  if (version >= 2) {
    archive.ReadInt32(first);
    archive.ReadInt32(second);
    if (archive.HasFailed()) {
      BLConsolePrintf("Invalid save game '%s'", narrowName.GetText());
      return false;
    }
  }

  SaveGameHooks& hooks = GetSaveGameHooks();
  if (hooks.showLoadingScreen != nullptr) hooks.showLoadingScreen(first, second, true, "ID_GAME_IS_LOADING");
  // From here on there is no way back: a failure while reading the scene returns false with the
  // earlier mission already ended.
  if (hooks.endMission != nullptr) hooks.endMission();
  header.reset();

  bool loaded = true;
  if (hooks.deserializeScene != nullptr) loaded = hooks.deserializeScene(archive);
  if (!loaded || archive.HasFailed()) {
    BLConsolePrintf("Serialization failed");
    // The loading screen is closed here only on failure; on success the loadingFinished hook is
    // called instead.
    if (hooks.closeLoadingScreen != nullptr) hooks.closeLoadingScreen();
    return false;
  }
  if (hooks.loadingFinished != nullptr) hooks.loadingFinished();
  return true;
}

// Copies the header without touching the running game. `header` must have room for
// kSaveGameHeaderSize bytes. Unlike LoadGame, which also takes older versions, it accepts the
// current version only.
bool ReadSaveGameHeader(const char16_t* fileName, uint8_t* header) {
  if (fileName == nullptr || header == nullptr) return false;
  const BLString narrowName = BLWString(fileName).ToNarrow();
  BLArchive archive;
  uint8_t* headerData = nullptr;
  int headerSize = 0;
  if (!archive.OpenRead(fileName, &headerData, &headerSize, BLFM_READ, false)) {
    BLConsolePrintf("Can't open file '%s'", narrowName.GetText());
    return false;
  }
  std::unique_ptr<uint8_t[]> block(headerData);
  if (headerSize != kSaveGameHeaderSize || block == nullptr) {
    BLConsolePrintf("Invalid save game '%s'", narrowName.GetText());
    return false;
  }
  // The copy comes before the version check, so the caller's buffer is already overwritten when an
  // unsupported version returns false.
  std::memcpy(header, block.get(), kSaveGameHeaderSize);
  const uint32_t version = BLGetLE32(header + kSaveGameVersionOffset);
  if (version != kSaveGameVersion) {
    BLConsolePrintf("Save game '%s': version %d not supported", narrowName.GetText(),
                    static_cast<int>(version));
    return false;
  }
  return true;
}

// The null test must precede the conversion to a wide string. The comment is passed on unchanged,
// so null or empty still selects the default one.
bool SaveGameNarrow(const char* fileName, const char16_t* comment) {
  if (fileName == nullptr) return false;
  const BLWString wide(fileName);
  return SaveGame(wide.GetText(), comment);
}

bool LoadGameNarrow(const char* fileName) {
  if (fileName == nullptr) return false;
  const BLWString wide(fileName);
  return LoadGame(wide.GetText());
}
