// UITrvSaveGameList: the list of the player's savegames, newest first, one UITrvSaveGameListElement
// row per file, with an editable row for a new save at the top while a save screen offers one.
// The list reads only each file's header (app/savegame.h); it never loads, writes or names a
// savegame by itself: screens read the selected entry (its path, header and date texts) and load,
// save or delete through it.
//
// The save folder is "save:<mod>" while a modification is active, else "save:"; the listing, the
// numbering of a new save and its path all use that one folder. A new save takes the first free
// number of "savegame00" to "savegame19" there; with every number taken (or twenty files listed)
// no new row is offered, and the player picks an existing row to overwrite.
//
// Entries belong to the list and live until the next Refresh (a new entry also until
// CancelNewEntry). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/savegame.h"
#include "baselib/blstring.h"
#include "baselib/ringbuffer.h"
#include "ui/list.h"
#include "ui/text_edit.h"

class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

// An in-memory copy of a savegame's fixed header block.
struct SaveGameHeader {
  uint32_t version = 0;
  uint64_t creationTime = 0;  // a Windows file time of the local clock
  int32_t playTime = 0;       // whole seconds
  char16_t comment[kSaveGameCommentUnits] = {};  // the last unit is always 0
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;
  uint8_t pixels[kSaveGameThumbnailBytes] = {};  // 250 × 166, blue, green, red

  // The fields of a block of kSaveGameHeaderSize bytes.
  void ReadBlock(const uint8_t* block);
  // Every field 0.
  void Clear();
  BLWString GetComment() const { return BLWString(comment); }
  // At most 255 characters are kept.
  void SetComment(const BLWString& text);
  // Whether the thumbnail is exactly the 250 × 166 picture of 3-byte pixels.
  bool HasThumbnail() const {
    return width == kSaveGameThumbnailWidth && height == kSaveGameThumbnailHeight && bytesPerPixel == 3;
  }
};

struct SaveGameEntry {
  BLWString path;  // device URL of the file
  SaveGameHeader header;
  BLWString timeText;  // "%02d:%02d"
  BLWString dateText;  // "%d.%d.%d", day, month, year
  bool isNew = false;  // the unsaved entry of BeginNewEntry
};

// The "%02d:%02d" and "%d.%d.%d" texts of a file time, taken as local time as it stands.
void SaveGameTimeTexts(uint64_t fileTime, BLWString& timeText, BLWString& dateText);

class UITrvSaveGameList final : public UIList {
 public:
  static constexpr int kMaxSlots = 20;
  // Entries let go are kept for the next read of the folder, up to this many.
  static constexpr int kMaxSpareEntries = 32;
  static constexpr const char* kRowType = "UITrvSaveGameListElement";

  UITrvSaveGameList();
  ~UITrvSaveGameList() override;

  const char* GetTypeName() const override { return "UITrvSaveGameList"; }
  const char* GetElementType() override { return kRowType; }
  int GetItemCount() override { return mEntries.GetCount(); }
  void Clear() override;

  // The folder the list reads and a new save goes to: "save:<mod>" with a modification active,
  // else "save:". Empty when the modification's name would leave the save device.
  static BLWString GetSaveFolder();
  // "FOLDER/NAME" ("save:NAME" in the root).
  static BLWString JoinFolder(const BLWString& folder, const BLWString& name);

  // UIList's refresh of the rows stays reachable beside the re-read below.
  using UIList::Refresh;
  // Empties the list and reads the save folder again: every "*.ksv" file (not folder) whose
  // header the reader accepts, newest first. Leaves editing mode, clears the selection.
  void Refresh();
  // Offers a new save at the top and selects it; nothing while editing. With twenty entries or
  // no free number the list only enters editing mode.
  void BeginNewEntry();
  // Leaves editing mode and removes the new entry while it is still first.
  void CancelNewEntry();
  // The edit text becomes the selected entry's comment (true when it changed); the entry takes
  // the time now and is no longer new. False without a selection.
  bool ApplyEdit();
  bool IsEditing() const { return mEditing; }

  // The first number 0 to 19 without a "savegameNN.ksv" in the save folder (cached until the
  // next Refresh); -1 when all twenty are taken.
  int GetFreeSlotNumber();

  // The entry of the item, or null outside the list.
  SaveGameEntry* GetEntry(int index) const;
  SaveGameEntry* GetSelectedEntry() const { return GetEntry(GetSelected()); }
  // Deletes the file of a listed entry (one read from the folder, not a new one) through the
  // file system; false for anything else or when the file cannot be deleted.
  bool DeleteEntryFile(int index);

  // The edit state shared with the selected row's edit box.
  UITextEditState& GetEditState() { return mEditState; }

  // Where a new save's thumbnail comes from (the main menu's picture of the covered game): fills
  // 250 × 166 × 3 bytes and the three sizes, answers the byte count or -1. Null: none.
  using ThumbnailSource = int (*)(uint8_t* out, int& width, int& height, int& bytesPerPixel);
  static void SetThumbnailSource(ThumbnailSource source);

 private:
  // An entry (a kept one, else a new one; the allocation's error when none can be made) and its
  // release.
  SaveGameEntry* NewEntry(int line);
  void DeleteEntry(SaveGameEntry* entry);
  void DeleteEntries();
  void ResetEditCursor();

  BLRingBuffer<SaveGameEntry*> mEntries;  // owned
  std::vector<SaveGameEntry*> mSpare;     // owned
  bool mEditing = false;
  int mFreeSlot = -1;
  UITextEditState mEditState;
};

class UITrvSaveGameListElement final : public UIListElement {
 public:
  static constexpr const char* kScreenshotFormat = "base:Textures/Buffer/savegame%02d.dds";

  const char* GetTypeName() const override { return UITrvSaveGameList::kRowType; }
  // Binds the twelve children by name (the four date and time texts may be missing) and hides
  // "editName"; false when another is missing.
  bool PostLoad() override;
  // Fills the row from the item's entry in the normal, the selected or the editing look.
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // While the edit box shows, the list's edit state follows it.
  void Update() override;
  // A press of the select button selects the row's item.
  bool HandleEvent(const UIEvent& event) override;

  UITextEdit* GetEditBox() const { return mEdit; }
  // The row's screenshot picture ("base:Textures/Buffer/savegameNN.dds", NN its row), set on
  // its first filling; empty before.
  const BLWString& GetScreenshotPath() const { return mScreenshotPath; }

 private:
  UITrvSaveGameList* List() const;

  UIGeneralButton* mSelect = nullptr;
  UIStaticBitmap* mScreenshot = nullptr;
  UIStaticText* mNameNormal = nullptr;
  UIStaticText* mNameSelected = nullptr;
  UIStaticText* mNumberNormal = nullptr;
  UIStaticText* mNumberSelected = nullptr;
  UIStaticText* mDateNormal = nullptr;
  UIStaticText* mDateSelected = nullptr;
  UIStaticText* mTimeNormal = nullptr;
  UIStaticText* mTimeSelected = nullptr;
  UIStaticBitmap* mSelectedBackground = nullptr;
  UITextEdit* mEdit = nullptr;
  bool mScreenshotSet = false;
  BLWString mScreenshotPath;
};
