// CTrvGameFiles: the screen over a running mission that loads, saves and deletes savegames (the
// in-game menu opens it in load or in save mode). It lists the save folder with the save-game
// list (gui/hud/savegame_list.h), shows the selected savegame's screenshot, comment and date,
// and asks through the notice dialog before it overwrites or deletes a file. The game stays
// paused under the plain pause page while the screen is up; back, a load and a save that worked
// resume it and hide the screen. A save or a load that fails keeps the screen up and the files
// as they were (the log says why).
//
// The preview is the texture "gamefiles_preview" (250 × 166, four bytes per pixel, opaque), made
// on first use and filled whenever the selection changes: the header's screenshot, or a uniform
// grey 64 for a header that cannot be read or holds a picture of another size. The texture goes
// when the screen's children go and when the drawing device lets its resources go.
//
// The interface's start-up makes the one instance (open and asleep); hidden, it sleeps. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "gui/frontend/menu_screen.h"

class ScreenBitmap;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;
class UITrvSaveGameList;

namespace eng {
class Texture;
}

class CTrvGameFiles final : public CTrvMenuScreen, public eng::CallbackHandler {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Gamefiles/gamefiles.xml";
  static constexpr const char* kScreenName = "CTrvGameFiles";
  static constexpr const char* kPreviewName = "gamefiles_preview";
  static constexpr int kPreviewWidth = 250;
  static constexpr int kPreviewHeight = 166;
  static constexpr int kPreviewBytes = kPreviewWidth * kPreviewHeight * 4;
  static constexpr uint8_t kPlaceholderGrey = 64;
  static constexpr int kModeSave = 0;
  static constexpr int kModeLoad = 1;
  static constexpr const char* kOverwriteQuestion = "ID_LOADSAVE_REALLYOVERWRITE";
  static constexpr const char* kDeleteQuestion = "ID_LOADSAVE_REALLYDELETE";

  CTrvGameFiles();
  ~CTrvGameFiles() override;

  // The game files screen of the running program (null while the interface has none).
  static CTrvGameFiles* Get();

  // Wakes the screen over the paused game (plain pause page) in load mode: the folder read
  // again, no new-save row.
  void ShowLoad();
  // The same in save mode, with the new-save row at the front and selected.
  void ShowSave();
  // Hides the screen (it sleeps).
  void Hide();
  // Escape: what "back" does.
  void Back() override;
  // The preview, the texts and the buttons by the selection and the mode.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  // The device's resources go: the preview goes with them (made again on the next selection).
  void OnHandleCallback(eng::CallbackData& data) override;

  // Back: the game resumes when it is paused; the screen hides while the mission still runs.
  void GoBack();
  // Saves to the selected entry (its edited comment, else the default comment); hides and
  // resumes on success, stays up on failure. False when nothing was written.
  bool SaveSelected();
  // Deletes the selected listed file; a new-save row being edited stays at the front.
  void DeleteSelected();

  bool IsUp() const { return IsOpen() && !IsSleeping(); }
  int GetMode() const { return mMode; }
  int GetLastShown() const { return mLastShown; }
  UITrvSaveGameList* GetList() const { return mList; }
  UIGeneralButton* GetButton(const char* name) const;
  UIStaticText* GetMissionText() const { return mMission; }
  UIStaticText* GetDateText() const { return mDate; }
  UIStaticText* GetTitle() const { return mTitle; }
  const std::shared_ptr<eng::Texture>& GetPreviewTexture() const { return mPreview; }
  // The picture last written into the preview texture.
  const std::vector<uint8_t>& GetPreviewPicture() const { return mPicture; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  // The screen stands over the paused game, not over the menu video.
  bool UsesBackground() const override { return false; }

 private:
  void Show(int mode);
  void ShowSelection(int row);
  void SetButtonsForSelection(int row);
  void ReleasePreview();
  static void SetEnabled(UIGeneralButton* button, bool enabled);

  UITrvSaveGameList* mList = nullptr;
  UIStaticBitmap* mThumb = nullptr;
  UIGeneralButton* mLoad = nullptr;
  UIGeneralButton* mSave = nullptr;
  UIGeneralButton* mDelete = nullptr;
  UIGeneralButton* mBack = nullptr;
  UIGeneralButton* mDown = nullptr;
  UIGeneralButton* mUp = nullptr;
  UIStaticText* mMission = nullptr;
  UIStaticText* mDate = nullptr;
  UIStaticText* mTitle = nullptr;
  std::shared_ptr<eng::Texture> mPreview;
  ScreenBitmap* mPreviewBitmap = nullptr;  // owned, shown by the thumb
  std::vector<uint8_t> mPicture;
  int mMode = kModeLoad;
  int mLastShown = -1;
};
