/*
 * Lists the savegame headers of one folder and lets the player pick, name or add a save. Refresh
 * turns the files into sorted entries, and a row's SetItem fills its texts from the entry at its
 * index. BeginNewEntry turns editing on and, where it can, puts an unsaved entry in front;
 * ApplyEdit writes the typed text into the selected entry, while CancelNewEntry withdraws the
 * unsaved one. The typed text lives in the list's single edit state, which the awake edit box
 * copies itself into on Update, so ApplyEdit needs no row. Released entries are reused, so an old
 * entry pointer may later show another file's data.
 */
#include "gui/hud/savegame_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "baselib/error.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/pathcheck.h"
#include "baselib/utility.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

// One unit is held back for the terminating 0: 255 characters fit a comment of 256 units.
constexpr int kTrvSaveListCommentCharacters = kSaveGameCommentUnits - 1;

// Shared by all lists, as SetThumbnailSource is static; while it is null a new save gets no
// picture.
UITrvSaveGameList::ThumbnailSource gTrvSaveListThumbnailSource = nullptr;


// Null is accepted because a layout may lack the optional date and time texts.
void TrvSaveListSetAwake(UIElement* element, bool awake) {
  if (element != nullptr) element->SetAwake(awake);
}

// Shows `text` in the one of the pair that the look asks for and hides the other.
void TrvSaveListShowInPair(UIStaticText* normal, UIStaticText* selected, bool showSelected, const BLWString& text) {
  // Only the shown text is updated; the hidden one keeps its old content until a later call shows
  // it.
  UIStaticText* shown = showSelected ? selected : normal;
  if (shown != nullptr) shown->SetText(text);
  TrvSaveListSetAwake(normal, !showSelected);
  TrvSaveListSetAwake(selected, showSelected);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Header copies and date texts

void SaveGameHeader::ReadBlock(const uint8_t* block) {
  SaveGameHeaderInfo info;
  ParseSaveGameHeader(block, info);
  version = info.version;
  creationTime = info.creationTime;
  playTime = static_cast<int32_t>(info.playTime);
  // Goes through SetComment so that the copy is cut to length and ends in 0 whatever the block
  // held.
  SetComment(info.comment);
  width = static_cast<int32_t>(info.width);
  height = static_cast<int32_t>(info.height);
  bytesPerPixel = static_cast<int32_t>(info.bytesPerPixel);
  std::memcpy(pixels, info.pixels, sizeof(pixels));
}

void SaveGameHeader::Clear() {
  version = 0;
  creationTime = 0;
  playTime = 0;
  width = height = bytesPerPixel = 0;
  std::memset(comment, 0, sizeof(comment));
  std::memset(pixels, 0, sizeof(pixels));
}

// Clearing the whole array first leaves no tail of a longer earlier comment and keeps the last
// unit 0, which GetComment relies on to find the end. A null text gives an empty comment.
void SaveGameHeader::SetComment(const BLWString& text) {
  std::memset(comment, 0, sizeof(comment));
  const char16_t* units = text.GetText();
  for (int i = 0; i < kTrvSaveListCommentCharacters && units != nullptr && units[i] != u'\0'; ++i) comment[i] = units[i];
}

void SaveGameTimeTexts(uint64_t fileTime, BLWString& timeText, BLWString& dateText) {
  // A file time counts 100-nanosecond steps from 1601-01-01, so ten million make a second. No time
  // zone is applied, because the value is already local time.
  const uint64_t seconds = fileTime / 10000000u;
  const auto days = static_cast<int64_t>(seconds / 86400u);
  const auto daySeconds = static_cast<int>(seconds % 86400u);
  // The civil date (days counted from 1970-01-01, moved to eras starting on 1 March 0000).
  const int64_t z = days - 134774 + 719468;
  // An era is 400 years or 146097 days, after which the Gregorian calendar repeats. For
  // 1970-01-01, days is 134774 and z is 719468, which gives era 4 and dayOfEra 135080.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365: (135080 - 92 + 3 - 0) / 365 gives year 369 of
  // the era, and the next line gives day 306 of that year.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months are counted from March as 0, which puts the leap day at the end of the year. Day 306
  // gives mp 10, day 1 and month 1; mp 0 to 9 are March to December.
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, hence the added
  // 1: 369 + 1600 + 1 = 1970.
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  // For example 45296 seconds into the day give 12 and 754 % 60 = 34, shown as "12:34"; the
  // seconds are dropped.
  timeText = BLWString::FromFormat(u"%02d:%02d", daySeconds / 3600, daySeconds / 60 % 60);
  dateText = BLWString::FromFormat(u"%d.%d.%d", day, month, year);
}

// ---------------------------------------------------------------------------------------------
// The list

UITrvSaveGameList::UITrvSaveGameList() { mEntries.Grow(16); }

// DeleteEntries must come first, since it moves entries into mSpare, which the loop then frees.
UITrvSaveGameList::~UITrvSaveGameList() {
  DeleteEntries();
  for (SaveGameEntry* entry : mSpare) delete entry;
}

// A reused entry still holds the path, header and texts of its earlier file, so the caller must
// set every field. The line number only serves the out-of-memory report.
SaveGameEntry* UITrvSaveGameList::NewEntry(int line) {
  if (!mSpare.empty()) {
    SaveGameEntry* entry = mSpare.back();
    mSpare.pop_back();
    return entry;
  }
  auto* entry = new (std::nothrow) SaveGameEntry();
  if (entry == nullptr) BLThrowOutOfMemory("..\\GUI\\TrvSaveGameList", line);
  return entry;
}

void UITrvSaveGameList::DeleteEntry(SaveGameEntry* entry) {
  if (entry == nullptr) return;
  // Kept for the next read of the folder (a re-read follows every delete), within a bound.
  if (mSpare.size() < static_cast<std::size_t>(kMaxSpareEntries))
    mSpare.push_back(entry);
  else
    delete entry;
}

void UITrvSaveGameList::SetThumbnailSource(ThumbnailSource source) { gTrvSaveListThumbnailSource = source; }

// The entries go before the base class clears, so GetItemCount already answers 0 by then.
void UITrvSaveGameList::Clear() {
  DeleteEntries();
  mEditing = false;
  mFreeSlot = -1;
  UIList::Clear();
}

void UITrvSaveGameList::DeleteEntries() {
  for (int i = 0; i < mEntries.GetCount(); ++i) DeleteEntry(mEntries[i]);
  mEntries.Clear();
}

BLWString UITrvSaveGameList::GetSaveFolder() {
  const BLWString& mod = zq_mod.GetWString();
  if (mod.IsEmpty()) return BLWString(u"save:");
  // The modification's name is one folder of the save device, never a way out of it.
  if (!BLPathStaysInDevice(mod.GetText())) return BLWString();
  return BLWString(u"save:") + mod;
}

// A folder ending in a colon is the device root and takes no slash: "save:" gives
// "save:savegame00.ksv", "save:abc" gives "save:abc/savegame00.ksv". Callers rule out an empty
// folder first, which would give "/savegame00.ksv".
BLWString UITrvSaveGameList::JoinFolder(const BLWString& folder, const BLWString& name) {
  const int length = folder.GetLength();
  if (length > 0 && folder.GetText()[length - 1] == u':') return folder + name;
  return folder + BLWString(u"/") + name;
}

void UITrvSaveGameList::Refresh() {
  DeleteEntries();
  ClearSelection();
  const BLWString folder = GetSaveFolder();
  if (!folder.IsEmpty()) {
    const BLWString pattern = JoinFolder(folder, BLWString(u"*.ksv"));
    std::vector<uint8_t> block(kSaveGameHeaderSize);
    if (FSFind* find = BLFileSystem::FindFirst(pattern.GetText(), true)) {
      do {
        // In a do-while loop, continue jumps to the condition, so FindNext still advances past a
        // skipped item.
        if (find->IsDirectory()) continue;
        const BLWString path = JoinFolder(folder, find->GetName());
        // The reader logs why a file is left out.
        if (!ReadSaveGameHeader(path.GetText(), block.data())) continue;
        SaveGameEntry* entry = NewEntry(__LINE__);
        entry->path = path;
        // Every field of the header is read from the block.
        entry->header.ReadBlock(block.data());
        SaveGameTimeTexts(entry->header.creationTime, entry->timeText, entry->dateText);
        entry->isNew = false;
        mEntries.Push(entry);
      } while (BLFileSystem::FindNext(find));
      BLFileSystem::FindClose(find);
    }
  }
  if (mEntries.GetCount() > 0) {
    std::vector<SaveGameEntry*> sorted;
    sorted.reserve(static_cast<std::size_t>(mEntries.GetCount()));
    for (int i = 0; i < mEntries.GetCount(); ++i) sorted.push_back(mEntries[i]);
    // The stable sort keeps files with equal times in the order the folder search gave them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const SaveGameEntry* a, const SaveGameEntry* b) {
      return a->header.creationTime > b->header.creationTime;
    });
    mEntries.Clear();
    for (SaveGameEntry* entry : sorted) mEntries.Push(entry);
  }
  // The rows are refreshed only now, when the entries have their final order and indexes.
  Refresh(true);
  mEditing = false;
  // Files may have come or gone since the last probe, so the next request searches for a free
  // number again.
  mFreeSlot = -1;
}

// With 00, 01 and 03 present the answer is 2. The file system is asked, not the entries, so a file
// left out of the list for its header still keeps its number. A result of -1 is not cached, and
// the next call probes again.
int UITrvSaveGameList::GetFreeSlotNumber() {
  if (mFreeSlot >= 0) return mFreeSlot;
  const BLWString folder = GetSaveFolder();
  if (folder.IsEmpty()) return -1;
  for (int n = 0; n < kMaxSlots; ++n) {
    const BLWString path = JoinFolder(folder, BLWString::FromFormat(u"savegame%02d.ksv", n));
    if (!BLFileSystem::Exists(path.GetText(), true)) {
      mFreeSlot = n;
      return n;
    }
  }
  return -1;
}

// The caret goes to the end of the current text, so the text must be set before this call.
void UITrvSaveGameList::ResetEditCursor() {
  mEditState.caret = mEditState.text.GetLength();
  mEditState.replaceMark = false;
  mEditState.focused = true;
}

void UITrvSaveGameList::BeginNewEntry() {
  if (mEditing) return;
  ResetEditCursor();
  // Set before the early returns below, so that even without a new row the player can pick an
  // existing save and edit its comment.
  mEditing = true;
  ClearSelection();
  // Counts every listed file, whatever its name, so the list holds at most twenty entries after
  // the insertion below.
  if (mEntries.GetCount() >= kMaxSlots) {
    Refresh(true);
    return;
  }
  // With every number taken no new row is offered either: a new save never overwrites a file
  // the player did not pick.
  const int slot = GetFreeSlotNumber();
  const BLWString folder = GetSaveFolder();
  if (slot < 0 || folder.IsEmpty()) {
    Refresh(true);
    return;
  }
  SaveGameEntry* entry = NewEntry(__LINE__);
  // A kept entry brings the texts of another file: the new save has no date yet.
  entry->header.Clear();
  entry->timeText = BLWString();
  entry->dateText = BLWString();
  entry->isNew = true;
  entry->path = JoinFolder(folder, BLWString::FromFormat(u"savegame%02d.ksv", slot));
  entry->header.version = kSaveGameVersion;
  BLWString comment;
  GetDefaultSaveGameComment(comment);
  entry->header.SetComment(comment);
  entry->header.bytesPerPixel = 3;
  if (zq_make_screenshot.GetBool() && gTrvSaveListThumbnailSource != nullptr) {
    int width = 0, height = 0, bytesPerPixel = 0;
    // The source writes straight into the entry's pixels. Width and height are filled in only for
    // a full picture; otherwise they stay 0 from Clear, and HasThumbnail answers false.
    if (gTrvSaveListThumbnailSource(entry->header.pixels, width, height, bytesPerPixel) == kSaveGameThumbnailBytes) {
      entry->header.width = kSaveGameThumbnailWidth;
      entry->header.height = kSaveGameThumbnailHeight;
      entry->header.bytesPerPixel = 3;
    }
  }
  // Read back from the header, not from the default text, so the box starts with the comment as
  // cut to 255 characters.
  mEditState.text = entry->header.GetComment();
  ResetEditCursor();
  mEntries.PushFront(entry);
  // The insertion moved the other entries up by one, so index 0 is the new one only from here on.
  SetSelected(0);
  Refresh(true);
}

void UITrvSaveGameList::CancelNewEntry() {
  if (!mEditing) return;
  mEditing = false;
  ClearSelection();
  // The flag check spares a real file when BeginNewEntry added no row, and an entry that ApplyEdit
  // has already accepted.
  if (mEntries.GetCount() > 0 && mEntries[0]->isNew) {
    DeleteEntry(mEntries[0]);
    mEntries.RemoveAt(0);
  }
  Refresh(true);
}

bool UITrvSaveGameList::ApplyEdit() {
  SaveGameEntry* entry = GetSelectedEntry();
  if (entry == nullptr) return false;
  const BLWString comment = entry->header.GetComment();
  BLWString edited = mEditState.text;
  // Cut before comparing, so a longer text whose first 255 characters equal the stored comment
  // counts as unchanged.
  if (edited.GetLength() > kTrvSaveListCommentCharacters) edited = edited.Left(kTrvSaveListCommentCharacters);
  const bool changed = !(edited == comment);
  if (changed) entry->header.SetComment(edited);
  // The time is renewed even when the comment did not change; the return value speaks of the
  // comment alone.
  entry->header.creationTime = BLLocalFileTimeNow();
  entry->isNew = false;
  return changed;
}

SaveGameEntry* UITrvSaveGameList::GetEntry(int index) const {
  if (index < 0 || index >= mEntries.GetCount()) return nullptr;
  return mEntries[index];
}

// The entry stays listed after a successful delete; a Refresh is needed to drop its row and to
// free its number for a new save.
bool UITrvSaveGameList::DeleteEntryFile(int index) {
  const SaveGameEntry* entry = GetEntry(index);
  // Only a file this list found in its folder is deleted.
  if (entry == nullptr || entry->isNew || entry->path.IsEmpty()) return false;
  return BLFileSystem::Delete(entry->path.GetText(), true);
}

// ---------------------------------------------------------------------------------------------
// The rows

bool UITrvSaveGameListElement::PostLoad() {
  TrvLayoutBinder bind(*this, UITrvSaveGameList::kRowType);
  bind.Required("btnSelect", mSelect);
  bind.Required("bmpScreenshot", mScreenshot);
  bind.Required("textNameNormal", mNameNormal);
  bind.Required("textNameSelected", mNameSelected);
  bind.Required("textNumberNormal", mNumberNormal);
  bind.Required("textNumberSelected", mNumberSelected);
  mDateNormal = bind.Optional<UIStaticText>("textDateNormal");
  mDateSelected = bind.Optional<UIStaticText>("textDateSelected");
  mTimeNormal = bind.Optional<UIStaticText>("texttimeNormal");
  mTimeSelected = bind.Optional<UIStaticText>("textTimeSelected");
  bind.Required("bmpSelectedBG", mSelectedBackground);
  bind.Required("editName", mEdit);
  // The box starts asleep, so Update copies nothing from it until SetItem wakes it for editing.
  if (mEdit != nullptr) TrvSaveListSetAwake(mEdit, false);
  return bind.Ok();
}

UITrvSaveGameList* UITrvSaveGameListElement::List() const { return dynamic_cast<UITrvSaveGameList*>(GetParent()); }

void UITrvSaveGameListElement::SetItem(UIList* list, int index, int row, bool selected) {
  auto* saves = dynamic_cast<UITrvSaveGameList*>(list);
  const SaveGameEntry* entry = saves != nullptr ? saves->GetEntry(index) : nullptr;
  if (entry != nullptr && mSelect != nullptr) {
    const BLWString comment = entry->header.GetComment();
    const BLWString number = BLWString::FromFormat(u"%i", index + 1);
    // A pair is used only when both of its texts exist, so a layout with just one leaves that one
    // untouched.
    const bool dates = mDateNormal != nullptr && mDateSelected != nullptr;
    const bool times = mTimeNormal != nullptr && mTimeSelected != nullptr;
    if (!selected) {
      TrvSaveListShowInPair(mNameNormal, mNameSelected, false, comment);
      TrvSaveListShowInPair(mNumberNormal, mNumberSelected, false, number);
      if (dates) TrvSaveListShowInPair(mDateNormal, mDateSelected, false, entry->dateText);
      if (times) TrvSaveListShowInPair(mTimeNormal, mTimeSelected, false, entry->timeText);
      TrvSaveListSetAwake(mSelectedBackground, false);
      TrvSaveListSetAwake(mEdit, false);
    } else {
      const bool editing = saves->IsEditing() && saves->GetSelectedEntry() != nullptr;
      TrvSaveListSetAwake(mNameNormal, false);
      if (editing) {
        // The edit restarts with this row's comment: an existing savegame picked while editing
        // is overwritten by the next save.
        UITextEditState state = saves->GetEditState();
        state.text = comment;
        // The caret comes from the previous text: position 10 becomes 4 when the new comment has
        // four characters.
        state.caret = std::clamp(state.caret, 0, comment.GetLength());
        TrvSaveListSetAwake(mEdit, true);
        mEdit->RestoreState(state);
        // Writes the restored text back to the list at once, so ApplyEdit sees this row's comment
        // even before the next Update. Each refill of the row while editing therefore replaces
        // typed text that was not yet applied.
        mEdit->SaveState(saves->GetEditState());
        TrvSaveListSetAwake(mNameSelected, false);
      } else {
        TrvSaveListSetAwake(mEdit, false);
        mNameSelected->SetText(comment);
        TrvSaveListSetAwake(mNameSelected, true);
      }
      TrvSaveListShowInPair(mNumberNormal, mNumberSelected, true, number);
      if (dates) TrvSaveListShowInPair(mDateNormal, mDateSelected, true, entry->dateText);
      if (times) TrvSaveListShowInPair(mTimeNormal, mTimeSelected, true, entry->timeText);
      TrvSaveListSetAwake(mSelectedBackground, true);
    }
    // The path depends on the row, not the item, so it stays right when the row later shows
    // another entry.
    if (!mScreenshotSet) {
      // The row's own picture; the bitmap element warns when the data has none.
      mScreenshotSet = true;
      mScreenshotPath = BLWString::FromFormat(u"base:Textures/Buffer/savegame%02d.dds", row);
      mScreenshot->SetBitmap(mScreenshotPath, false);
    }
  }
  UIListElement::SetItem(list, index, row, selected);
}

void UITrvSaveGameListElement::Update() {
  UIListElement::Update();
  // Only the awake box may write the shared edit state; a sleeping box of another row would
  // overwrite the typed text with its own.
  if (mEdit == nullptr || mEdit->IsSleeping()) return;
  if (UITrvSaveGameList* list = List()) mEdit->SaveState(list->GetEditState());
}

bool UITrvSaveGameListElement::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mSelect) {
    UITrvSaveGameList* list = List();
    if (list != nullptr && list->GetEntry(GetItemIndex()) != nullptr) {
      // Read before SetSelected changes it, so the row that loses the selection can be redrawn in
      // its normal look.
      const int previous = list->GetSelected();
      list->SetSelected(GetItemIndex());
      list->UpdateElement(previous);
      list->UpdateElement(GetItemIndex());
    }
    // The press counts as handled even when the row has no entry.
    return true;
  }
  return UIListElement::HandleEvent(event);
}
