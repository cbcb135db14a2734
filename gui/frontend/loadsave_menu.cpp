/*
 * Turns clicks in the savegame menu into delayed actions and keeps the thumbnail in step with the
 * list. Back and load only record a pending action and start the closing slide; Update carries it
 * out once the slide has ended. Delete goes through a modal notice instead, whose answer returns
 * to HandleEvent. While nothing is due, Update compares the selected row with the last previewed
 * one and reads a file header only when they differ. The list, thumb and child pointers hold only
 * between Bind and Unbind, so the methods test them before use.
 */
#include "gui/frontend/loadsave_menu.h"

#include <cstring>

#include "app/bitmap_manager.h"
#include "app/savegame.h"
#include "engine/render/device.h"
#include "engine/render/texture.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/savegame_list.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

CTrvLoadSaveMenu::HeaderReader gTrvLoadSaveHeaderReader = nullptr;

bool TrvLoadSaveReadHeader(const char16_t* fileName, uint8_t* header) {
  // The reader is chosen at each call, so a change through SetHeaderReader takes effect with the
  // next preview.
  return (gTrvLoadSaveHeaderReader != nullptr ? gTrvLoadSaveHeaderReader : &ReadSaveGameHeader)(fileName, header);
}

}  // namespace

// The bound children of the layout. Apart from grouping the pointers, the object's existence tells
// the other methods that the menu is bound.
struct CTrvLoadSaveMenu::Children {
  TrvButtonPair back;
  TrvButtonPair load;
  TrvButtonPair remove;
  UIGeneralButton* scrollDown = nullptr;
  UIGeneralButton* scrollUp = nullptr;
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* right = nullptr;
  UIElement* box = nullptr;

  static bool IsIn(const TrvButtonPair& pair, const UIElement* sender) {
    // Either half of a pair can send the click. The null test comes first because a null sender
    // would otherwise match a member that is still null.
    return sender != nullptr && (sender == pair.button || sender == pair.caption);
  }
};

CTrvLoadSaveMenu::CTrvLoadSaveMenu() : CTrvMenuScreen(kScreenName, kLayoutFile) {
  // The device's callback lists now refer to this object, so the destructor must deregister from
  // both.
  eng::GetDeviceCallbacks().OnReleaseResources.Register(this);
  eng::GetDeviceCallbacks().OnRestoreResources.Register(this);
}

CTrvLoadSaveMenu::~CTrvLoadSaveMenu() {
  eng::GetDeviceCallbacks().OnReleaseResources.Deregister(this);
  eng::GetDeviceCallbacks().OnRestoreResources.Deregister(this);
  ReleasePreview();
}

void CTrvLoadSaveMenu::SetHeaderReader(HeaderReader reader) { gTrvLoadSaveHeaderReader = reader; }

bool CTrvLoadSaveMenu::Bind(CTrvMenuBinder& bind) {
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.back = bind.Pair(kBack);
  c.load = bind.Pair(kLoad);
  c.remove = bind.Pair(kDelete);
  c.scrollDown = bind.Required<UIGeneralButton>("btnScrollDown");
  c.scrollUp = bind.Required<UIGeneralButton>("btnScrollUp");
  mList = bind.Required<UITrvSaveGameList>("listSavegames");
  mThumb = bind.Required<UIStaticBitmap>("SavegameThumb");
  c.topLeft = bind.Required<UIElement>("LoadSaveSliderTopLeft");
  c.downLeft = bind.Required<UIElement>("LoadSaveSliderDownLeft");
  c.right = bind.Required<UIElement>("LoadSaveRightSlider");
  c.box = bind.Required<UIElement>("loadsavemenu");
  // A missing child ends the binding here, before the lines below dereference the pointers.
  if (!bind.Ok()) return false;
  // Widths and rest positions are measured before the opening animation moves anything; later
  // animations use them as their targets.
  mButtonFullWidth = c.back.button->GetWidth();
  mTopLeftRestX = TrvMenuX(c.topLeft);
  mRightRestX = TrvMenuX(c.right);
  Centre(c.box);
  mBoxWidth = c.box->GetWidth();
  PlayOpenAnimation(true);
  return true;
}

void CTrvLoadSaveMenu::Unbind() {
  // Must run while mThumb still points at the widget, so that the thumb lets go of the bitmap
  // before it is released.
  ReleasePreview();
  mChildren.reset();
  mList = nullptr;
  mThumb = nullptr;
  mTopLeftRestX = mRightRestX = mButtonFullWidth = mBoxWidth = 0.0f;
  mLastPreviewed = -1;
  ClearPendingAction();
}

void CTrvLoadSaveMenu::ShowDialog() {
  // Read before the base call opens the menu: only a change from closed to open reads the folder
  // again, not a repeated call on an open menu.
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::ShowDialog();
  if (wasOpen || !IsOpen() || mList == nullptr) return;
  mList->Refresh();
  // After a refresh the same row number can mean another file, so the next update must read its
  // header anew.
  mLastPreviewed = -1;
}

void CTrvLoadSaveMenu::PlayOpenAnimation(bool force) {
  if (mChildren != nullptr) TrvPlayThreePanelOpen(Look(), force);
}

void CTrvLoadSaveMenu::PlayCloseAnimation() {
  if (mChildren != nullptr) TrvPlayThreePanelClose(Look());
}

TrvThreePanelLook CTrvLoadSaveMenu::Look() const {
  // Callers must have checked mChildren; both animation methods do.
  const Children& c = *mChildren;
  TrvThreePanelLook look;
  look.topLeft = c.topLeft;
  look.downLeft = c.downLeft;
  look.right = c.right;
  look.upper[0] = c.load;
  look.upper[1] = c.remove;
  look.lower = c.back;
  look.topLeftRestX = mTopLeftRestX;
  look.rightRestX = mRightRestX;
  look.boxWidth = mBoxWidth;
  look.buttonFullWidth = mButtonFullWidth;
  return look;
}

bool CTrvLoadSaveMenu::IsAnimating() const {
  return mChildren != nullptr && TrvMenuAnimating(mChildren->topLeft) && TrvMenuAnimating(mChildren->downLeft);
}

void CTrvLoadSaveMenu::StartAction(const char* button) {
  SetPendingAction(button);
  PlayCloseAnimation();
}

void CTrvLoadSaveMenu::Back() {
  if (!IsOpen() || mChildren == nullptr || IsAnimating()) return;
  StartAction(kBack);
}

bool CTrvLoadSaveMenu::HandleEvent(const UIEvent& event) {
  std::string button;
  bool confirmed = false;
  // An answer from the notice is taken before anything else. It is consumed whether or not the
  // player confirmed.
  if (TakeNoticeAnswer(event, button, confirmed)) {
    if (confirmed && button == kDelete) DeleteSelected();
    return true;
  }
  if (mChildren == nullptr || mList == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  const UIElement* parent = event.sender->GetParent();
  // The double click comes from an element inside a row, so the row is the sender's parent and the
  // list its grandparent. Checking both keeps out double clicks from elsewhere in the menu.
  if (event.code == kUIEventDoubleClick && parent != nullptr &&
      dynamic_cast<const UITrvSaveGameListElement*>(parent) != nullptr && parent->GetParent() == mList) {
    StartAction(kLoad);
    return true;
  }
  if (event.code == kUIEventClick) {
    if (Children::IsIn(c.back, event.sender)) {
      StartAction(kBack);
      return true;
    }
    if (event.sender == c.scrollDown || event.sender == c.scrollUp) {
      mList->Scroll(event.sender == c.scrollDown ? 1 : -1);
      return true;
    }
    if (Children::IsIn(c.load, event.sender)) {
      // The caption stays enabled beside its disabled button: without a row nothing loads.
      if (mList->GetSelectedEntry() != nullptr) StartAction(kLoad);
      return true;
    }
    if (Children::IsIn(c.remove, event.sender)) {
      AskDelete();
      return true;
    }
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvLoadSaveMenu::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mChildren == nullptr) return;
  if (IsActionPending() && !TrvMenuAnimating(mChildren->downLeft)) {
    FinishPendingAction();
    // The action's name is read after FinishPendingAction, so that call has to leave the name in
    // place.
    if (GetPendingAction().Is(kLoad)) {
      // LoadSelected closes the menu itself, and only on success, so the Close below must not be
      // reached for a load.
      LoadSelected();
      return;
    }
    Close();
    const char* campaign = CTrvMainMenu::IsKalenMode() ? CTrvMainMenu::kCampaignMenu : CTrvMainMenu::kCampaignMenuPelan;
    if (CTrvBaseWindow* screen = FrontEnd::FindScreen(campaign)) screen->ShowDialog();
    return;
  }
  UpdatePreview();
}

void CTrvLoadSaveMenu::SetActionButtonsEnabled(bool enabled) {
  if (mChildren == nullptr) return;
  // Only the buttons are switched and not their captions, which is why a click on load tests the
  // selection again.
  for (UIDualButton* button : {mChildren->load.button, mChildren->remove.button}) {
    if (button == nullptr) continue;
    if (enabled)
      button->Enable();
    else
      button->Disable();
  }
}

void CTrvLoadSaveMenu::UpdatePreview() {
  if (mList == nullptr) return;
  // An index without an entry behind it is treated as no selection.
  const int selected = mList->GetSelectedEntry() != nullptr ? mList->GetSelected() : -1;
  if (selected < 0) {
    SetActionButtonsEnabled(false);
    // The picture of a row no longer selected (a deleted file's among them) gives way to grey.
    if (mLastPreviewed >= 0) {
      // Also keeps the grey picture from being written again on each update, since the test above
      // then fails.
      mLastPreviewed = -1;
      if (mPreview != nullptr) {
        BuildPreviewPicture(nullptr, mPicture);
        mPreview->UpdateRect(0, 0, kPreviewWidth, kPreviewHeight, mPicture.data(), kPreviewWidth);
      }
    }
    return;
  }
  // With row 0 shown and row 2 selected, 2 differs from 0 and the header is read; at the next
  // update both are 2 and nothing is read.
  if (selected != mLastPreviewed) ShowPreview(selected);
}

void CTrvLoadSaveMenu::BuildPreviewPicture(const uint8_t* headerBlock, std::vector<uint8_t>& picture) {
  picture.assign(kPreviewBytes, kPlaceholderGrey);
  // The placeholder is opaque: a grey alpha would let the frame behind show through instead.
  for (std::size_t i = 3; i < picture.size(); i += 4) picture[i] = 255;
  if (headerBlock == nullptr) return;
  SaveGameHeaderInfo info;
  ParseSaveGameHeader(headerBlock, info);
  // The loop below reads a fixed 250 × 166 × 3 = 124500 bytes, so a thumbnail of any other shape
  // keeps the placeholder.
  if (info.width != kPreviewWidth || info.height != kPreviewHeight || info.bytesPerPixel != 3) return;
  const uint8_t* from = info.pixels;
  uint8_t* to = picture.data();
  // The header's blue, green, red become the texture's red, green, blue with an opaque alpha.
  for (int i = 0; i < kPreviewWidth * kPreviewHeight; ++i, from += 3, to += 4) {
    // Source bytes 10, 20, 30 become 30, 20, 10, 255.
    to[0] = from[2];
    to[1] = from[1];
    to[2] = from[0];
    to[3] = 255;
  }
}

void CTrvLoadSaveMenu::ShowPreview(int row) {
  // Noted before the file is read, so an unreadable one is tried once and not again at each
  // update.
  mLastPreviewed = row;
  const SaveGameEntry* entry = mList->GetEntry(row);
  std::vector<uint8_t> header(kSaveGameHeaderSize);
  const bool read = entry != nullptr && TrvLoadSaveReadHeader(entry->path.GetText(), header.data());
  BuildPreviewPicture(read ? header.data() : nullptr, mPicture);
  // Texture and bitmap are made only while the thumb shows nothing; later selections just rewrite
  // the texture. If creating the texture fails, mPreview stays null and the next selection tries
  // again.
  if (mThumb != nullptr && mThumb->GetBitmap() == nullptr) {
    if (mPreview == nullptr) {
      auto texture = std::make_shared<eng::Texture>(kPreviewName);
      if (texture->Create2D(kPreviewWidth, kPreviewHeight, eng::TextureFormat::RGBA8)) mPreview = texture;
    }
    BitmapManager* bitmaps = BitmapManager::Get();
    if (mPreview != nullptr && bitmaps != nullptr && mPreviewBitmap == nullptr)
      mPreviewBitmap = bitmaps->CreateBitmapFromTexture(mPreview);
    if (mPreviewBitmap != nullptr) mThumb->SetBitmapObject(mPreviewBitmap, true);
  }
  if (mPreview != nullptr) mPreview->UpdateRect(0, 0, kPreviewWidth, kPreviewHeight, mPicture.data(), kPreviewWidth);
  // Enabled even when the header could not be read, so a row with a grey picture can still be
  // deleted.
  SetActionButtonsEnabled(true);
}

void CTrvLoadSaveMenu::ReleasePreview() {
  // The order matters: the thumb lets go first, then the bitmap is released, then the texture it
  // was made from.
  if (mThumb != nullptr && mThumb->GetBitmap() == mPreviewBitmap) mThumb->SetBitmapObject(nullptr, false);
  if (mPreviewBitmap != nullptr) {
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(mPreviewBitmap);
    mPreviewBitmap = nullptr;
  }
  // Textures are shared: the last holder letting go frees this one.
  mPreview.reset();
}

void CTrvLoadSaveMenu::OnHandleCallback(eng::CallbackData& data) {
  if (data.sender == &eng::GetDeviceCallbacks().OnReleaseResources) {
    // mLastPreviewed stays as it is, so an unchanged selection does not make the texture again
    // before the restore notice arrives.
    ReleasePreview();
  } else if (data.sender == &eng::GetDeviceCallbacks().OnRestoreResources) {
    // The next update makes the preview of the selection again.
    mLastPreviewed = -1;
  }
}

bool CTrvLoadSaveMenu::LoadSelected() {
  const SaveGameEntry* entry = mList != nullptr ? mList->GetSelectedEntry() : nullptr;
  // The load is tried before any menu closes, so a failure leaves the front end as it was.
  if (entry == nullptr || !LoadGame(entry->path.GetText())) {
    // Nothing was loaded: the menu stays, its panels come back.
    ClearPendingAction();
    // Forced, because the closing slide has already moved the panels out.
    PlayOpenAnimation(true);
    return false;
  }
  if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get()) {
    mainMenu->StopMusic();
    if (mainMenu->IsOpen()) mainMenu->Close();
  }
  Close();
  return true;
}

void CTrvLoadSaveMenu::AskDelete() {
  if (mList == nullptr || mList->GetSelectedEntry() == nullptr) return;
  // HandleEvent compares the answer's name with kDelete, so it has to be set before the question
  // is asked.
  NoticePending().Set(kDelete);
  FrontEnd::GetMenuNotice().Ask(BLWString(u"ID_LOADSAVE_REALLYDELETE"), true, this, BLWString());
}

void CTrvLoadSaveMenu::DeleteSelected() {
  if (mList == nullptr) return;
  // Only the file of the selected listed entry; the list keeps whatever the refresh finds.
  mList->DeleteEntryFile(mList->GetSelected());
  mList->Refresh();
}
