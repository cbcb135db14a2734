/*
 * Keeps the savegame screen in step with the list by comparing the selected row with mLastShown in
 * every Update. A changed row rebuilds the preview, the texts and the enabled buttons; code that
 * makes the shown data stale sets mLastShown to -1, and the next Update does the work again.
 * Clicks act on the list's selected entry, and an overwrite or a delete goes through the shared
 * notice, whose answer comes back into HandleEvent under the word stored with NoticePending. The
 * element pointers hold only between Bind and Unbind, so the methods that use the list test mList
 * first.
 */
#include "gui/frontend/game_files.h"

#include "app/bitmap_manager.h"
#include "app/savegame.h"
#include "baselib/console.h"
#include "baselib/stringtable.h"
#include "engine/render/device.h"
#include "engine/render/texture.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/ingame_neighbours.h"
#include "gui/frontend/loadsave_menu.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/savegame_list.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

CTrvGameFiles::CTrvGameFiles() : CTrvMenuScreen(kScreenName, kLayoutFile) {
  // Registered for the object's whole life, so a device release reaches the preview while the
  // screen sleeps too.
  eng::GetDeviceCallbacks().OnReleaseResources.Register(this);
}

CTrvGameFiles::~CTrvGameFiles() {
  // Deregistered first, so that no release callback reaches the object while it is being taken
  // down.
  eng::GetDeviceCallbacks().OnReleaseResources.Deregister(this);
  ReleasePreview();
}

// The interface holds the screen by another type; the cast gives null both for a null pointer and
// for an object of another class.
CTrvGameFiles* CTrvGameFiles::Get() { return dynamic_cast<CTrvGameFiles*>(TRVInterface::gGameFiles); }

bool CTrvGameFiles::Bind(CTrvMenuBinder& bind) {
  mList = bind.Required<UITrvSaveGameList>("listSavegames");
  mThumb = bind.Required<UIStaticBitmap>("SavegameThumb");
  mLoad = bind.Required<UIGeneralButton>("load");
  mSave = bind.Required<UIGeneralButton>("save");
  mDelete = bind.Required<UIGeneralButton>("delete");
  mBack = bind.Required<UIGeneralButton>("back");
  mMission = bind.Required<UIStaticText>("textMission");
  mDate = bind.Required<UIStaticText>("textDate");
  mDown = bind.Required<UIGeneralButton>("btnDown");
  mUp = bind.Required<UIGeneralButton>("btnUp");
  mTitle = bind.Required<UIStaticText>("HeaderTitleLoadSave");
  UIElement* box = bind.Required<UIElement>("gamefiles");
  // After a failed lookup some of the pointers above may be null, so the list and the box are used
  // only past this test.
  if (!bind.Ok()) return false;
  mList->Refresh();
  Centre(box);
  mLastShown = -1;
  return true;
}

void CTrvGameFiles::Unbind() {
  // Must come before mThumb is cleared: the bitmap is taken off the thumb through that pointer.
  ReleasePreview();
  mList = nullptr;
  mThumb = nullptr;
  mLoad = mSave = mDelete = mBack = mDown = mUp = nullptr;
  mMission = mDate = mTitle = nullptr;
  mLastShown = -1;
}

UIGeneralButton* CTrvGameFiles::GetButton(const char* name) const {
  // A null name becomes the empty string, which matches no button and so gives null.
  const std::string id = name != nullptr ? name : "";
  if (id == "load") return mLoad;
  if (id == "save") return mSave;
  if (id == "delete") return mDelete;
  if (id == "back") return mBack;
  if (id == "btnDown") return mDown;
  if (id == "btnUp") return mUp;
  return nullptr;
}

void CTrvGameFiles::Show(int mode) {
  ShowDialog();
  // Tested before the pause, so that a screen that did not open leaves the game running.
  if (!IsOpen() || mList == nullptr) return;
  CTrvInGameNeighbours::Get().PauseWithPlainPausePage();
  // Above the pause page that now covers the game.
  BringToFront();
  mMode = mode;
  UIGeneralButton* shown = mode == kModeLoad ? mLoad : mSave;
  UIGeneralButton* hidden = mode == kModeLoad ? mSave : mLoad;
  hidden->Sleep();
  shown->WakeUp();
  mList->SetFirstVisible(0);
  // The list is read before the new-save row is added or dropped, the same order as in
  // DeleteSelected.
  mList->Refresh();
  if (mode == kModeLoad)
    mList->CancelNewEntry();
  else
    mList->BeginNewEntry();
  // Row 0 may now stand for another file than the one last shown, so equal row numbers prove
  // nothing here.
  mLastShown = -1;
  mTitle->SetTextId(BLWString(mode == kModeLoad ? u"ID_LOAD_SAVEGAME" : u"ID_SAVE_LOADSAVE"));
}

void CTrvGameFiles::ShowLoad() { Show(kModeLoad); }
void CTrvGameFiles::ShowSave() { Show(kModeSave); }

void CTrvGameFiles::Hide() {
  // Sleeping instead of closing keeps the layout open for the next Show.
  if (IsOpen()) Sleep();
}

void CTrvGameFiles::Back() {
  if (IsUp()) GoBack();
}

// The game resumes first, then the screen decides whether to hide. Without a mission, or with an
// end state other than 0, it stays up.
void CTrvGameFiles::GoBack() {
  CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  if (game.IsGamePaused()) game.ResumeFromPausePage();
  if (game.HasMission() && game.GetMissionEndState() == 0) Hide();
}

void CTrvGameFiles::SetEnabled(UIGeneralButton* button, bool enabled) {
  if (button == nullptr) return;
  // Changes the button only when its state differs, because Update comes here in every frame while
  // nothing is selected.
  if (enabled && button->IsDisabled())
    button->Enable();
  else if (!enabled && !button->IsDisabled())
    button->Disable();
}

void CTrvGameFiles::Update() {
  CTrvMenuScreen::Update();
  if (!IsUp() || mList == nullptr) return;
  // The row number counts only when an entry stands behind it; otherwise -1 means no selection.
  const int selected = mList->GetSelectedEntry() != nullptr ? mList->GetSelected() : -1;
  if (selected < 0) {
    SetEnabled(mLoad, false);
    SetEnabled(mSave, false);
    SetEnabled(mDelete, false);
    mMission->SetText(BLWString());
    mDate->SetText(BLWString());
    // Lets the same row be shown again later: if row 2 loses the selection and gets it back, 2
    // differs from -1 and the texts just cleared are filled in.
    mLastShown = -1;
    return;
  }
  // The usual frame ends here, so the savegame's header is read only when the selection changes.
  if (selected == mLastShown) return;
  ShowSelection(selected);
  SetButtonsForSelection(selected);
}

void CTrvGameFiles::ShowSelection(int row) {
  // Noted before the file is read, so a header that cannot be read is tried once and not in every
  // frame.
  mLastShown = row;
  const SaveGameEntry* entry = mList->GetEntry(row);
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  // A new row has no file yet: its preview is the grey one.
  const bool read = entry != nullptr && !entry->isNew && ReadSaveGameHeader(entry->path.GetText(), header.data());
  // The header's picture, or grey for a damaged header or a picture of another size.
  CTrvLoadSaveMenu::BuildPreviewPicture(read ? header.data() : nullptr, mPicture);
  // If the texture cannot be created, mPreview stays null; the texts are still set, and the next
  // change of selection tries again.
  if (mPreview == nullptr) {
    auto texture = std::make_shared<eng::Texture>(kPreviewName);
    if (texture->Create2D(kPreviewWidth, kPreviewHeight, eng::TextureFormat::RGBA8)) mPreview = texture;
  }
  BitmapManager* bitmaps = BitmapManager::Get();
  if (mPreview != nullptr && bitmaps != nullptr && mPreviewBitmap == nullptr)
    mPreviewBitmap = bitmaps->CreateBitmapFromTexture(mPreview);
  if (mPreviewBitmap != nullptr && mThumb->GetBitmap() != mPreviewBitmap) mThumb->SetBitmapObject(mPreviewBitmap, true);
  // The whole picture is written each time, so nothing of the previously selected savegame remains
  // in the texture.
  if (mPreview != nullptr) mPreview->UpdateRect(0, 0, kPreviewWidth, kPreviewHeight, mPicture.data(), kPreviewWidth);
  if (entry != nullptr) {
    mMission->SetText(entry->header.GetComment());
    mDate->SetText(entry->isNew ? BLWString() : entry->dateText + BLWString(u" ") + entry->timeText);
  }
}

void CTrvGameFiles::SetButtonsForSelection(int row) {
  // Exactly one of load and save is enabled, matching the button that Show woke for the mode.
  if (mMode == kModeLoad) {
    SetEnabled(mLoad, true);
    SetEnabled(mSave, false);
    SetEnabled(mDelete, mList->GetItemCount() > 0);
    return;
  }
  SetEnabled(mLoad, false);
  SetEnabled(mSave, true);
  // The new-save row has no file to delete.
  const SaveGameEntry* entry = mList->GetEntry(row);
  SetEnabled(mDelete, entry != nullptr && !entry->isNew);
}

// Works from the user to the owner: the thumb lets go of the bitmap, the manager releases it, then
// the texture goes. Each step tests its pointer, so a second call does no harm.
void CTrvGameFiles::ReleasePreview() {
  if (mThumb != nullptr && mPreviewBitmap != nullptr && mThumb->GetBitmap() == mPreviewBitmap)
    mThumb->SetBitmapObject(nullptr, false);
  if (mPreviewBitmap != nullptr) {
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(mPreviewBitmap);
    mPreviewBitmap = nullptr;
  }
  // Textures are shared: the last holder letting go frees this one.
  mPreview.reset();
  // The next Update with a selected row builds the preview again.
  mLastShown = -1;
}

void CTrvGameFiles::OnHandleCallback(eng::CallbackData& data) {
  if (data.sender == &eng::GetDeviceCallbacks().OnReleaseResources) ReleasePreview();
}

bool CTrvGameFiles::HandleEvent(const UIEvent& event) {
  std::string button;
  bool confirmed = false;
  // The notice's answer comes before the clicks. The word handed back is the one stored with
  // NoticePending().Set below, so the two spellings must stay the same.
  if (TakeNoticeAnswer(event, button, confirmed)) {
    if (confirmed && button == "delete") DeleteSelected();
    if (confirmed && button == "save") SaveSelected();
    CTrvMenuScreen::HandleEvent(event);
    return true;
  }
  // The notice closed for this screen without a waiting question: refused.
  if (event.code == kUIEventDialogClosed && event.sender == &FrontEnd::GetMenuNotice() &&
      FrontEnd::GetMenuNotice().GetOwner() == this)
    return false;
  if (event.code != kUIEventClick || !IsUp() || mList == nullptr || event.sender == nullptr)
    return CTrvMenuScreen::HandleEvent(event);
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  const SaveGameEntry* entry = mList->GetSelectedEntry();
  if (event.sender == mBack) {
    GoBack();
  } else if (event.sender == mLoad) {
    // A click with nothing selected is used up here without any effect.
    if (entry == nullptr) return true;
    // A savegame that does not load leaves the game as it was, paused under this screen.
    if (CTrvInGameNeighbours::Get().LoadSavegame(entry->path.GetText())) Hide();
  } else if (event.sender == mSave) {
    if (entry == nullptr) return true;
    const BLStringTable* strings = BLStringTable::GetInstance();
    // The question is asked only when the string table holds its text; without it the save goes
    // straight ahead.
    const bool asks = strings != nullptr && strings->Find(kOverwriteQuestion) != nullptr;
    // Only a file that exists is overwritten: the new-save row never asks.
    if (asks && !entry->isNew) {
      // Nothing is written yet: the save runs when the answer comes back as "save" and confirmed.
      NoticePending().Set("save");
      notice.Ask(BLWString(kOverwriteQuestion), false, this, BLWString());
    } else {
      SaveSelected();
    }
  } else if (event.sender == mDelete) {
    if (entry == nullptr || entry->isNew) return true;
    NoticePending().Set("delete");
    notice.Ask(BLWString(kDeleteQuestion), false, this, BLWString());
  } else if (event.sender == mDown || event.sender == mUp) {
    mList->Scroll(event.sender == mDown ? 1 : -1);
  } else {
    return CTrvMenuScreen::HandleEvent(event);
  }
  return true;
}

bool CTrvGameFiles::SaveSelected() {
  if (mList == nullptr) return false;
  SaveGameEntry* entry = mList->GetSelectedEntry();
  if (entry == nullptr) return false;
  // Kept for a failed save, which puts the flag back so that the row still counts as new for the
  // overwrite question and the delete button.
  const bool wasNew = entry->isNew;
  // Without an edited comment to take over, the entry gets the default one.
  if (!mList->ApplyEdit()) {
    BLWString comment;
    GetDefaultSaveGameComment(comment);
    entry->header.SetComment(comment);
  }
  const BLWString path = entry->path;
  const BLWString comment = entry->header.GetComment();
  if (!SaveGame(path.GetText(), comment.GetText())) {
    // The file is as it was (the save keeps an earlier one); the screen stays for another try.
    entry->isNew = wasNew;
    // Makes the next Update refresh the texts and buttons, since the entry's comment may have
    // changed above.
    mLastShown = -1;
    BLConsolePrintf("?CTrvGameFiles: the game could not be saved to '%s'", path.ToNarrow().GetText());
    return false;
  }
  // Hides whatever the mission's end state is, unlike GoBack.
  Hide();
  CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  if (game.IsGamePaused()) game.ResumeFromPausePage();
  return true;
}

void CTrvGameFiles::DeleteSelected() {
  if (mList == nullptr) return;
  const SaveGameEntry* entry = mList->GetSelectedEntry();
  if (entry == nullptr || entry->isNew) return;
  mList->DeleteEntryFile(mList->GetSelected());
  // Read before Refresh rebuilds the list, so that the new-save row can be put back afterwards.
  const bool editing = mList->IsEditing();
  mList->Refresh();
  if (editing) mList->BeginNewEntry();
  mLastShown = -1;
}
