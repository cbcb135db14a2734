// CTrvInfos: the unit info bar at the bottom centre of the screen. It describes the selected
// unit: a portrait with a name line, a bar for health, life or vehicle energy, a victim's state
// (diagnosed, transportable, contaminated), the patient a medic treats with a running ECG strip
// and its sound, and for a vehicle one icon per passenger and per transported person, each with
// its own bar; a click on a seat icon makes that person leave the vehicle. It also keeps the
// portrait table of "mod:Specs/portraits.xml" that other windows look up.
//
// The bar keeps what it shows by identifier: the shown object, the related person and vehicle
// and the seats' persons are looked up in the scene whenever they are used, so an object that
// is removed simply stops being shown. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "baselib/blstring.h"
#include "game/session/session_network.h"
#include "gui/hud/base_window.h"

class EGenericObject;
class EPerson;
class EVehicle;
class UIContainer;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

// The portrait of one prototype. Pictures are kept as the file names that loaded (empty: none).
struct InfoPortrait {
  BLWString big;
  BLWString picture;
  BLWString secondPicture;
  BLWString nameId;
  BLWString tooltipId;
  BLWString unitFolder;
};

// A client asks the host to let one of its persons leave a vehicle: the person's identifier and
// the wait after leaving (-1 for a passenger, 10 for a transported person).
inline constexpr int32_t MPE_LEAVE_CAR = 91;

class MPLeaveCarEvent final : public MPEvent {
 public:
  MPLeaveCarEvent(int32_t personId, float wait);
  int32_t GetPersonId() const { return GetValues().second; }
  float GetWait() const { return GetValues().number; }
  // The identifier, then the wait.
  void Write(BLArchive& archive) const override;
  // Null for a short or failed message, or a wait other than -1 and 10.
  static std::unique_ptr<MPLeaveCarEvent> Read(BLArchive& archive);
  // On the host: the person leaves its vehicle when the seat rules hold for the sender's slot
  // (CTrvInfos::MayLeaveCar); answers whether it was sent out.
  bool Execute(int32_t senderSlot) const;
  // The receiver of type 91 (SetNetEventReceiver): reads the request and executes it for the
  // sender; false only when it cannot be read.
  static bool Receive(BLNetArchive& message, int senderSlot);
  // Installs the receiver (false removes it); the in-game interface does so with its windows.
  static void InstallReceiver(bool install);
};

// How the bar plays its ECG sound: 2D, on this machine only. The default goes to the sound
// system; tests install their own. A handle below 0 is no sound.
class CTrvInfosSounds {
 public:
  virtual ~CTrvInfosSounds() = default;
  virtual int Play(const char16_t* url);
  virtual void Stop(int handle);
};
// The installed sounds (null restores the default).
void SetInfoBarSounds(CTrvInfosSounds* sounds);

class CTrvInfos : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/infobar/infobar.xml";
  static constexpr const char16_t* kPortraitsFile = u"mod:Specs/portraits.xml";
  static constexpr float kWidth = 383.0f;
  static constexpr float kHeight = 213.0f;
  static constexpr float kClosedVisible = 58.0f;
  static constexpr float kSlideSeconds = 0.15f;
  static constexpr float kAutoCloseSeconds = 4.0f;
  static constexpr float kScrollSpeed = 5.0f;
  static constexpr int kSeats = 12;
  static constexpr float kEcgRest = -921.6f;
  static constexpr float kEcgSpeed = 55.0f;
  static constexpr float kEcgSoundSeconds = 5.7f;
  static constexpr const char16_t* kHeartbeatSound = u"mod:Audio/FX/misc/72_ecg_heartbeat.wav";
  static constexpr const char16_t* kFlatlineSound = u"mod:Audio/FX/misc/73_ecg_flatline.wav";
  static constexpr const char16_t* kCivilPictures[3] = {u"base:gui/Infobar/civil_male.dds",
                                                        u"base:gui/Infobar/civil_female.dds",
                                                        u"base:gui/Infobar/civil_vehicle.dds"};

  enum SeatKind { kPassengerSeat = 0, kTransportSeat = 1 };

  CTrvInfos();
  ~CTrvInfos() override;
  const char* GetTypeName() const override { return "CTrvInfos"; }

  // Loads the layout, binds its elements, places the bar and reads the portraits.
  bool LoadLayout() override;
  void WakeUp() override;
  // The end states also show the matching one of the open and close buttons.
  void SetOpened() override;
  void SetClosed() override;
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // The shown object changes (the selection, actions, scripts).
  void SetObject(EGenericObject* object, bool refresh);
  // Rebuilds what the bar shows for the object (none: an empty bar).
  void ShowObject(EGenericObject* object);
  // The object shown, looked up by identifier (null when none or gone).
  EGenericObject* GetObject() const;
  int32_t GetObjectId() const { return mObjectId; }
  int32_t GetRelatedPersonId() const { return mRelatedPerson; }
  int32_t GetRelatedVehicleId() const { return mRelatedVehicle; }
  void Toggle();

  // The portrait table: read anew from the portraits file (or another file for tests).
  void LoadPortraits();
  void LoadPortraitsFrom(const char16_t* url);
  const InfoPortrait* FindPortrait(const BLWString& prototype) const;
  int GetPortraitCount() const { return static_cast<int>(mPortraits.size()); }

  void ShowCommandText(const char* textId);
  void ClearCommandText();

  // The equipment word of a person's equipment bits (exactly one known bit), or null.
  static const char* EquipmentWord(uint32_t equipment);
  // The seat rules of a click on a person's seat for a player slot (the local player's on this
  // machine, the sender's on the host): the vehicle type, the person's state and, in a
  // multiplayer session, the ownership of person or vehicle.
  static bool MayLeaveCar(const EPerson& person, SeatKind kind, int playerSlot);
  // A click on seat `index` of the kind, as the seat icon's click does.
  void ClickSeat(SeatKind kind, int index);
  // The host's (and single player's) leaving of a seat: the leave action, and a wait of 10 s for
  // a transported person. `inputLockApplies`: a passenger stays while the mission locks input.
  static void LeaveSeat(EPerson& person, SeatKind kind, bool inputLockApplies);

  // What tests and the demonstration read.
  const BLWString& GetInfoLine() const { return mInfoLine; }
  int GetScrollState() const { return mScrollState; }
  float GetScrollOffset() const { return mScrollOffset; }
  float GetOverflow() const { return mOverflow; }
  bool IsAutoClosePending() const { return mAutoClosePending; }
  float GetAutoCloseCountdown() const { return mAutoCloseCountdown; }
  float GetEcgOffset(int k) const { return mEcgOffset[k]; }
  bool IsEcgSoundPlaying() const { return mEcgSound >= 0; }
  bool IsEcgHeartbeat() const { return mEcgHeartbeat; }
  const BLWString& GetVictimText() const { return mVictimText; }
  const BLWString& GetNameText() const { return mNameText; }
  int32_t GetSeatPerson(SeatKind kind, int index) const;
  UIElement* FindPart(const char* path) const;
  // The seat's icon (for clicks in tests and the demonstration).
  UIGeneralButton* GetSeatIcon(SeatKind kind, int index) const;

 private:
  struct Seat {
    UIGeneralButton* icon = nullptr;
    UIStaticBitmap* bar = nullptr;
    int32_t person = -1;
    float bottom = 0.0f;
    float height = 0.0f;
  };
  // The portrait's victim and state elements (the selection's and the second slot's).
  struct StateSet {
    UIStaticBitmap* picture = nullptr;
    UIStaticBitmap* bar = nullptr;
    float barBottom = 0.0f;
    float barHeight = 0.0f;
    UIElement* dead = nullptr;
    UIElement* twOn = nullptr;
    UIElement* hcOn = nullptr;
    UIElement* twOff = nullptr;
    UIElement* hcOff = nullptr;
    UIGeneralButton* tw = nullptr;
    UIElement* hc = nullptr;
    UIStaticBitmap* contam = nullptr;
  };

  void Unbind();
  void BindStateSet(UIElement& parent, StateSet& set);
  void ResetShown();
  void ShowPortrait(UIStaticBitmap* slot, const BLWString& picture);
  void ShowVehicle(EVehicle& vehicle);
  void ShowPerson(EPerson& person);
  void ComputeRelated(EPerson& person, int32_t& relatedPerson, int32_t& relatedVehicle, bool& ecg) const;
  void ShowRelated(EPerson& person);
  void SetNameText(const BLWString& id);
  void SetVictimText(const BLWString& id);
  void SetOwnerText(const BLWString& text);
  void RebuildInfoLine();
  void UpdateAutoClose(float dt);
  void PollSelection();
  void UpdateHelpButton();
  void RefreshState();
  void RefreshPersonState(EPerson& person, StateSet& set, bool main);
  void RefreshVehicleState(EVehicle& vehicle);
  void RefreshSeats(EVehicle& vehicle);
  bool RunEcg(EPerson& patient);
  void StopEcgSound();
  static void SetBar(UIStaticBitmap* bar, float bottom, float height, float fraction, float r, float g, float b);
  // The person the bar follows for a shown person (its link partner), or null.
  static EPerson* FollowLink(EPerson& person);

  std::map<BLWString, InfoPortrait, bool (*)(const BLWString&, const BLWString&)> mPortraits;
  // Bound elements.
  UIGeneralButton* mHelp = nullptr;
  UIGeneralButton* mOpen = nullptr;
  UIGeneralButton* mClose = nullptr;
  UIElement* mDlg = nullptr;
  UIElement* mSelection = nullptr;
  UIElement* mPassengers = nullptr;
  UIElement* mTransports = nullptr;
  UIElement* mInfo = nullptr;
  UIElement* mRepair = nullptr;
  UIElement* mTransRep = nullptr;
  UIElement* mTransRepOn = nullptr;
  UIElement* mEkg = nullptr;
  UIStaticBitmap* mEkgStrip[2] = {nullptr, nullptr};
  UIStaticText* mInfoText = nullptr;
  UIElement* mInfoBox = nullptr;
  UIElement* mInfoOuter = nullptr;
  StateSet mMain;
  StateSet mSecond;
  Seat mPassengerSeats[kSeats];
  Seat mTransportSeats[kSeats];

  int32_t mObjectId = -1;
  int32_t mRelatedPerson = -1;
  int32_t mRelatedVehicle = -1;
  float mEcgOffset[2] = {0.0f, 0.0f};
  int mEcgSound = -1;
  bool mEcgHeartbeat = true;
  bool mEcgSilenced = false;
  float mEcgSoundStart = 1.0e30f;
  bool mEcgRan = false;
  BLWString mNameText;
  BLWString mOwnerText;
  BLWString mCommandText;
  BLWString mVictimText;
  BLWString mInfoLine;
  int mScrollState = 0;
  float mOverflow = 0.0f;
  float mScrollOffset = 0.0f;
  bool mAutoClosePending = false;
  float mAutoCloseCountdown = kAutoCloseSeconds;
  bool mPolledShown = false;
};
