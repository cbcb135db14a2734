// CTrvHelpTextWindow: the unit help window, which explains one kind of unit: its name, the
// equipment it carries, a picture (the turning person, or the vehicle's info picture) and two
// long texts, its purpose and its controls, shown twelve lines a page. Every text comes from the
// string tables through ids built from the unit's kind: a code per vehicle type, a word per
// person role (and the equipment the person holds). The in-game interface creates the one
// instance (TRVInterface::gHelpText); the unit info bar's and the vehicle info window's help
// buttons open it. Outside a multiplayer game it pauses the game while it is open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class EPerson;
class EVehicle;
class Prototype;
class UIEntityPreview;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

class CTrvHelpTextWindow : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/HelptextWindow/HelptextWindow.xml";
  static constexpr int kLinesPerPage = 12;
  // The long texts are wrapped this much narrower than "unitdescription".
  static constexpr float kWrapMargin = 25.0f;
  static constexpr int kKindVehicle = 0;
  static constexpr int kKindPerson = 1;

  // What the window shows of a unit kind: ids (or texts) of its name, equipment, purpose and
  // controls.
  struct Record {
    std::u16string name;
    std::u16string equipment;
    std::u16string purpose;
    std::u16string controls;
  };
  using Measure = std::function<float(const std::u16string&)>;

  // The code of a vehicle type number ("TLF" for 8); empty for a number without one.
  static const char* VehicleCode(int32_t type);
  // The equipment word of a person's equipment value ("JAWS OF LIFE" for 2); null for others.
  static const char* EquipmentWord(uint32_t equipment);
  // The records by the rules of persons and vehicles.
  static Record PersonRecord(const EPerson& person);
  static Record VehicleRecord(const EVehicle& vehicle);
  // Wraps the text into lines no wider than `width` as `measure` measures them (see the .cpp).
  static void WrapText(const std::u16string& text, float width, const Measure& measure,
                       std::vector<std::u16string>& lines);
  // Lines first..last joined; indices past the end are skipped, and so is an empty line 0.
  static std::u16string JoinLines(const std::vector<std::u16string>& lines, int first, int last);
  // 12 lines a page, at least one page.
  static int PageCount(int lines) { return lines <= 0 ? 1 : (lines - 1) / kLinesPerPage + 1; }

  // Loads and binds the layout and centres "helptextdialog"; false when the file fails or a name
  // is missing.
  bool LoadLayout() override;
  void Clear() override;
  // Closes at once; when its opening paused the game, the game resumes (also the music).
  void SetClosed() override;
  bool HandleEvent(const UIEvent& event) override;

  // Opens the window for a prototype of the kind (1 person, 0 vehicle); without a prototype, for
  // the first unit of the local player's selection. Outside a multiplayer game the game pauses.
  virtual void ShowHelp(Prototype* prototype, int kind);
  // The bitmap gets the info picture ("%sinfo.dds") of the vehicle's portrait, when it has one.
  static void SetVehiclePicture(UIStaticBitmap* bitmap, const EVehicle& vehicle);

  // What tests read.
  int GetTextMode() const { return mTextMode; }
  int GetPage() const { return mPage; }
  int GetPageCount() const { return mTextMode == 0 ? mPurposePages : mControlsPages; }
  const Record& GetPersonRecord() const { return mPersonRecord; }
  const Record& GetVehicleRecord() const { return mVehicleRecord; }
  const std::vector<std::u16string>& GetPurposeLines() const { return mPurposeLines; }
  // The game was paused by the window's opening and its closing resumes it.
  bool HasPausedGame() const { return mPausedGame; }
  UIStaticText* GetDescription() const { return mDescription; }
  UIStaticText* GetPageInfo() const { return mPageInfo; }
  UIStaticText* GetUnitName() const { return mUnitName; }
  UIStaticText* GetUnitEquipment() const { return mUnitEquipment; }
  UIStaticText* GetEquipmentHeader() const { return mEquipmentHeader; }
  UIGeneralButton* GetButton(const char* id) const;
  UIEntityPreview* GetPreview() const { return mPreview; }
  UIStaticBitmap* GetVehiclePicture() const { return mVehiclePicture; }

 private:
  void Unbind();
  // Wraps the localised purpose and controls texts of the record.
  void FillTexts(const Record& record);
  // The current page of the current mode's lines, the page info and the page buttons.
  void ShowPage();

  // Set by an opening that paused the game (every opening outside multiplayer does, the first
  // one too); the closing resumes the game and clears it, so closing a window that paused
  // nothing (as the HUD's creation does) leaves the game as it is.
  bool mPausedGame = false;
  int mTextMode = 0;
  UIGeneralButton* mBack = nullptr;
  UIGeneralButton* mTextNext = nullptr;
  UIGeneralButton* mTextPrev = nullptr;
  UIGeneralButton* mMission = nullptr;
  UIGeneralButton* mControls = nullptr;
  UIElement* mBox = nullptr;
  UIStaticText* mUnitName = nullptr;
  UIStaticText* mUnitEquipment = nullptr;
  UIStaticText* mDescription = nullptr;
  UIStaticText* mEquipmentHeader = nullptr;
  UIStaticText* mPageInfo = nullptr;
  UIEntityPreview* mPreview = nullptr;
  UIStaticBitmap* mVehiclePicture = nullptr;
  UIElement* mDialog = nullptr;
  Record mPersonRecord;
  Record mVehicleRecord;
  std::vector<std::u16string> mPurposeLines;
  std::vector<std::u16string> mControlsLines;
  int mPurposePages = 1;
  int mControlsPages = 1;
  int mPage = 0;
};
