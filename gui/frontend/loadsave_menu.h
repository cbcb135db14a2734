// CTrvLoadSaveMenu: the front-end screen that lists the player's savegames (the save-game list,
// gui/hud/savegame_list.h), shows the selected one's thumbnail, and loads or deletes it. The
// campaign menus open it with their load entry; its back button returns to the campaign menu of
// the current edition look, and a load leaves the front end for the loading screen.
//
// Its panels slide in when it opens; back, load and a double click on a row slide them out, and
// the pressed action runs once the lower-left panel has stopped (a later press replaces the
// waiting one). Delete asks first and keeps the menu open.
//
// The preview is the texture "loadsave_preview" (250 × 166, one byte per channel and an opaque
// alpha), made on first use, filled from the selected file's header whenever the selection
// changes (opaque dark grey 64 for a missing or foreign thumbnail) and released when the menu closes or
// the drawing device lets its resources go. One instance for the run (a static screen of the
// front end). Durations and delays are milliseconds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/callback.h"
#include "gui/frontend/menu_screen.h"

class ScreenBitmap;
class UIGeneralButton;
class UIStaticBitmap;
class UITrvSaveGameList;

namespace eng {
class Texture;
}

class CTrvLoadSaveMenu final : public CTrvMenuScreen, public eng::CallbackHandler {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/LoadSave/loadsavemenu.xml";
  static constexpr const char* kScreenName = "CTrvLoadSaveMenu";
  static constexpr const char* kPreviewName = "loadsave_preview";
  static constexpr int kPreviewWidth = 250;
  static constexpr int kPreviewHeight = 166;
  static constexpr int kPreviewBytes = kPreviewWidth * kPreviewHeight * 4;
  static constexpr uint8_t kPlaceholderGrey = 64;
  static constexpr const char* kBack = "LoadSaveBtnBack";
  static constexpr const char* kLoad = "LoadSaveBtnLoadGame";
  static constexpr const char* kDelete = "LoadSaveBtnDelete";

  // Registers with the drawing device's notifications.
  CTrvLoadSaveMenu();
  ~CTrvLoadSaveMenu() override;

  // Opens; each opening reads the save folder again and forgets the shown preview.
  void ShowDialog() override;
  // Escape: back, while the menu is open and its panels stand still.
  void Back() override;
  // The waiting action once the lower-left panel stopped, then the preview of the selection.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  // The device's resources go: the preview goes with them (made again once they are back).
  void OnHandleCallback(eng::CallbackData& data) override;

  // The open choreography (only when forced or the top-left panel is not at rest).
  void PlayOpenAnimation(bool force);
  // The close choreography (nothing when the top-left panel is already out of sight).
  void PlayCloseAnimation();
  // The panels, pairs and places the animations move.
  TrvThreePanelLook Look() const;
  // Both the top-left and the lower-left panel slide, resize or fade.
  bool IsAnimating() const;

  // Loads the selected savegame through the savegame loader; on success the menu music stops
  // and the main menu and this menu close. A load that fails keeps the menus, the panels come
  // back and the loader has logged why.
  bool LoadSelected();
  // The question "ID_LOADSAVE_REALLYDELETE" (modal, this menu its owner); nothing without a
  // selection.
  void AskDelete();
  // Deletes the selected listed file and reads the folder again.
  void DeleteSelected();

  // The 250 × 166 picture of four bytes per pixel (red, green, blue, 255) made from a header
  // block; opaque dark grey (64, 64, 64, 255) when the block is null or its thumbnail is not
  // 250 × 166 × 3.
  static void BuildPreviewPicture(const uint8_t* headerBlock, std::vector<uint8_t>& picture);

  // The header reader the preview uses (tests count its calls); null restores the savegame
  // header reader.
  using HeaderReader = bool (*)(const char16_t* fileName, uint8_t* header);
  static void SetHeaderReader(HeaderReader reader);

  UITrvSaveGameList* GetList() const { return mList; }
  UIStaticBitmap* GetThumb() const { return mThumb; }
  int GetLastPreviewedRow() const { return mLastPreviewed; }
  const std::shared_ptr<eng::Texture>& GetPreviewTexture() const { return mPreview; }
  // The picture last written into the preview texture.
  const std::vector<uint8_t>& GetPreviewPicture() const { return mPicture; }
  float GetButtonFullWidth() const { return mButtonFullWidth; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  struct Children;
  void StartAction(const char* button);
  void UpdatePreview();
  void ShowPreview(int row);
  void ReleasePreview();
  void SetActionButtonsEnabled(bool enabled);

  std::unique_ptr<Children> mChildren;
  UITrvSaveGameList* mList = nullptr;
  UIStaticBitmap* mThumb = nullptr;
  std::shared_ptr<eng::Texture> mPreview;
  ScreenBitmap* mPreviewBitmap = nullptr;  // owned, shown by the thumb
  std::vector<uint8_t> mPicture;
  float mTopLeftRestX = 0.0f;
  float mRightRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mBoxWidth = 0.0f;
  int mLastPreviewed = -1;
};
