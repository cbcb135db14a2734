/*
 * Fills a sliding bar at the bottom of the screen with the picture, name, state bars, seats and
 * patient ECG of one selected vehicle or person. The shown object is kept as an id and looked up
 * in the scene again whenever it is needed, so an object that has gone simply reads as nothing
 * shown. SetObject, PollSelection and WakeUp lead to ShowObject, which blanks everything and draws
 * the parts that belong to the object; after that, RefreshState updates bars, marks and the ECG in
 * each frame the bar is awake. LoadLayout has to bind the elements first, but an element the
 * layout lacks stays null and is skipped. The info line is put together from four texts whose
 * setters rebuild it.
 */
#include "gui/hud/unit_info_bar.h"

#include <algorithm>
#include <cstdio>

#include "audio/soundsystem.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "engine/overlay/overlay.h"
#include "game/actions/technical_actions.h"
#include "game/missions/mission.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"
#include "ui/time.h"

namespace {

// Orders the portrait table without regard to case, so prototype names that differ only in case
// are one key, both when the file is read and when a portrait is looked up.
bool TrvLessNoCase(const BLWString& a, const BLWString& b) { return BLWideCompareNoCase(a.GetText(), b.GetText()) < 0; }

bool TrvFileExists(const BLWString& url) { return !url.IsEmpty() && BLFileSystem::Exists(url.GetText()); }

EScene* TrvScene() { return EScene::Get(); }

// A negative id means no object throughout this code, and a missing scene gives null as well.
// Callers have to test the result each time, since an object may leave the scene between two
// frames.
EGenericObject* TrvFind(int32_t id) {
  EScene* scene = TrvScene();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

EPerson* TrvFindPerson(int32_t id) { return dynamic_cast<EPerson*>(TrvFind(id)); }

const EMission* TrvMission() {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// Without a game or a mission the input counts as not locked.
bool TrvInputLocked() {
  const EMission* mission = TrvMission();
  return mission != nullptr && mission->IsInputLocked();
}

BLWString TrvPrototypeName(const EGenericObject& object) {
  const Prototype* prototype = object.GetPrototype();
  return prototype != nullptr ? prototype->mName : BLWString();
}

// A prototype that is missing or isn't a person's gives 0, which the callers treat like 2: both
// lead to the first civil picture.
int TrvGender(const EGenericObject& object) {
  const auto* prototype = dynamic_cast<const PersonPrototype*>(object.GetPrototype());
  return prototype != nullptr ? prototype->mGender : 0;
}

// The floor of 1 under the maximum avoids a division by zero. The result may lie outside 0 to 1;
// SetBar clamps it.
float TrvHealthFraction(const EPerson& person) { return person.mHealth / std::max(person.mMaxHealth, 1.0f); }

float TrvEnergyFraction(const EGenericObject& object) {
  return object.GetEnergy() / std::max(object.GetMaxEnergy(), 1.0f);
}

// Accepts null, so callers can pass any bound element without testing whether the layout had it.
void TrvInfoShow(UIElement* element, bool awake) {
  if (element == nullptr) return;
  if (awake)
    element->WakeUp();
  else
    element->Sleep();
}

// A seat's icon states: normal, highlighted and pressed.
void TrvSeatImages(UIGeneralButton* icon, const BLWString& on, const BLWString& over, const BLWString& pressed) {
  if (icon == nullptr) return;
  icon->SetStateImage(on, 1);
  icon->SetStateImage(over, 2);
  icon->SetStateImage(pressed, 3);
}

// Icons for seats whose occupant has no unit folder of his own, for empty seats, and for a rescue
// dog in a transport seat.
constexpr const char16_t* kSeatOn = u"base:gui/Infobar/icon_infobar_on.dds";
constexpr const char16_t* kSeatOver = u"base:gui/Infobar/icon_infobar_ov.dds";
constexpr const char16_t* kSeatPressed = u"base:gui/Infobar/icon_infobar_cl.dds";
constexpr const char16_t* kSeatEmpty = u"base:gui/Infobar/infoscreen_infobar_leer.dds";
constexpr const char16_t* kDogSeat = u"mod:units/personnel/ambulance/030dog leader/icon_dog_infobar_on.dds";

struct TrvEquipmentWord {
  uint32_t bit;
  const char* word;
};
// The words are also keys of the portrait table: ShowRelated looks up the portrait of a carried
// tool under its word. A tool without an entry here shows neither picture nor text.
constexpr TrvEquipmentWord kEquipmentWords[] = {
    {1u << 0, "FIREEXTINGUISHER"}, {1u << 1, "SHEARS"},       {1u << 2, "CHAINSAW"},  {1u << 3, "JUMPPAD"},
    {1u << 4, "ROADBLOCK"},        {1u << 5, "FLASHGRENADE"}, {1u << 6, "PISTOL"},    {1u << 7, "RIFLE"},
    {1u << 8, "FIREHOSE"},         {1u << 9, "FIREAXE"},      {1u << 12, "REDIRECTSIGN"}, {1u << 14, "MEGAPHONE"},
    {1u << 21, "GLOVES"},          {1u << 23, "HANDCUFFS"},   {1u << 24, "BARRIERTAPE"}};

CTrvInfosSounds gTrvDefaultInfoSounds;
// Not null at any time, because SetInfoBarSounds puts the default back for null; the ECG code
// calls through it without a test.
CTrvInfosSounds* gTrvInfoSounds = &gTrvDefaultInfoSounds;

}  // namespace

// Returns -1 when there is no sound system. The ECG code reads every negative handle as no sound
// playing.
int CTrvInfosSounds::Play(const char16_t* url) {
  ESoundSystem* sounds = ESoundSystem::Get();
  return sounds != nullptr ? sounds->PlayLocalSample2D(url, false) : -1;
}

void CTrvInfosSounds::Stop(int handle) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(handle);
}

// Stores the pointer without taking ownership, so the object must outlive its use, including the
// destructor of the bar, which stops the ECG through it. Handles are passed to whichever object is
// set at that moment, so change it while no ECG sound plays.
void SetInfoBarSounds(CTrvInfosSounds* sounds) { gTrvInfoSounds = sounds != nullptr ? sounds : &gTrvDefaultInfoSounds; }

// ---------------------------------------------------------------------------------------------
// Construction, layout and portraits
// ---------------------------------------------------------------------------------------------

CTrvInfos::CTrvInfos() : mPortraits(&TrvLessNoCase) {
  // Only the vertical position differs between the two ends of the slide: open shows the full
  // height, closed leaves a strip of kClosedVisible above the lower edge of the logical screen.
  float x = 0.0f;
  float y = 0.0f;
  CentreOnScreen(kWidth, kHeight, x, y);
  const float openY = eng::kGuiScreenHeight - kHeight;
  SetSlide(x, openY, x, eng::kGuiScreenHeight - kClosedVisible, kSlideSeconds, false);
  // Kept to the bottom of the window (a tall window's, not the logical screen's).
  SetScreenEdges(kUIEdgeNone, kUIEdgeMax);
}

// An ECG sound still playing would otherwise go on after the bar, and its handle would be lost.
CTrvInfos::~CTrvInfos() { StopEcgSound(); }

void CTrvInfos::Unbind() {
  // Runs before a layout is loaded, so that no pointer to an element of the former layout
  // survives. When loading fails everything stays null and the rest of the code does nothing with
  // it. Resetting the seats also forgets who sat in them.
  mHelp = mOpen = mClose = nullptr;
  mDlg = mSelection = mPassengers = mTransports = mInfo = mRepair = mTransRep = mTransRepOn = mEkg = nullptr;
  mEkgStrip[0] = mEkgStrip[1] = nullptr;
  mInfoText = nullptr;
  mInfoBox = mInfoOuter = nullptr;
  mMain = StateSet{};
  mSecond = StateSet{};
  for (Seat& seat : mPassengerSeats) seat = Seat{};
  for (Seat& seat : mTransportSeats) seat = Seat{};
}

// Binds the marks that the selected object's box and the info box both have, then hides them all.
// The set's picture is hidden here too, so the caller has to bind it before this call.
void CTrvInfos::BindStateSet(UIElement& parent, StateSet& set) {
  TrvLayoutBinder bind(parent, "CTrvInfos");
  set.bar = bind.Optional<UIStaticBitmap>("selstate");
  if (set.bar != nullptr) {
    // Height and lower edge are read once from the untouched layout, since SetBar later overwrites
    // top and height. A bar with top 10 and height 50 keeps 60 as its fixed lower edge.
    set.barHeight = set.bar->GetHeight();
    set.barBottom = set.bar->GetTransform().mTop + set.barHeight;
  }
  set.dead = bind.Optional<UIElement>("dead");
  set.twOn = bind.Optional<UIElement>("transprtwon");
  set.hcOn = bind.Optional<UIElement>("transprhcon");
  set.twOff = bind.Optional<UIElement>("transprtwoff");
  set.hcOff = bind.Optional<UIElement>("transprhcoff");
  set.tw = bind.Optional<UIGeneralButton>("transprtw");
  set.hc = bind.Optional<UIElement>("transprhc");
  set.contam = bind.Optional<UIStaticBitmap>("contam");
  for (UIElement* e : {static_cast<UIElement*>(set.picture), static_cast<UIElement*>(set.bar), set.dead, set.twOn,
                       set.hcOn, set.twOff, set.hcOff, static_cast<UIElement*>(set.tw), set.hc,
                       static_cast<UIElement*>(set.contam)})
    TrvInfoShow(e, false);
}

// Only a layout file that can't be loaded makes this fail; single elements may be missing. The
// portraits are read again with each successful load.
bool CTrvInfos::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) {
    BLConsolePrintf("?infobar.xml failed");
    return false;
  }
  TrvLayoutBinder bind(*this, "CTrvInfos");
  mHelp = bind.Optional<UIGeneralButton>("btnHelp");
  mOpen = bind.Optional<UIGeneralButton>("btnOpen");
  mClose = bind.Optional<UIGeneralButton>("btnClose");
  TrvInfoShow(mClose, false);
  mDlg = bind.Optional<UIElement>("dlg");
  mInfoText = bind.Optional<UIStaticText>("Infotext");
  mInfoBox = bind.Optional<UIElement>("boxInfoText");
  mInfoOuter = bind.Optional<UIElement>("boxInfoText_outer");
  if (mDlg != nullptr) {
    TrvLayoutBinder dlg(*mDlg, "CTrvInfos");
    mSelection = dlg.Optional<UIElement>("selection");
    mPassengers = dlg.Optional<UIElement>("passengers");
    mTransports = dlg.Optional<UIElement>("transports");
    mInfo = dlg.Optional<UIElement>("info");
  }
  if (mSelection != nullptr) {
    // Each box gets a binder on its own parent, as both contain elements of the same names.
    TrvLayoutBinder sel(*mSelection, "CTrvInfos");
    mMain.picture = sel.Optional<UIStaticBitmap>("selected");
    mTransRep = sel.Optional<UIElement>("transrep");
    mTransRepOn = sel.Optional<UIElement>("transrepon");
    TrvInfoShow(mTransRep, false);
    TrvInfoShow(mTransRepOn, false);
    BindStateSet(*mSelection, mMain);
  }
  if (mInfo != nullptr) {
    TrvLayoutBinder info(*mInfo, "CTrvInfos");
    mSecond.picture = info.Optional<UIStaticBitmap>("selectedinfo");
    mRepair = info.Optional<UIElement>("repair");
    mEkg = info.Optional<UIElement>("ekg");
    TrvInfoShow(mRepair, false);
    if (mEkg != nullptr) {
      TrvLayoutBinder ekg(*mEkg, "CTrvInfos");
      char name[16];
      // The two ECG strips are named "0" and "1" in the layout, the same as their index.
      for (int k = 0; k < 2; ++k) {
        std::snprintf(name, sizeof(name), "%d", k);
        mEkgStrip[k] = ekg.Optional<UIStaticBitmap>(name);
        TrvInfoShow(mEkgStrip[k], false);
      }
    }
    BindStateSet(*mInfo, mSecond);
  }
  // Binds one row of seats. As in BindStateSet, the bar's height and lower edge are taken now,
  // while the bar still has the size the layout gave it.
  auto bindSeats = [](UIElement* parent, Seat* seats) {
    if (parent == nullptr) return;
    TrvLayoutBinder seatBind(*parent, "CTrvInfos");
    char name[24];
    for (int i = 0; i < kSeats; ++i) {
      std::snprintf(name, sizeof(name), "seat%i", i);
      seats[i].icon = seatBind.Optional<UIGeneralButton>(name);
      std::snprintf(name, sizeof(name), "seat%istate", i);
      seats[i].bar = seatBind.Optional<UIStaticBitmap>(name);
      if (seats[i].bar != nullptr) {
        seats[i].height = seats[i].bar->GetHeight();
        seats[i].bottom = seats[i].bar->GetTransform().mTop + seats[i].height;
      }
    }
  };
  bindSeats(mPassengers, mPassengerSeats);
  bindSeats(mTransports, mTransportSeats);
  TrvInfoShow(mTransports, false);
  // The bar's place: centred, its open and closed heights.
  float x = 0.0f;
  float y = 0.0f;
  CentreOnScreen(kWidth, kHeight, x, y);
  SetSlide(x, eng::kGuiScreenHeight - kHeight, x, eng::kGuiScreenHeight - kClosedVisible, kSlideSeconds, true);
  mScrollState = 0;
  mScrollOffset = 0.0f;
  LoadPortraits();
  return true;
}

void CTrvInfos::LoadPortraits() { LoadPortraitsFrom(kPortraitsFile); }

// Reads the portrait table from an XML file. The old table is cleared first, so a missing or
// unreadable file leaves it empty, and objects then fall back to the civil pictures or to none.
// Pointers from FindPortrait are invalid after this call.
void CTrvInfos::LoadPortraitsFrom(const char16_t* url) {
  mPortraits.clear();
  BLXmlDocument document;
  if (url == nullptr || !BLFileSystem::Exists(url) || !document.LoadFile(url)) return;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return;
  const EUnitCatalogue* units = EUnitCatalogue::Get();
  for (const BLXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    // Elements of other names and portraits without a prototype are skipped, as the prototype is
    // the key.
    if (BLWideCompareNoCase(e->Value().GetText(), u"portrait") != 0) continue;
    const char16_t* prototype = e->Attribute("prototype");
    if (prototype == nullptr) continue;
    const char16_t* unitName = e->Attribute("unit");
    const char16_t* big = e->Attribute("big");
    const char16_t* text = e->Attribute("text");
    InfoPortrait portrait;
    // The unit is searched among vehicles, then personnel, then equipment, and the first match
    // gives the folder and the tooltip. Without a catalogue or a match the entry still gets its
    // name and perhaps a picture, but no folder, so its seat icon falls back to the general one.
    if (unitName != nullptr && units != nullptr) {
      const BLWString id(unitName);
      const BLWString* folder = nullptr;
      const BLWString* name = nullptr;
      if (const EVehicleUnit* v = units->FindVehicle(id)) {
        folder = &v->mFolder;
        name = &v->mId;
      } else if (const EPersonnelUnit* p = units->FindPersonnel(id)) {
        folder = &p->mFolder;
        name = &p->mId;
      } else if (const EEquipmentUnit* q = units->FindEquipment(id)) {
        folder = &q->mFolder;
        name = &q->mId;
      }
      if (folder != nullptr) {
        portrait.unitFolder = *folder;
        portrait.tooltipId = BLWString(u"ID_TOOLTIP_") + name->GetText();
      }
    }
    // The attribute is tried first as a suffix within the unit's folder, then as a complete path:
    // folder "mod:units/x/" with big "a" gives "mod:units/x/big_a.dds", and if that file doesn't
    // exist, "a" itself is tried. When neither exists the picture stays empty, which later counts
    // as having no portrait picture.
    if (big != nullptr) {
      portrait.big = big;
      BLWString file;
      if (!portrait.unitFolder.IsEmpty()) file = BLWString::FromFormat(u"%lsbig_%ls.dds", portrait.unitFolder.GetText(), big);
      if (!TrvFileExists(file)) file = portrait.big;
      if (TrvFileExists(file)) portrait.picture = file;
    } else if (!portrait.unitFolder.IsEmpty()) {
      const BLWString file = BLWString::FromFormat(u"%lsbig.dds", portrait.unitFolder.GetText());
      if (TrvFileExists(file)) portrait.picture = file;
    }
    portrait.secondPicture = portrait.picture;
    // The text attribute goes before the unit name: text "A" with unit "B" gives ID_NAME_A. With
    // neither, the name stays empty.
    if (text != nullptr)
      portrait.nameId = BLWString(u"ID_NAME_") + text;
    else if (unitName != nullptr)
      portrait.nameId = BLWString(u"ID_NAME_") + unitName;
    mPortraits.emplace(BLWString(prototype), portrait);  // the first entry of a prototype wins
  }
}

// Null when the prototype has no entry. The pointer leads into the table and holds until the
// portraits are loaded again.
const InfoPortrait* CTrvInfos::FindPortrait(const BLWString& prototype) const {
  const auto found = mPortraits.find(prototype);
  return found != mPortraits.end() ? &found->second : nullptr;
}

const char* CTrvInfos::EquipmentWord(uint32_t equipment) {
  // Compares the whole value, not single bits: 1 << 6 gives "PISTOL", but a value with two bits
  // set matches no entry and gives null.
  for (const TrvEquipmentWord& entry : kEquipmentWords)
    if (equipment == entry.bit) return entry.word;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Showing an object
// ---------------------------------------------------------------------------------------------

EGenericObject* CTrvInfos::GetObject() const { return TrvFind(mObjectId); }

// Swaps the two buttons as soon as the slide starts. SetOpened and SetClosed set the same button
// states for changes that don't come through here.
void CTrvInfos::Toggle() {
  if (IsShown()) {
    SlideOut();
    TrvInfoShow(mClose, false);
    TrvInfoShow(mOpen, true);
  } else {
    SlideIn(0.0f);
    TrvInfoShow(mOpen, false);
    TrvInfoShow(mClose, true);
  }
}

void CTrvInfos::SetOpened() {
  CTrvBaseWindow::SetOpened();
  TrvInfoShow(mClose, true);
  TrvInfoShow(mOpen, false);
}

void CTrvInfos::SetClosed() {
  CTrvBaseWindow::SetClosed();
  TrvInfoShow(mClose, false);
  TrvInfoShow(mOpen, true);
}

// The base class has to wake first, because ShowObject only notes the id while the bar sleeps.
// Drawing the object here makes up for whatever was set during that time.
void CTrvInfos::WakeUp() {
  CTrvBaseWindow::WakeUp();
  TrvInfoShow(mClose, IsShown());
  TrvInfoShow(mOpen, !IsShown());
  ShowObject(GetObject());
}

// An object opens a closed bar at once, while null only starts the countdown, so that a short gap
// between two selections doesn't make the bar slide away and back.
void CTrvInfos::SetObject(EGenericObject* object, bool refresh) {
  if (object != nullptr && !IsSleeping() && !IsShown()) {
    Toggle();
    mAutoClosePending = false;
    mAutoCloseCountdown = kAutoCloseSeconds;
  } else if (object == nullptr && !mAutoClosePending && !IsSleeping() && IsShown()) {
    mAutoClosePending = true;
    mAutoCloseCountdown = kAutoCloseSeconds;
  }
  // With zq_poll_selinfo on, a new object isn't drawn here unless a refresh is asked for, because
  // PollSelection picks and draws the selection in each frame. Null is passed on in both modes, so
  // that the old object disappears.
  if ((refresh || object == nullptr || !zq_poll_selinfo.GetBool()) && IsShown()) ShowObject(object);
}

// An empty picture puts the slot to sleep; otherwise the picture of the object shown before would
// remain.
void CTrvInfos::ShowPortrait(UIStaticBitmap* slot, const BLWString& picture) {
  if (slot == nullptr) return;
  if (picture.IsEmpty()) {
    slot->Sleep();
    return;
  }
  slot->SetBitmap(picture, false);
  slot->WakeUp();
}

// Brings the bar to its blank state before an object is drawn, so the drawing methods only have to
// wake what they need. The command text is left alone: it belongs to the command under way, not to
// the object, and the line is rebuilt to keep it visible.
void CTrvInfos::ResetShown() {
  for (Seat* seats : {mPassengerSeats, mTransportSeats})
    for (int i = 0; i < kSeats; ++i) {
      TrvInfoShow(seats[i].icon, false);
      TrvInfoShow(seats[i].bar, false);
    }
  for (StateSet* set : {&mMain, &mSecond})
    for (UIElement* e : {static_cast<UIElement*>(set->contam), static_cast<UIElement*>(set->picture),
                         static_cast<UIElement*>(set->bar), set->dead, set->twOn, set->hcOn, set->twOff, set->hcOff,
                         static_cast<UIElement*>(set->tw), set->hc})
      TrvInfoShow(e, false);
  TrvInfoShow(mEkgStrip[0], false);
  TrvInfoShow(mEkgStrip[1], false);
  TrvInfoShow(mTransRep, false);
  TrvInfoShow(mTransRepOn, false);
  TrvInfoShow(mRepair, false);
  SetNameText(BLWString());
  SetVictimText(BLWString());
  SetOwnerText(BLWString());
  RebuildInfoLine();
  // With both ids at -1, RefreshState notices any related person or vehicle that turns up later as
  // a change.
  mRelatedPerson = -1;
  mRelatedVehicle = -1;
}

// A person without a partner stands for himself; otherwise the partner is shown in his place. The
// result is null when the partner's id no longer finds a person, so callers must test it.
EPerson* CTrvInfos::FollowLink(EPerson& person) {
  if (person.GetPartnerId() < 0) return &person;
  return TrvFindPerson(person.GetPartnerId());
}

void CTrvInfos::ShowObject(EGenericObject* object) {
  // The id is stored before the test for sleeping, because WakeUp relies on it to draw the object
  // later.
  mObjectId = object != nullptr ? object->GetId() : -1;
  if (IsSleeping()) return;
  ResetShown();
  if (object == nullptr) return;
  if (auto* vehicle = dynamic_cast<EVehicle*>(object)) {
    ShowVehicle(*vehicle);
  } else if (auto* person = dynamic_cast<EPerson*>(object)) {
    ShowPerson(*person);
    // ShowPerson sets the id back to -1 when it refuses the person; then there is no owner to name
    // either.
    if (mObjectId < 0) return;
  } else {
    return;
  }
  const Game* game = Game::Get();
  // The owner is added only in a multiplayer session, for an object of another player that has a
  // name text. An owner without a name leaves the text empty.
  if (game != nullptr && game->IsMultiplayerSession() && !mNameText.IsEmpty() &&
      object->GetPlayer() != game->GetLocalPlayer()) {
    const MPPlayerInfo* owner = game->GetPlayer(object->GetPlayer());
    if (owner != nullptr && owner->HasName()) SetOwnerText(owner->GetName());
  }
}

void CTrvInfos::ShowVehicle(EVehicle& vehicle) {
  TrvInfoShow(mTransports, true);
  TrvInfoShow(mInfo, false);
  // A vehicle without a function gets no portrait lookup at all. A civil vehicle then has the
  // general picture, any other an empty slot, and both have no name.
  const InfoPortrait* portrait = vehicle.GetFunction() != nullptr ? FindPortrait(TrvPrototypeName(vehicle)) : nullptr;
  if (portrait != nullptr && !portrait->picture.IsEmpty()) {
    ShowPortrait(mMain.picture, portrait->picture);
    SetNameText(portrait->nameId);
  } else {
    ShowPortrait(mMain.picture, vehicle.IsCivil() ? BLWString(kCivilPictures[2]) : BLWString());
    SetNameText(BLWString());
  }
  // Civil vehicles don't show their seats; ResetShown has already hidden the icons.
  if (!vehicle.IsCivil()) RefreshSeats(vehicle);
}

void CTrvInfos::ShowPerson(EPerson& given) {
  EPerson* person = FollowLink(given);
  // These persons can't be shown on their own. Dropping the id makes GetObject return null, so
  // UpdateAutoClose treats the bar as empty and may close it.
  if (person == nullptr || person->IsInContainer() || person->GetVehicleId() >= 0 ||
      person->GetOpenHouse() != nullptr || person->IsAnimal()) {
    mObjectId = -1;
    TrvInfoShow(mTransports, false);
    TrvInfoShow(mInfo, false);
    return;
  }
  TrvInfoShow(mTransports, false);
  TrvInfoShow(mInfo, true);
  const BLWString name = TrvPrototypeName(*person);
  const InfoPortrait* portrait = nullptr;
  const auto* companion = dynamic_cast<const EPerson*>(person->GetCompanion());
  // A handler with a rescue dog at his side has a portrait of his own: for prototype "x" the key
  // "x_dog" is tried first, then "x".
  if (companion != nullptr && companion->IsRescueDog()) portrait = FindPortrait(name + u"_dog");
  if (portrait == nullptr) portrait = FindPortrait(name);
  if (portrait != nullptr && !portrait->picture.IsEmpty()) {
    ShowPortrait(mMain.picture, portrait->picture);
    SetNameText(portrait->nameId);
  } else {
    // Without a portrait picture the gender chooses a civil picture: 0 and 2 take the first, 1 the
    // second, and other values show neither picture nor name. A portrait that has only a name
    // still supplies that name.
    const int gender = TrvGender(*person);
    if (gender == 0 || gender == 2) {
      ShowPortrait(mMain.picture, BLWString(kCivilPictures[0]));
      SetNameText(portrait != nullptr ? portrait->nameId : BLWString());
    } else if (gender == 1) {
      ShowPortrait(mMain.picture, BLWString(kCivilPictures[1]));
      SetNameText(portrait != nullptr ? portrait->nameId : BLWString());
    } else {
      ShowPortrait(mMain.picture, BLWString());
      SetNameText(BLWString());
    }
  }
  if (person->GetRoleType() == PRT_SQUAD) ShowRelated(*person);
}

// Finds what a squad member is busy with, without changing the bar, so that RefreshState can
// compare the result with what is on display. The person comes from the first that applies:
// someone carried, a companion, the target of a treatment. Only a treatment asks for the ECG. The
// repaired vehicle is found independently, so both ids can be set at once.
void CTrvInfos::ComputeRelated(EPerson& person, int32_t& relatedPerson, int32_t& relatedVehicle, bool& ecg) const {
  relatedPerson = -1;
  relatedVehicle = -1;
  ecg = false;
  if (person.GetRoleType() != PRT_SQUAD) return;
  // The carried person must still be in the scene; if he is gone, the search goes on with the
  // companion instead of ending with a dead id.
  if (person.GetCarriedPersonID() >= 0 && TrvFind(person.GetCarriedPersonID()) != nullptr) {
    relatedPerson = person.GetCarriedPersonID();
  } else if (EGenericObject* companion = person.GetCompanion()) {
    relatedPerson = companion->GetId();
  } else if (person.HasTreatTarget() && TrvFind(person.GetTreatTarget()) != nullptr) {
    relatedPerson = person.GetTreatTarget();
    ecg = true;
  }
  if (const auto* repair = dynamic_cast<const EActionRepair*>(person.GetCurrentAction()))
    if (TrvFind(repair->GetVehicleId()) != nullptr) relatedVehicle = repair->GetVehicleId();
}

void CTrvInfos::ShowRelated(EPerson& person) {
  bool ecg = false;
  ComputeRelated(person, mRelatedPerson, mRelatedVehicle, ecg);
  // A related person goes before a repaired vehicle, and the tool in hand is shown only when there
  // is neither.
  if (EPerson* related = TrvFindPerson(mRelatedPerson)) {
    const InfoPortrait* portrait = FindPortrait(TrvPrototypeName(*related));
    BLWString picture;
    if (portrait != nullptr && !portrait->secondPicture.IsEmpty())
      picture = portrait->secondPicture;
    else if (TrvGender(*related) == 1)
      picture = kCivilPictures[1];
    else if (TrvGender(*related) != 3)
      picture = kCivilPictures[0];
    ShowPortrait(mSecond.picture, picture);
    // Until the person is classified this text stands in for the name, even when a portrait with a
    // name exists.
    if (!related->mClassified)
      SetVictimText(BLWString(u"ID_NOT_CLASSIFIED"));
    else
      SetVictimText(portrait != nullptr ? portrait->nameId : BLWString());
    TrvInfoShow(mSecond.bar, related->mClassified);
    if (ecg && mEkg != nullptr) {
      // The ECG box may have been taken out of its parent; it must be opened in the info box again
      // before waking it.
      if (mEkg->GetParent() == nullptr) mEkg->Open(mInfo);
      mEkg->WakeUp();
      TrvInfoShow(mEkgStrip[1], related->mLife > 0.0f);
      TrvInfoShow(mEkgStrip[0], related->mLife <= 0.0f);
    }
  } else if (EGenericObject* vehicle = TrvFind(mRelatedVehicle)) {
    const InfoPortrait* portrait = FindPortrait(TrvPrototypeName(*vehicle));
    ShowPortrait(mSecond.picture, portrait != nullptr ? portrait->secondPicture : BLWString());
    SetVictimText(portrait != nullptr ? portrait->nameId : BLWString());
    TrvInfoShow(mSecond.bar, true);
  } else if (const char* word = EquipmentWord(person.GetEquipment())) {
    const InfoPortrait* portrait = FindPortrait(BLWString(word));
    ShowPortrait(mSecond.picture, portrait != nullptr ? portrait->secondPicture : BLWString());
    SetVictimText(portrait != nullptr ? portrait->nameId : BLWString());
  }
}

// ---------------------------------------------------------------------------------------------
// The info line
// ---------------------------------------------------------------------------------------------

void CTrvInfos::SetNameText(const BLWString& id) {
  // The other setters make the same test, except SetOwnerText, which rebuilds every time. An
  // unchanged text needs no new line, and each rebuild of a line that isn't empty also moves the
  // scrolling on by a step.
  if (id == mNameText) return;
  mNameText = id;
  RebuildInfoLine();
}

void CTrvInfos::SetVictimText(const BLWString& id) {
  if (id == mVictimText) return;
  mVictimText = id;
  RebuildInfoLine();
}

void CTrvInfos::SetOwnerText(const BLWString& text) {
  mOwnerText = text;
  RebuildInfoLine();
}

void CTrvInfos::ShowCommandText(const char* textId) {
  // Null counts as an empty text and has the same effect as ClearCommandText.
  const BLWString id(textId != nullptr ? textId : "");
  if (id == mCommandText) return;
  mCommandText = id;
  RebuildInfoLine();
}

void CTrvInfos::ClearCommandText() {
  if (mCommandText.IsEmpty()) return;
  mCommandText = BLWString();
  RebuildInfoLine();
}

// Puts the line together in the order name, owner, command, victim, for example "Name (Owner) -
// Command - Victim"; the dash appears only between parts that exist. The owner is a player's name
// and goes in as it is, while the other three are text ids that are looked up.
void CTrvInfos::RebuildInfoLine() {
  BLWString line;
  if (!mNameText.IsEmpty()) line = UILookupText(mNameText);
  if (!mOwnerText.IsEmpty()) line += BLWString(u" (") + mOwnerText.GetText() + u")";
  for (const BLWString* part : {&mCommandText, &mVictimText}) {
    if (part->IsEmpty()) continue;
    if (!line.IsEmpty()) line += u" - ";
    line += UILookupText(*part);
  }
  mInfoLine = line;
  if (line.IsEmpty()) {
    TrvInfoShow(mInfoText, false);
    return;
  }
  float textWidth = 0.0f;
  if (mInfoText != nullptr) {
    mInfoText->SetText(line);
    textWidth = mInfoText->GetTextWidth();
  }
  const float frame = mInfoOuter != nullptr ? mInfoOuter->GetWidth() : 0.0f;
  float overflow = textWidth - frame;
  // A text wider than its frame scrolls to and fro, with 10 units to spare at each end. A text of
  // 300 in a frame of 200 gives 110: the offset runs from 0 down past -110, then up past 10, then
  // down again. A scroll already under way keeps its direction when the line is rebuilt.
  if (overflow > 0.0f) {
    mOverflow = overflow + 10.0f;
    if (mScrollState == 0) {
      mScrollOffset = 0.0f;
      mScrollState = 1;
    }
  } else {
    // A text that fits stops the scrolling, and the offset goes back to 0 below.
    mOverflow = 0.0f;
    mScrollState = 0;
  }
  const float step = kScrollSpeed * UIGetFrameTimes().smoothedFrameTime;
  if (mScrollState == 1) {
    mScrollOffset -= step;
    if (mScrollOffset < -mOverflow) mScrollState = 2;
  } else if (mScrollState == 2) {
    mScrollOffset += step;
    if (mScrollOffset > 10.0f) mScrollState = 1;
  } else {
    mScrollOffset = 0.0f;
  }
  if (mInfoBox != nullptr) mInfoBox->GetTransform().mOffsetX = mScrollOffset;
  TrvInfoShow(mInfoText, true);
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void CTrvInfos::Update() {
  // The order matters: PollSelection sets the object and mPolledShown, UpdateHelpButton reads that
  // flag, and RefreshState updates the object that was just chosen. The flag is cleared first
  // because PollSelection returns early when the bar isn't shown.
  if (!IsSleeping()) {
    const float dt = UIGetFrameTimes().smoothedFrameTime;
    UpdateAutoClose(dt);
    mPolledShown = false;
    if (zq_poll_selinfo.GetBool()) PollSelection();
    UpdateHelpButton();
    RefreshState();
  }
  CTrvBaseWindow::Update();
}

// Closes the bar once it has been empty for kAutoCloseSeconds. Without a mission or with the input
// locked the time stands still, and so it does while an object is shown. An object that vanishes
// from the scene starts the countdown too, without a call of SetObject.
void CTrvInfos::UpdateAutoClose(float dt) {
  const Game* game = Game::Get();
  if (game == nullptr || game->GetMission() == nullptr || TrvInputLocked()) return;
  const bool showsNothing = GetObject() == nullptr;
  if (mAutoClosePending) {
    // The bar was closed by other means during the countdown, so the countdown is dropped and
    // starts in full next time.
    if (!IsShown()) {
      mAutoClosePending = false;
      mAutoCloseCountdown = kAutoCloseSeconds;
    } else if (showsNothing) {
      mAutoCloseCountdown -= dt;
      if (mAutoCloseCountdown < 0.0f) {
        Toggle();
        mAutoClosePending = false;
        mAutoCloseCountdown = kAutoCloseSeconds;
      }
    }
  } else if (IsShown() && showsNothing) {
    mAutoClosePending = true;
    mAutoCloseCountdown = kAutoCloseSeconds;
  }
}

void CTrvInfos::PollSelection() {
  if (!IsShown()) return;
  const EScene* scene = TrvScene();
  Game* game = Game::Get();
  EGenericObject* show = nullptr;
  // While an order is being placed nothing is picked, so the bar is blanked for that time.
  if (scene != nullptr && (game == nullptr || !game->IsOrderPlacement())) {
    const auto& selection = scene->GetSelection();
    const auto* head = selection.GetHead();
    EGenericObject* first = head != nullptr ? head->mValue : nullptr;
    if (first != nullptr && (first->GetKind() == AK_PERSON || first->GetKind() == AK_VEHICLE)) {
      // Several selected objects are shown as one only when they share a prototype: three units of
      // one kind show the first, while a mixed selection shows nothing.
      bool shared = true;
      for (const auto* node = head; node != nullptr; node = node->mNext)
        if (node->mValue == nullptr || node->mValue->GetPrototype() != first->GetPrototype()) shared = false;
      if (shared) show = first;
    }
  }
  mPolledShown = show != nullptr;
  ShowObject(show);
}

// The help button works for a single unit of the local player. With polling on, a group of one
// prototype counts as well, as PollSelection has accepted it; without polling exactly one object
// must be selected.
void CTrvInfos::UpdateHelpButton() {
  if (mHelp == nullptr) return;
  const EScene* scene = TrvScene();
  const EGenericObject* unit = nullptr;
  if (scene != nullptr && !TrvInputLocked()) {
    const auto& selection = scene->GetSelection();
    if (zq_poll_selinfo.GetBool()) {
      if (mPolledShown && selection.GetHead() != nullptr) unit = selection.GetHead()->mValue;
    } else if (selection.GetCount() == 1) {
      unit = selection.GetHead()->mValue;
    }
  }
  const bool enabled = unit != nullptr && unit->IsLocalPlayerUnit();
  // Switches only when the state really changes, rather than in every frame.
  if (enabled && mHelp->IsDisabled())
    mHelp->Enable();
  else if (!enabled && !mHelp->IsDisabled())
    mHelp->Disable();
}

// Shrinks the bar from the top while its lower edge stays in place: with bottom 60, height 50 and
// fraction 0.4 it is 20 high and starts at 40. The fraction is clamped, so odd values can't draw
// outside the frame. The call also wakes the bar, so it must not be made for a bar that should
// stay hidden.
void CTrvInfos::SetBar(UIStaticBitmap* bar, float bottom, float height, float fraction, float r, float g, float b) {
  if (bar == nullptr) return;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  const float h = fraction * height;
  bar->GetTransform().mTop = bottom - h;
  bar->SetHeight(h);
  bar->SetImageColor(BLColor(r, g, b, 1.0f));
  bar->WakeUp();
}

// Updates what can change while the same object stays on display. The partner is followed again
// here, since mObjectId holds the person who was given and not the partner drawn for him.
void CTrvInfos::RefreshState() {
  mEcgRan = false;
  EGenericObject* object = GetObject();
  if (auto* vehicle = dynamic_cast<EVehicle*>(object)) {
    RefreshVehicleState(*vehicle);
  } else if (auto* shown = dynamic_cast<EPerson*>(object)) {
    EPerson* person = FollowLink(*shown);
    if (person != nullptr && !person->IsInContainer() && person->GetVehicleId() < 0) {
      RefreshPersonState(*person, mMain, true);
      int32_t relatedPerson = -1;
      int32_t relatedVehicle = -1;
      bool ecg = false;
      ComputeRelated(*person, relatedPerson, relatedVehicle, ecg);
      TrvInfoShow(mRepair, relatedVehicle >= 0);
      // The squad member has begun or ended something since the last drawing. Without polling this
      // draws the object again and so renews the stored ids before the next lines use them; with
      // polling, PollSelection has already drawn it in this frame.
      if (relatedPerson != mRelatedPerson || relatedVehicle != mRelatedVehicle) SetObject(object, false);
      if (EPerson* related = TrvFindPerson(mRelatedPerson)) {
        if (ecg) mEcgRan = RunEcg(*related);
        RefreshPersonState(*related, mSecond, false);
      } else if (EGenericObject* worked = TrvFind(mRelatedVehicle)) {
        SetBar(mSecond.bar, mSecond.barBottom, mSecond.barHeight, TrvEnergyFraction(*worked), 0, 1, 0);
      }
    }
  }
  // No patient was on the ECG in this frame, so the sound ends and the strips go back to their
  // rest position. Lifting the silence lets the next patient be heard from the start.
  if (!mEcgRan) {
    StopEcgSound();
    mEcgSilenced = false;
    mEcgOffset[0] = mEcgOffset[1] = kEcgRest;
  }
}

// Serves both boxes: `main` is true for the selected person and false for the one he is busy with.
// How much is shown depends on the diagnosis: before it, a selected person gets no state bar from
// here, only a text if he is injured and not of the squad.
void CTrvInfos::RefreshPersonState(EPerson& person, StateSet& set, bool main) {
  const int state = person.GetInjuryState();
  const bool diagnosed = person.mClassified;
  const bool shown = IsShown();
  if (main && state >= 1 && !diagnosed && person.GetRoleType() != PRT_SQUAD)
    SetVictimText(BLWString(u"ID_VICTIM_UNKNOWN"));
  // The mark and the tooltip have to change together, as they tell the player whether the patient
  // may be transported.
  auto transport = [&](bool on) {
    TrvInfoShow(set.twOn, on);
    TrvInfoShow(set.twOff, !on);
    TrvInfoShow(set.tw, true);
    if (set.tw != nullptr) set.tw->SetTooltip(BLWString(on ? u"ID_TOOLTIP_TRANSPRTW" : u"ID_TOOLTIP_NO_TRANSPRTW"));
  };
  auto hideTransport = [&] {
    TrvInfoShow(set.twOn, false);
    TrvInfoShow(set.twOff, false);
    TrvInfoShow(set.tw, false);
  };
  TrvInfoShow(set.hcOn, false);
  TrvInfoShow(set.hcOff, false);
  TrvInfoShow(set.hc, false);
  if (diagnosed) {
    // State 3, or state 2 without treatment, fills the bar in black. The mark for the dead needs
    // state 3 without treatment and an open bar.
    if (state == 3 || (state == 2 && !person.mTreated)) {
      SetBar(set.bar, set.barBottom, set.barHeight, 1.0f, 0, 0, 0);
      TrvInfoShow(set.dead, shown && !person.mTreated && state == 3);
      hideTransport();
    } else if (state < 1) {
      SetBar(set.bar, set.barBottom, set.barHeight, TrvHealthFraction(person), 0, 1, 0);
      TrvInfoShow(set.dead, false);
      hideTransport();
    } else {
      // From here on life counts instead of health: state 1 is red, and a treated state 2 is
      // orange.
      SetBar(set.bar, set.barBottom, set.barHeight, person.GetLifeFraction(), 1, state == 1 ? 0.0f : 0.5f, 0);
      TrvInfoShow(set.dead, false);
      // A patient is fit for transport when he isn't contaminated and has at least three quarters
      // of his life: 60 of 80 is enough, 59 is not. A closed bar, or a rescue dog in the main box,
      // shows no verdict.
      if ((main && person.IsRescueDog()) || !shown)
        hideTransport();
      else
        transport(!person.IsContaminated() && person.mLife / std::max(person.mMaxLife, 1.0f) >= 0.75f);
    }
  } else if (!main) {
    SetBar(set.bar, set.barBottom, set.barHeight, TrvHealthFraction(person), 0, 1, 0);
  }
  if (set.contam != nullptr) {
    if (person.IsContaminated()) {
      // Atomic first, then biological, then chemical.
      const BLWString picture(person.mContaminated[0]   ? EPerson::kContamTextures[0]
                              : person.mContaminated[2] ? EPerson::kContamTextures[2]
                                                        : EPerson::kContamTextures[1]);
      set.contam->GetTransform().mOffsetX = set.hc != nullptr && !set.hc->IsSleeping() ? 70.0f : 10.0f;
      set.contam->SetBitmap(picture, false);
      set.contam->WakeUp();
    } else {
      set.contam->Sleep();
    }
  }
}

void CTrvInfos::RefreshVehicleState(EVehicle& vehicle) {
  const float energy = vehicle.GetEnergy();
  const float maximum = vehicle.GetMaxEnergy();
  // Repair is offered from a tenth of the full energy up to just below it: with a maximum of 200
  // that is from 20 to anything under 200. A vehicle in full order or nearly destroyed shows no
  // repair marks.
  const bool repairable = energy < maximum && energy >= 0.1f * maximum;
  TrvInfoShow(mTransRepOn, repairable);
  TrvInfoShow(mTransRep, repairable);
  if (vehicle.IsCivil() && (vehicle.IsWrecked() || energy <= 0.1f * maximum)) {
    // A wreck burns out over its progress of 0 to 10; a vehicle without one shows the full red bar.
    SetBar(mMain.bar, mMain.barBottom, mMain.barHeight, 1.0f, 1, 0, 0);
  } else {
    SetBar(mMain.bar, mMain.barBottom, mMain.barHeight, TrvEnergyFraction(vehicle), 0, 1, 0);
  }
  // Repeated in each refresh, because people get in and out while the vehicle stays selected.
  if (!vehicle.IsCivil()) RefreshSeats(vehicle);
}

void CTrvInfos::RefreshSeats(EVehicle& vehicle) {
  // Fills one row. With two places and one occupant, the first seat shows him, the second the
  // empty icon, and the rest are hidden with person -1. An id that finds no person is drawn as an
  // empty seat.
  auto fill = [&](Seat* seats, const std::vector<int32_t>& ids, int count, bool transport) {
    for (int i = 0; i < kSeats; ++i) {
      Seat& seat = seats[i];
      TrvInfoShow(seat.icon, false);
      TrvInfoShow(seat.bar, false);
      if (i >= count) {
        seat.person = -1;
        continue;
      }
      seat.person = i < static_cast<int>(ids.size()) ? ids[static_cast<size_t>(i)] : -1;
      // The icon is reused for whoever sits there next, so the old tooltip has to go before a new
      // one may be set.
      if (seat.icon != nullptr) seat.icon->SetTooltip(BLWString());
      EPerson* person = TrvFindPerson(seat.person);
      if (person == nullptr) {
        if (seat.icon != nullptr) seat.icon->SetImage(BLWString(kSeatEmpty));
        TrvInfoShow(seat.icon, true);
        continue;
      }
      const InfoPortrait* portrait = FindPortrait(TrvPrototypeName(*person));
      // Decides whether an occupant of a transport seat gets the highlighted and pressed images.
      // An injured or locked person and a rescue dog get one plain image there. In a passenger
      // seat this matters only for persons without a unit folder.
      const bool able = person->GetInjuryState() < 1 && !person->HasFlag(OF_LOCKED) && !person->IsRescueDog();
      if (transport && person->IsRescueDog()) {
        if (seat.icon != nullptr) seat.icon->SetImage(BLWString(kDogSeat));
      } else if (portrait != nullptr && !portrait->unitFolder.IsEmpty() && (!transport || able)) {
        const BLWString& f = portrait->unitFolder;
        TrvSeatImages(seat.icon, BLWString::FromFormat(u"%lsicon_infobar_on.dds", f.GetText()),
                      BLWString::FromFormat(u"%lsicon_infobar_ov.dds", f.GetText()),
                      BLWString::FromFormat(u"%lsicon_infobar_cl.dds", f.GetText()));
      } else if (portrait != nullptr && !portrait->unitFolder.IsEmpty()) {
        if (seat.icon != nullptr)
          seat.icon->SetImage(BLWString::FromFormat(u"%lsicon_infobar_on.dds", portrait->unitFolder.GetText()));
      } else if (able) {
        TrvSeatImages(seat.icon, BLWString(kSeatOn), BLWString(kSeatOver), BLWString(kSeatPressed));
      } else if (seat.icon != nullptr) {
        seat.icon->SetImage(BLWString(kSeatOn));
      }
      if (portrait != nullptr && !portrait->tooltipId.IsEmpty() && seat.icon != nullptr)
        seat.icon->SetTooltip(portrait->tooltipId);
      TrvInfoShow(seat.icon, true);
      if (!transport) {
        SetBar(seat.bar, seat.bottom, seat.height, TrvHealthFraction(*person), 0, 1, 0);
      } else if (!person->mClassified) {
        SetBar(seat.bar, seat.bottom, seat.height, 0.0f, 0, 0, 0);
      } else if (person->GetInjuryState() < 1) {
        SetBar(seat.bar, seat.bottom, seat.height, TrvHealthFraction(*person), 0, 1, 0);
      } else {
        SetBar(seat.bar, seat.bottom, seat.height, person->GetLifeFraction(), 1, 0, 0);
      }
    }
  };
  // The capacity is limited to kSeats, the size of both arrays; occupants beyond that aren't
  // shown.
  fill(mPassengerSeats, vehicle.GetPassengers(), std::min<int>(vehicle.mPassengerCapacity, kSeats), false);
  fill(mTransportSeats, vehicle.GetTransported(), std::min<int>(vehicle.mTransportCapacity, kSeats), true);
}

// Gives -1 for an index out of range as well as for a seat that is empty or hidden, so callers
// need only one test.
int32_t CTrvInfos::GetSeatPerson(SeatKind kind, int index) const {
  if (index < 0 || index >= kSeats) return -1;
  return (kind == kPassengerSeat ? mPassengerSeats : mTransportSeats)[index].person;
}

UIGeneralButton* CTrvInfos::GetSeatIcon(SeatKind kind, int index) const {
  if (index < 0 || index >= kSeats) return nullptr;
  return (kind == kPassengerSeat ? mPassengerSeats : mTransportSeats)[index].icon;
}

// Looks up a part by its name in the layout. Names that occur in both boxes take the prefix
// "info/" for the second one, as in "info/dead". Null means an unknown name or a part the layout
// doesn't have.
UIElement* CTrvInfos::FindPart(const char* path) const {
  if (path == nullptr) return nullptr;
  const std::string p(path);
  if (p == "selected") return mMain.picture;
  if (p == "selstate") return mMain.bar;
  if (p == "info/selstate") return mSecond.bar;
  if (p == "dead") return mMain.dead;
  if (p == "info/dead") return mSecond.dead;
  if (p == "transprtwon") return mMain.twOn;
  if (p == "transprtwoff") return mMain.twOff;
  if (p == "transprtw") return mMain.tw;
  if (p == "info/transprtwon") return mSecond.twOn;
  if (p == "info/transprtwoff") return mSecond.twOff;
  if (p == "info/transprtw") return mSecond.tw;
  if (p == "contam") return mMain.contam;
  if (p == "transrep") return mTransRep;
  if (p == "transrepon") return mTransRepOn;
  if (p == "repair") return mRepair;
  if (p == "ekg0") return mEkgStrip[0];
  if (p == "ekg1") return mEkgStrip[1];
  if (p == "selectedinfo") return mSecond.picture;
  if (p == "Infotext") return mInfoText;
  if (p == "btnHelp") return mHelp;
  if (p == "transports") return mTransports;
  if (p == "info") return mInfo;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The ECG
// ---------------------------------------------------------------------------------------------

void CTrvInfos::StopEcgSound() {
  // May be called when nothing plays: the handle is then negative and no stop is sent.
  if (mEcgSound >= 0) gTrvInfoSounds->Stop(mEcgSound);
  mEcgSound = -1;
}

// Moves the strips and keeps the sound in step with the patient's life. Returning true tells
// RefreshState that the ECG was in use in this frame; otherwise that method would stop the sound
// and reset the strips at once.
bool CTrvInfos::RunEcg(EPerson& patient) {
  if (mEkg != nullptr) {
    if (mEkg->GetParent() == nullptr) mEkg->Open(mInfo);
    mEkg->WakeUp();
  }
  const float dt = UIGetFrameTimes().frameTime;
  // Both offsets run on, but a living patient's strips use the first and the flat line uses the
  // second. Each is brought back in steps of 409.6 when it falls below the rest position, in a
  // loop because one long frame may need several steps.
  mEcgOffset[0] -= kEcgSpeed * dt;
  mEcgOffset[1] -= kEcgSpeed * dt;
  const bool alive = patient.mLife > 0.0f;
  const bool shown = IsShown();
  if (alive) {
    while (mEcgOffset[0] < kEcgRest) mEcgOffset[0] += 409.6f;
    for (int k = 0; k < 2; ++k) {
      // The strips lie 512 apart: an offset of -100 would put them at -100 and 412, where the
      // first is visible and the second is beyond the right limit.
      const float x = mEcgOffset[0] + 512.0f * static_cast<float>(k);
      const bool visible = x > -512.0f && x < 102.4f && shown;
      // The layout's x is the element's offset in its parent: the strip is placed there.
      if (mEkgStrip[k] != nullptr) mEkgStrip[k]->GetTransform().mOffsetX = x;
      TrvInfoShow(mEkgStrip[k], visible);
    }
  } else {
    // Leaves the first offset at a fixed place, from which the heartbeat strips start if the
    // patient comes back to life.
    mEcgOffset[0] = -409.6f;
    while (mEcgOffset[1] < kEcgRest) mEcgOffset[1] += 409.6f;
    if (mEkgStrip[0] != nullptr) mEkgStrip[0]->GetTransform().mOffsetX = mEcgOffset[1] + 512.0f;
    TrvInfoShow(mEkgStrip[0], shown);
    TrvInfoShow(mEkgStrip[1], false);
  }
  // The sound: the wanted one starts when it differs from the one playing; one that played
  // 5.7 s of game time stops and stays silent until the wanted sound changes.
  const Game* game = Game::Get();
  // The limit on the sound is measured in game time, so it doesn't run on while that stands still.
  // Without a game the time stays 0 and the limit isn't reached.
  const float now = game != nullptr ? game->GetGameTime() : 0.0f;
  const bool wantedChanged = alive != mEcgHeartbeat;
  if (wantedChanged) mEcgSilenced = false;
  // A change between heartbeat and flat line replaces the running sound at once. If starting
  // failed with -1, the next frame tries again.
  if (!mEcgSilenced && (mEcgSound < 0 || wantedChanged)) {
    StopEcgSound();
    mEcgSound = gTrvInfoSounds->Play(alive ? kHeartbeatSound : kFlatlineSound);
    mEcgHeartbeat = alive;
    mEcgSoundStart = now;
  }
  if (mEcgSound >= 0 && now - mEcgSoundStart > kEcgSoundSeconds) {
    StopEcgSound();
    // Without this flag the test above would find no sound playing and start it again in the next
    // frame.
    mEcgSilenced = true;
  }
  return true;
}
