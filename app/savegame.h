// Savegames (".ksv", for example "save:quicksave.ksv"): one file of the typed archive whose
// leading block is a fixed-size header, so that the load and save screens can list savegames
// with a comment, a date, the play time and a small screenshot without reading the rest.
//
// File layout (little-endian):
//   0       archive type-tag flag, 0
//   1       header block length, 125040
//   5       header block:
//             0    uint32 version (2)
//             4    creation time: Windows file time of the local wall-clock time
//             12   uint32 play time in whole seconds
//             16   comment: 256 UTF-16 units, at most 255 characters, zero-terminated
//             528  uint32 screenshot width (250 or 0), 532 height (166 or 0),
//             536  bytes per pixel (3 or 0)
//             540  166 rows of 250 pixels, top row first, bytes blue, green, red
//   125045  int32 first and int32 second mission value
//   125053  the scene's archive
//
// The scene, the game session, the campaign, the screenshot capture, the notices and the loading
// screen belong to other subsystems and are reached through SaveGameHooks; an empty hook does
// nothing (and the scene writes and reads nothing).
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class BLArchive;

namespace eng {
class Image;
}

inline constexpr int kSaveGameHeaderSize = 125040;
inline constexpr uint32_t kSaveGameVersion = 2;
inline constexpr int kSaveGameCommentUnits = 256;
inline constexpr int kSaveGameThumbnailWidth = 250;
inline constexpr int kSaveGameThumbnailHeight = 166;
inline constexpr int kSaveGameThumbnailBytes = kSaveGameThumbnailWidth * kSaveGameThumbnailHeight * 3;

// Offsets in the header block.
inline constexpr int kSaveGameVersionOffset = 0;
inline constexpr int kSaveGameTimeOffset = 4;
inline constexpr int kSaveGamePlayTimeOffset = 12;
inline constexpr int kSaveGameCommentOffset = 16;
inline constexpr int kSaveGameWidthOffset = 528;
inline constexpr int kSaveGameHeightOffset = 532;
inline constexpr int kSaveGameBppOffset = 536;
inline constexpr int kSaveGamePixelOffset = 540;

// What a savegame needs to know of the running game.
struct SaveGameSession {
  bool exists = false;          // a game session exists
  bool hasMission = false;      // it has a current mission
  int missionIndex = -1;
  bool freeplayStart = false;   // it was started through the freeplay start
  int freeplayMapNumber = -1;   // 1 to 5, from the map's file name
  int freeplayStartKind = -1;   // 0 never-ending, 1 challenge, 2 campaign, 3 and 4 multiplayer
  int64_t ticks = 0;            // the session's tick count
};

struct SaveGameHooks {
  // Fills the record; an empty hook means no game session.
  void (*getSession)(SaveGameSession& session) = nullptr;
  // The localised name of a campaign mission; false when the index is not in the campaign.
  bool (*findCampaignMissionName)(int missionIndex, BLWString& name) = nullptr;
  // The captured scene picture for the screenshot; false when none can be made.
  bool (*captureScreenshot)(eng::Image& picture) = nullptr;
  // Shows the notice with a string-table text and draws a frame at once; closes it again.
  void (*showNotice)(const char* textId) = nullptr;
  void (*closeNotice)() = nullptr;
  // The scene's archive after the mission values; false fails the save or the load.
  bool (*serializeScene)(BLArchive& archive) = nullptr;
  bool (*deserializeScene)(BLArchive& archive) = nullptr;
  // The loading screen: shown with the two mission values and a string-table text, told that
  // loading has finished, or closed after a failure.
  void (*showLoadingScreen)(int first, int second, bool show, const char* textId) = nullptr;
  void (*loadingFinished)() = nullptr;
  void (*closeLoadingScreen)() = nullptr;
  // Ends the running mission before a savegame replaces it.
  void (*endMission)() = nullptr;
};

SaveGameHooks& GetSaveGameHooks();

// The parts of a header block.
struct SaveGameHeaderInfo {
  uint32_t version = 0;
  uint64_t creationTime = 0;
  uint32_t playTime = 0;
  BLWString comment;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bytesPerPixel = 0;
  const uint8_t* pixels = nullptr;  // points into the block
};

// Reads the fields of a header block of kSaveGameHeaderSize bytes. The comment ends at its
// first zero or after 255 characters.
void ParseSaveGameHeader(const uint8_t* block, SaveGameHeaderInfo& info);

// Play time in whole seconds: floor(ticks / ticksPerSecond + 0.5) in single precision.
uint32_t ComputePlayTime(int64_t ticks, float ticksPerSecond);

// Scales a picture (RGBA rows, top row first) to the 250 × 166 blue-green-red screenshot: each
// pixel is the integer mean of its rectangle of the picture.
void ScaleSaveGameScreenshot(const eng::Image& picture, uint8_t* out);

// The comment used when none is given.
void GetDefaultSaveGameComment(BLWString& comment);

// Writes a savegame; without a comment (null or empty) the default comment. A save that fails
// leaves an earlier file of the name as it was.
bool SaveGame(const char16_t* fileName, const char16_t* comment = nullptr);
// Loads a savegame. The header's size and version are checked before the running mission ends.
bool LoadGame(const char16_t* fileName);
// Fills `header` (kSaveGameHeaderSize bytes) when the file is a savegame of version 2.
bool ReadSaveGameHeader(const char16_t* fileName, uint8_t* header);

bool SaveGameNarrow(const char* fileName, const char16_t* comment = nullptr);
bool LoadGameNarrow(const char* fileName);
