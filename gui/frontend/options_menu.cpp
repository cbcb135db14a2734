/*
 * Runs the settings dialog: console variables are copied into working values when a page is shown,
 * edited there, and written back at a moment that depends on the page. Clicks and slider moves
 * arrive in HandleEvent. A tab or Back click records a pending target, and Update completes the
 * switch or the close once the running animations have ended. The members ending in AtLoad hold
 * the values last read from the variables; change tests compare against them and the undo paths
 * return to them. Display modes, input clearing, the cursor and quitting go through Neighbours(),
 * so another implementation can be installed. The element pointers are filled by Bind and emptied
 * by Unbind.
 */
#include "gui/frontend/options_menu.h"

#include <cmath>
#include <string>

#include "app/app_cvars.h"
#include "app/renderer_setup.h"
#include "audio/manager.h"
#include "engine/window.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/slider.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"

extern BLCVar ui_tooltips;

namespace {

// Fallback used by Neighbours() while nothing else is installed.
CTrvOptionsNeighbours gTrvOptionsProgram;
// Borrowed pointer set through SetNeighbours; nothing here deletes it, so the installed object
// must outlive its use.
CTrvOptionsNeighbours* gTrvOptionsNeighbours = nullptr;

// The tab pairs in page order, then Back.
constexpr const char* kTrvTabNames[CTrvOptionsMenu::kPageCount] = {"btnSelectGameOptions", "btnSelectGfxOptions",
                                                                   "btnSelectSoundOptions", "btnSelectUserOptions"};
// Looked up as a pair like the tabs, but kept apart from them because it has no page box.
constexpr const char* kTrvBackName = "OptionsBtnBack";
constexpr const char* kTrvBoxNames[CTrvOptionsMenu::kPageCount] = {"boxGameOptions", "boxGfxOptions", "boxSoundOptions",
                                                                   "boxUserOptions"};
// The level rows' names in the order of CTrvOptionsMenu::Level.
constexpr const char* kTrvLevelRows[CTrvOptionsMenu::kLevelCount] = {"GfxLighting", "GfxGameRes", "GfxShadows", "GfxPost",
                                                                     "GfxEffects"};
// This order is shared with TrvVehicleTextVariable and with the texts array handed to the texture
// build: fire department, police, ambulance, technical service. Changing one of them alone would
// store a text under the wrong vehicle.
constexpr const char* kTrvEditNames[4] = {"editVehicleFireDept", "editVehiclePolice", "editVehicleAmbulance",
                                          "editVehicleTEC"};

// Maps a row index to its variable, in the order of CTrvOptionsMenu::Level and kTrvLevelRows; for
// example 2 is kShadows, the row "GfxShadows" and start_shadowdetail. The index is not checked, so
// callers stay within 0 to kLevelCount - 1.
BLCVar* TrvLevelVariable(int level) {
  static BLCVar* const kVariables[CTrvOptionsMenu::kLevelCount] = {&start_lightingdetail, &start_upscale,
                                                                   &start_shadowdetail, &start_postdetail,
                                                                   &start_effectdetail};
  return kVariables[level];
}

// The index runs from 0 to 3 and is not checked; it follows the order of kTrvEditNames.
BLCVar* TrvVehicleTextVariable(int index) {
  static BLCVar* const kVariables[4] = {&zq_vehicletext_fd, &zq_vehicletext_pol, &zq_vehicletext_amb,
                                        &zq_vehicletext_tec};
  return kVariables[index];
}

void TrvOptionsSetTextId(UIStaticText* text, const char16_t* id) {
  if (text != nullptr) text->SetTextId(BLWString(id));
}

// Calls Enable or Disable only when the state really differs. Update relies on this, since it asks
// for the Build button's state on each pass while the user page is shown.
void TrvOptionsEnable(UISelectable* element, bool enabled) {
  if (element == nullptr) return;
  if (enabled && element->IsDisabled()) element->Enable();
  if (!enabled && !element->IsDisabled()) element->Disable();
}

}  // namespace

// Non-owning pointers to the layout's elements. The default initialisers matter: Bind and Unbind
// assign a fresh Elements{}, which turns every pointer to null, and the null tests elsewhere take
// that as "not bound".
struct CTrvOptionsMenu::Elements {
  TabPair tabs[kPageCount];
  TabPair back;
  UIElement* boxes[kPageCount] = {};
  UIStaticText* tooltipsText = nullptr;
  UIGeneralButton* tooltipsLeft = nullptr;
  UIGeneralButton* tooltipsRight = nullptr;
  UIStaticText* scrollText = nullptr;
  UIGeneralButton* scrollLeft = nullptr;
  UIGeneralButton* scrollRight = nullptr;
  UIStaticText* tutorialText = nullptr;
  UIGeneralButton* tutorialLeft = nullptr;
  UIGeneralButton* tutorialRight = nullptr;
  UISlider* music = nullptr;
  UISlider* effects = nullptr;
  UISlider* video = nullptr;
  UIStaticText* resolutionText = nullptr;
  UIGeneralButton* resolutionLeft = nullptr;
  UIGeneralButton* resolutionRight = nullptr;
  UISlider* brightness = nullptr;
  UIStaticText* levelTexts[kLevelCount] = {};
  UIGeneralButton* levelLeft[kLevelCount] = {};
  UIGeneralButton* levelRight[kLevelCount] = {};
  UIStaticText* aaText = nullptr;
  UIGeneralButton* aaLeft = nullptr;
  UIGeneralButton* aaRight = nullptr;
  UIGeneralButton* saveSettings = nullptr;
  UITextEdit* edits[4] = {};
  UIGeneralButton* buildTextures = nullptr;
  UIGeneralButton* clearTextures = nullptr;
  UIElement* sliderTopLeft = nullptr;
  UIElement* sliderDownLeft = nullptr;
  UIElement* panel = nullptr;
};

CTrvOptionsMenu::CTrvOptionsMenu()
    : CTrvMenuScreen("CTrvOptionsMenu", kLayoutFile),
      mElements(std::make_unique<Elements>()),
      mModes(std::make_unique<std::vector<eng::DisplayMode>>()) {
  ResetMenuState();
}

CTrvOptionsMenu::~CTrvOptionsMenu() {
  mSiren.ReleaseSample();
  mVoice.ReleaseSample();
}

// The cast gives null both when the interface has no options menu and when the menu there is of
// another class, so callers have to test the result.
CTrvOptionsMenu* CTrvOptionsMenu::Get() { return dynamic_cast<CTrvOptionsMenu*>(TRVInterface::gOptionsMenu); }

// Passing null brings back the program's own implementation.
void CTrvOptionsMenu::SetNeighbours(CTrvOptionsNeighbours* neighbours) { gTrvOptionsNeighbours = neighbours; }

CTrvOptionsNeighbours& CTrvOptionsMenu::Neighbours() {
  return gTrvOptionsNeighbours != nullptr ? *gTrvOptionsNeighbours : gTrvOptionsProgram;
}

const std::vector<eng::DisplayMode>& CTrvOptionsMenu::GetModes() const { return *mModes; }

// Called from the constructor and at the end of Close. The constructor may run before there is an
// audio manager; the two slots then stay empty and a later call fills them.
void CTrvOptionsMenu::ResetMenuState() {
  mCurrentPage = kPageNone;
  mPendingTarget = kPageNone;
  mPending = false;
  // The test sounds are kept across openings; a slot that could not be filled is tried again.
  if (AManager::Get() != nullptr) {
    if (mSiren.sample == nullptr) mSiren.CreateSample(kSirenSound, ASC_VOLUME);
    if (mVoice.sample == nullptr) mVoice.CreateSample(kVoiceSound, ASC_VOLUME);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading and closing

bool CTrvOptionsMenu::Bind(CTrvMenuBinder& bind) {
  Elements& e = *mElements;
  // Pointers of an earlier binding are dropped first, so a bind that fails halfway leaves no stale
  // ones.
  e = Elements{};
  const TrvButtonPair back = bind.Pair(kTrvBackName);
  e.back = {back.button, back.caption};
  for (int i = 0; i < kPageCount; ++i) {
    const TrvButtonPair pair = bind.Pair(kTrvTabNames[i]);
    e.tabs[i] = {pair.button, pair.caption};
  }
  // Each element of a pair shows the other's hover and press.
  for (TabPair* pair : {&e.back, &e.tabs[0], &e.tabs[1], &e.tabs[2], &e.tabs[3]})
    if (pair->button != nullptr && pair->caption != nullptr) pair->caption->SetPartner(pair->button);
  for (int i = 0; i < kPageCount; ++i) e.boxes[i] = bind.Required<UIElement>(kTrvBoxNames[i]);
  e.tooltipsText = bind.Required<UIStaticText>("textTooltips");
  e.tooltipsLeft = bind.Required<UIGeneralButton>("btnTooltipsLeft");
  e.tooltipsRight = bind.Required<UIGeneralButton>("btnTooltipsRight");
  e.scrollText = bind.Required<UIStaticText>("textScrollspeed");
  e.scrollLeft = bind.Required<UIGeneralButton>("btnScrollspeedLeft");
  e.scrollRight = bind.Required<UIGeneralButton>("btnScrollspeedRight");
  e.tutorialText = bind.Required<UIStaticText>("textTutorial");
  e.tutorialLeft = bind.Required<UIGeneralButton>("btnTutorialLeft");
  e.tutorialRight = bind.Required<UIGeneralButton>("btnTutorialRight");
  e.music = bind.Required<UISlider>("sliderVolumeMusic");
  e.effects = bind.Required<UISlider>("sliderVolumeFX");
  e.video = bind.Required<UISlider>("sliderVolumeVideos");
  e.resolutionText = bind.Required<UIStaticText>("textScreenResolution");
  e.resolutionLeft = bind.Required<UIGeneralButton>("btnScreenResolutionLeft");
  e.resolutionRight = bind.Required<UIGeneralButton>("btnScreenResolutionRight");
  e.brightness = bind.Required<UISlider>("sliderBrightness");
  for (int i = 0; i < kLevelCount; ++i) {
    // Three names are built from one row name: "GfxPost" gives "textGfxPost", "btnGfxPostLeft" and
    // "btnGfxPostRight". Renaming a row in the layout means renaming all three.
    const std::string row = kTrvLevelRows[i];
    e.levelTexts[i] = bind.Required<UIStaticText>(("text" + row).c_str());
    e.levelLeft[i] = bind.Required<UIGeneralButton>(("btn" + row + "Left").c_str());
    e.levelRight[i] = bind.Required<UIGeneralButton>(("btn" + row + "Right").c_str());
  }
  e.aaText = bind.Required<UIStaticText>("textGfxAA");
  e.aaLeft = bind.Required<UIGeneralButton>("btnGfxAALeft");
  e.aaRight = bind.Required<UIGeneralButton>("btnGfxAARight");
  e.saveSettings = bind.Required<UIGeneralButton>("btnGfxSaveSettings");
  for (int i = 0; i < 4; ++i) e.edits[i] = bind.Required<UITextEdit>(kTrvEditNames[i]);
  e.buildTextures = bind.Required<UIGeneralButton>("btnBuildTextures");
  e.clearTextures = bind.Required<UIGeneralButton>("btnClearTextures");
  e.sliderTopLeft = bind.Required<UIElement>("OptionsSliderTopLeft");
  e.sliderDownLeft = bind.Required<UIElement>("OptionsSliderDownLeft");
  e.panel = bind.Required<UIElement>("optionsmenu");
  // One test covers all lookups above. The lines below dereference elements without testing them,
  // so they must stay behind it.
  if (!bind.Ok()) return false;

  // Starts at the graphics page, index 1: the game page stays awake because it is the one shown
  // first.
  for (int i = kPageGfx; i < kPageCount; ++i) e.boxes[i]->Sleep();
  LoadGameOptions();
  LoadSoundOptions();
  // The mode list has to be filled before LoadGraphicsOptions, which searches it for the stored
  // resolution and keeps an index into it.
  Neighbours().GetDisplayModes(*mModes, kMinModeHeight);
  LoadGraphicsOptions();
  // The vehicle texts are read here and not on each page switch, so text typed but not yet built
  // survives a visit to another tab.
  for (int i = 0; i < 4; ++i) e.edits[i]->SetText(TrvVehicleTextVariable(i)->GetWString());

  // Positions and widths are taken while the elements are at rest. Measured during a slide, they
  // would make later animations end in the wrong place.
  mTopLeftX = TrvMenuX(e.sliderTopLeft);
  mTabWidth = e.tabs[kPageGame].button->GetWidth();
  mPanelWidth = e.panel->GetWidth();
  mPageX = TrvMenuX(e.boxes[kPageGame]);
  mCurrentPage = kPageGame;
  Centre(e.panel);
  SelectTab(kPageGame);
  return true;
}

void CTrvOptionsMenu::Unbind() { *mElements = Elements{}; }

void CTrvOptionsMenu::ShowDialog() {
  // A second call while the menu is open must not restart the opening animation.
  if (IsOpen()) return;
  CTrvMenuScreen::ShowDialog();
  // The base class may fail to open the menu, in which case there is nothing to animate.
  if (IsOpen()) PlayOpenAnimation();
}

void CTrvOptionsMenu::Close() {
  StopSound(mSiren);
  StopSound(mVoice);
  CTrvMenuScreen::Close();
  // Comes last: it sets the current page to kPageNone and drops any pending switch, so the next
  // opening starts without leftovers.
  ResetMenuState();
}

// ---------------------------------------------------------------------------------------------
// The pages' values

int CTrvOptionsMenu::ScrollSpeedChoice(float value) {
  if (value <= 0.5f) return 0;
  if (value <= 1.0f) return 1;
  return 2;
}

// An index outside 0 to 2 gives the medium speed, 1.0.
float CTrvOptionsMenu::ScrollSpeedValue(int choice) {
  static constexpr float kValues[3] = {0.5f, 1.0f, 2.0f};
  return choice >= 0 && choice < 3 ? kValues[choice] : 1.0f;
}

// Levels count from 1 and the table from 0: level 3 reads entry 2, the medium text. Outside 1 to 5
// the id is empty.
const char16_t* CTrvOptionsMenu::LevelTextId(int level) {
  static constexpr const char16_t* kTexts[5] = {u"ID_STATIC_VERY_LOW", u"ID_STATIC_LOW", u"ID_STATIC_MEDIUM",
                                                u"ID_STATIC_HIGH", u"ID_STATIC_VERY_HIGH"};
  return level >= 1 && level <= 5 ? kTexts[level - 1] : u"";
}

// The stored values are 1 for on and 2 for off, not a boolean, so 0 has no text here.
const char16_t* CTrvOptionsMenu::AntialiasTextId(int value) {
  if (value == 1) return u"ID_STATIC_ON";
  if (value == 2) return u"ID_STATIC_OFF";
  return u"";
}

void CTrvOptionsMenu::ShowGameRows() {
  const Elements& e = *mElements;
  static constexpr const char16_t* kScrollTexts[3] = {u"ID_OPTION_SCROLLSPEED_SLOW", u"ID_OPTION_SCROLLSPEED_MEDIUM",
                                                      u"ID_OPTION_SCROLLSPEED_FAST"};
  TrvOptionsSetTextId(e.tooltipsText, mTooltips ? u"ID_STATIC_ON" : u"ID_STATIC_OFF");
  // Indexes without a range test: mScrollSpeed stays within 0 to 2 because ScrollSpeedChoice and
  // the modulo 3 steps in OnRowClicked yield nothing else.
  TrvOptionsSetTextId(e.scrollText, kScrollTexts[mScrollSpeed]);
  TrvOptionsSetTextId(e.tutorialText, mTutorial ? u"ID_STATIC_ON" : u"ID_STATIC_OFF");
}

// The working copy and its AtLoad value are set together, so a freshly loaded page counts as
// unchanged.
void CTrvOptionsMenu::LoadGameOptions() {
  mTooltipsAtLoad = mTooltips = ui_tooltips.GetBool();
  mScrollSpeedAtLoad = mScrollSpeed = ScrollSpeedChoice(zq_scrollspeed.GetFloat());
  mTutorialAtLoad = mTutorial = zq_tutorialenabled.GetBool();
  ShowGameRows();
}

void CTrvOptionsMenu::LoadSoundOptions() {
  mMusicAtLoad = a_musicvolume.GetFloat();
  mEffectsAtLoad = a_3dvolume.GetFloat();
  mVideoAtLoad = a_videovolume.GetFloat();
  // Reading the page changes nothing: the sliders move without their change events.
  const Elements& e = *mElements;
  if (e.music != nullptr) e.music->SetValue(mMusicAtLoad, false);
  if (e.effects != nullptr) e.effects->SetValue(mEffectsAtLoad, false);
  if (e.video != nullptr) e.video->SetValue(mVideoAtLoad, false);
}

// An index outside the mode list, normally -1, is shown as automatic.
void CTrvOptionsMenu::ShowResolution() {
  UIStaticText* text = mElements->resolutionText;
  if (text == nullptr) return;
  if (mResolution < 0 || mResolution >= static_cast<int>(mModes->size())) {
    text->SetTextId(BLWString(u"ID_STATIC_AUTO"));
    return;
  }
  const eng::DisplayMode& mode = (*mModes)[static_cast<size_t>(mResolution)];
  text->SetText(BLString::FromFormat("%d x %d", mode.width, mode.height).ToWide());
}

void CTrvOptionsMenu::ShowLevel(Level level) { TrvOptionsSetTextId(mElements->levelTexts[level], LevelTextId(mLevels[level])); }

void CTrvOptionsMenu::ShowAntialias() { TrvOptionsSetTextId(mElements->aaText, AntialiasTextId(mAntialias)); }

// Requires mModes to be filled. It runs when the menu is bound and again each time the graphics
// page is shown, which discards rows changed but not saved.
void CTrvOptionsMenu::LoadGraphicsOptions() {
  // A stored size missing from the list also ends up as -1 and is shown as automatic. With 800 x
  // 600 stored and modes listed from a height of 768, the row reads automatic, yet the variables
  // keep 800 x 600 unless the player changes the row and saves.
  mResolutionAtLoad = -1;
  for (size_t i = 0; i < mModes->size(); ++i) {
    const eng::DisplayMode& mode = (*mModes)[i];
    if (mode.width == start_resolution_x.GetInt() && mode.height == start_resolution_y.GetInt()) {
      mResolutionAtLoad = static_cast<int>(i);
      break;
    }
  }
  mResolution = mResolutionAtLoad;
  ShowResolution();
  mGammaAtLoad = r_gamma.GetFloat();
  // The slider runs against the gamma: gamma 1.0 puts it at 1 - 1.0 * 0.25 = 0.75, and gamma 4.0
  // at 0. Reading it back uses the inverse, (1 - slider) * 4, so both formulas must change
  // together.
  if (UISlider* brightness = mElements->brightness) brightness->SetValue(1.0f - mGammaAtLoad * 0.25f, false);
  Neighbours().ApplyGamma(mGammaAtLoad);
  for (int i = 0; i < kLevelCount; ++i) {
    BLCVar* variable = TrvLevelVariable(i);
    int level = variable->GetInt();
    if (level < 1 || level > 5) {
      level = kDefaultLevel;
      variable->SetInt(level);
    }
    // A repaired level is also taken as the loaded one, so the repair alone does not count as a
    // change by the player.
    mLevelsAtLoad[i] = mLevels[i] = level;
    ShowLevel(static_cast<Level>(i));
  }
  int antialias = start_antialias.GetInt();
  if (antialias != 1 && antialias != 2) {
    antialias = kDefaultAntialias;
    start_antialias.SetInt(antialias);
  }
  mAntialiasAtLoad = mAntialias = antialias;
  ShowAntialias();
}

// Compares with the loaded values and writes only what differs. The AtLoad values are not
// refreshed here, so a second call before the next load just writes the same values again.
void CTrvOptionsMenu::ApplyGameOptions() {
  Neighbours().ClearInputStates();
  if (mTooltips != mTooltipsAtLoad) ui_tooltips.SetBool(mTooltips);
  if (mScrollSpeed != mScrollSpeedAtLoad) zq_scrollspeed.SetFloat(ScrollSpeedValue(mScrollSpeed));
  if (mTutorial != mTutorialAtLoad) zq_tutorialenabled.SetBool(mTutorial);
}

void CTrvOptionsMenu::SetMusicVolume(float volume) {
  a_musicvolume.SetFloat(volume);
  const ASoundRegistry* registry = ASoundRegistry::Get();
  // The menu music gets the registry's volume for the music category; the plain slider value
  // serves only while there is no registry.
  Neighbours().SetMenuMusicVolume(registry != nullptr ? registry->GetCategoryVolume(kASoundCategoryMusic) : volume);
}

// One slider drives three variables: 0.8 stores 0.8 for 3D sounds, 0.4 for 2D sounds and 0.8 for
// voices. LoadSoundOptions reads back a_3dvolume alone, so that one has to keep the unscaled
// slider value.
void CTrvOptionsMenu::SetEffectsVolume(float volume) {
  a_3dvolume.SetFloat(volume);
  a_2dvolume.SetFloat(volume * 0.5f);
  a_voicevolume.SetFloat(volume);
}

void CTrvOptionsMenu::ApplySoundOptions() {
  const Elements& e = *mElements;
  // Without bound sliders there is nothing to read; the variables keep their values.
  if (e.music == nullptr || e.effects == nullptr || e.video == nullptr) return;
  // Float values from a slider need a tolerance: 0.3000 against 0.3005 counts as equal, 0.30
  // against 0.31 as a change.
  const auto differs = [](float a, float b) { return std::fabs(a - b) > kSliderEpsilon; };
  const float music = e.music->GetValue(), effects = e.effects->GetValue(), video = e.video->GetValue();
  if (differs(music, mMusicAtLoad)) SetMusicVolume(music);
  if (differs(effects, mEffectsAtLoad)) SetEffectsVolume(effects);
  if (differs(video, mVideoAtLoad)) a_videovolume.SetFloat(video);
}

bool CTrvOptionsMenu::HasGraphicsChanges() const {
  if (mResolution != mResolutionAtLoad) return true;
  if (const UISlider* brightness = mElements->brightness)
    if (std::fabs(mGammaAtLoad - (1.0f - brightness->GetValue()) * 4.0f) > kSliderEpsilon) return true;
  for (int i = 0; i < kLevelCount; ++i)
    if (mLevels[i] != mLevelsAtLoad[i]) return true;
  return mAntialias != mAntialiasAtLoad;
}

void CTrvOptionsMenu::SaveGraphicsOptions() {
  // This return also prevents the quit below: confirming the restart question without any change
  // leaves the program running.
  if (!HasGraphicsChanges()) return;
  for (int i = 0; i < kLevelCount; ++i)
    if (mLevels[i] != mLevelsAtLoad[i]) TrvLevelVariable(i)->SetInt(mLevels[i]);
  if (mAntialias != mAntialiasAtLoad) start_antialias.SetInt(mAntialias);
  if (mResolution != mResolutionAtLoad) {
    // Automatic is stored as 0 x 0. No listed mode has that size, so the next load finds no match
    // and arrives at -1 again.
    const bool automatic = mResolution < 0 || mResolution >= static_cast<int>(mModes->size());
    start_resolution_x.SetInt(automatic ? 0 : (*mModes)[static_cast<size_t>(mResolution)].width);
    start_resolution_y.SetInt(automatic ? 0 : (*mModes)[static_cast<size_t>(mResolution)].height);
  }
  if (const UISlider* brightness = mElements->brightness) {
    const float gamma = (1.0f - brightness->GetValue()) * 4.0f;
    if (std::fabs(mGammaAtLoad - gamma) > kSliderEpsilon) r_gamma.SetFloat(gamma);
  }
  // The graphics variables are read at start-up only: the program ends in order and writes them.
  Neighbours().Quit();
}

// Undoes what the player tried but did not save. The working levels and antialiasing are not
// touched here; LoadGraphicsOptions reads them anew when the graphics page is shown again.
void CTrvOptionsMenu::RevertGraphicsOptions() {
  mResolution = mResolutionAtLoad;
  ShowResolution();
  if (UISlider* brightness = mElements->brightness) brightness->SetValue(1.0f - mGammaAtLoad * 0.25f, false);
  r_gamma.SetFloat(mGammaAtLoad);
  Neighbours().ApplyGamma(mGammaAtLoad);
  for (int i = 0; i < kLevelCount; ++i)
    if (i != kGameRes) TrvLevelVariable(i)->SetInt(mLevelsAtLoad[i]);
  start_antialias.SetInt(mAntialiasAtLoad);
}

// ---------------------------------------------------------------------------------------------
// The vehicle texts

void CTrvOptionsMenu::BuildVehicleTextures() {
  Elements& e = *mElements;
  BLWString texts[4];
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    if (e.edits[i] != nullptr) texts[i] = e.edits[i]->GetText();
    any = any || !texts[i].IsEmpty();
  }
  // With all four fields empty nothing is built, and the stored texts stay as they are.
  if (!any) return;
  CTrvOptionsNeighbours& n = Neighbours();
  n.ShowCursor(false);
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  notice.Show(BLWString(u"ID_WAIT_BUILDING_TEXTURES"), true, true, nullptr);
  // The build blocks the frame: the notice is drawn before it starts.
  n.PresentFrame();
  n.BuildVehicleTextures(texts);
  // All four variables are written, so a field left empty clears its stored text too.
  for (int i = 0; i < 4; ++i) TrvVehicleTextVariable(i)->SetWString(texts[i]);
  // The notice may already have been closed, hence the test. The cursor hidden above must be shown
  // again on this path.
  if (notice.IsOpen()) notice.Close();
  n.ShowCursor(true);
  TrvOptionsEnable(e.clearTextures, true);
}

// Deletes the textures first, then empties the fields and their stored texts, so the old texts do
// not come back at the next opening. With nothing left to build or clear, both buttons are
// disabled.
void CTrvOptionsMenu::ClearVehicleTextures() {
  Elements& e = *mElements;
  Neighbours().ClearVehicleTextures();
  for (int i = 0; i < 4; ++i) {
    if (e.edits[i] != nullptr) e.edits[i]->SetText(BLWString());
    TrvVehicleTextVariable(i)->SetWString(BLWString());
  }
  TrvOptionsEnable(e.buildTextures, false);
  TrvOptionsEnable(e.clearTextures, false);
}

// ---------------------------------------------------------------------------------------------
// Tabs, pages and animations

UIElement* CTrvOptionsMenu::GetPageBox(Page page) const {
  return page >= 0 && page < kPageCount ? mElements->boxes[page] : nullptr;
}

UIDualButton* CTrvOptionsMenu::GetTab(Page page) const {
  return page >= 0 && page < kPageCount ? mElements->tabs[page].button : nullptr;
}

// The chosen tab is the disabled one, button and caption alike, so it can be neither clicked again
// nor half highlighted.
void CTrvOptionsMenu::SelectTab(Page page) {
  Elements& e = *mElements;
  for (int i = 0; i < kPageCount; ++i) {
    TrvOptionsEnable(e.tabs[i].button, i != page);
    TrvOptionsEnable(e.tabs[i].caption, i != page);
  }
}

// A null element is not busy, so a missing one never holds up a pending switch in Update.
bool CTrvOptionsMenu::IsBusy(const UIElement* element) const {
  return element != nullptr && (element->IsSliding() || element->IsFading() || element->IsResizing());
}

// Fades the box in while it slides from x = mPanelWidth to its resting place, mPageX. The box
// itself is not woken here; Update does that before calling.
void CTrvOptionsMenu::ShowPage(Page page, float delay) {
  UIElement* box = GetPageBox(page);
  if (box == nullptr) return;
  if (IsSleeping()) WakeUp();
  box->StartFade(0.0f, 1.0f, kPageAnimationMs, delay);
  TrvMenuSlide(box, mPanelWidth, mPageX, kPageAnimationMs, delay);
}

// The slide starts from where the box is now, not from mPageX, so a page left while still sliding
// in does not jump. The box is put to sleep later, by Update, when the animation is over.
void CTrvOptionsMenu::HidePage(Page page, float delay) {
  UIElement* box = GetPageBox(page);
  if (box == nullptr) return;
  box->StartFade(1.0f, 0.0f, kPageAnimationMs, delay);
  TrvMenuSlide(box, TrvMenuX(box), mPanelWidth, kPageAnimationMs, delay);
}

// The delays stagger the parts: the upper panel starts at 0 ms, the lower one at 50, the page at
// 100, the tabs at 140, 180 and 220, and Back at 190. Both panels start from the upper panel's
// width to the left.
void CTrvOptionsMenu::PlayOpenAnimation() {
  Elements& e = *mElements;
  if (e.sliderTopLeft == nullptr) return;
  const float topWidth = e.sliderTopLeft->GetWidth();
  e.sliderTopLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMenuSlide(e.sliderTopLeft, -topWidth, mTopLeftX, 150.0f, 0.0f);
  static constexpr float kTabDelays[3] = {140.0f, 180.0f, 220.0f};
  for (int i = 0; i < 3; ++i)
    CTrvMainMenu::RevealButtonPair(e.tabs[i].button, e.tabs[i].caption, mTabWidth, 100.0f, kTabDelays[i]);
  e.sliderDownLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
  TrvMenuSlide(e.sliderDownLeft, -topWidth, mTopLeftX, 150.0f, 50.0f);
  CTrvMainMenu::RevealButtonPair(e.back.button, e.back.caption, mTabWidth, 100.0f, 190.0f);
  ShowPage(mCurrentPage, 100.0f);
}

void CTrvOptionsMenu::PlayCloseAnimation() {
  Elements& e = *mElements;
  if (e.sliderTopLeft == nullptr) return;
  const float topWidth = e.sliderTopLeft->GetWidth();
  // The upper panel is already outside, so the closing animation is not played a second time.
  if (TrvMenuX(e.sliderTopLeft) == -topWidth) return;
  e.sliderTopLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(e.sliderTopLeft, TrvMenuX(e.sliderTopLeft), -topWidth, 150.0f, 250.0f);
  static constexpr float kTabDelays[3] = {40.0f, 80.0f, 120.0f};
  for (int i = 0; i < 3; ++i)
    CTrvMainMenu::HideButtonPair(e.tabs[i].button, e.tabs[i].caption, mTabWidth, 50.0f, kTabDelays[i]);
  e.sliderDownLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
  TrvMenuSlide(e.sliderDownLeft, TrvMenuX(e.sliderDownLeft), -topWidth, 150.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(e.back.button, e.back.caption, mTabWidth, 50.0f, 40.0f);
  HidePage(mCurrentPage, 50.0f);
}

// Stores the page being left and starts hiding it; mCurrentPage changes later, in Update. A
// further click before then merely replaces the target. If the player clicks from game to sound
// and at once back to game, target and current page are equal: no new hiding starts, and Update
// shows the game page again.
void CTrvOptionsMenu::OnTabClicked(Page target) {
  SelectTab(target);
  if (mCurrentPage != target) {
    if (mCurrentPage == kPageGame) ApplyGameOptions();
    if (mCurrentPage == kPageSound) ApplySoundOptions();
    HidePage(mCurrentPage, 0.0f);
  }
  // Must run before the switch, because moving the brightness slider has already changed r_gamma.
  if (HasGraphicsChanges()) RevertGraphicsOptions();
  mPendingTarget = target;
  mPending = true;
}

// Uses kPageCount as the target for closing, the same number PairIndexOf returns for the Back
// pair. The game and sound values are stored whichever page is shown; both calls write only
// differences.
void CTrvOptionsMenu::OnBackClicked() {
  mPendingTarget = kPageCount;
  mPending = true;
  ApplyGameOptions();
  ApplySoundOptions();
  PlayCloseAnimation();
}

// The restored values are those of the last load, and showing the sound page loads again. If music
// goes from 0.3 to 0.6 and the player visits another tab and returns to sound, 0.6 is the loaded
// value and Escape keeps it. Game options already stored by leaving their page stay stored too.
void CTrvOptionsMenu::Cancel() {
  Elements& e = *mElements;
  if (!IsOpen()) return;
  if (IsBusy(e.sliderTopLeft) && IsBusy(e.sliderDownLeft)) return;
  SetMusicVolume(mMusicAtLoad);
  SetEffectsVolume(mEffectsAtLoad);
  r_gamma.SetFloat(mGammaAtLoad);
  a_videovolume.SetFloat(mVideoAtLoad);
  mPendingTarget = kPageCount;
  mPending = true;
  PlayCloseAnimation();
}

void CTrvOptionsMenu::Back() { Cancel(); }

void CTrvOptionsMenu::Update() {
  CTrvMenuScreen::Update();
  // The base class update comes first, and the elements must not be used if the menu is not open
  // after it.
  if (!IsOpen()) return;
  Elements& e = *mElements;
  if (mPending && mPendingTarget != kPageNone) {
    const UIElement* targetButton = mPendingTarget == kPageCount ? e.back.button : e.tabs[mPendingTarget].button;
    // Waits for both the outgoing page and the clicked button, so neither is cut off in
    // mid-animation.
    if (!IsBusy(GetPageBox(mCurrentPage)) && !IsBusy(targetButton)) {
      // The target is copied before the pending state is cleared, since the rest of the switch
      // still needs it.
      const int target = mPendingTarget;
      mPendingTarget = kPageNone;
      mPending = false;
      if (target == kPageCount) {
        Close();
        if (CTrvMainMenu* menu = CTrvMainMenu::Get()) menu->PlayOpenAnimation(true);
        // Leaves at once: after Close there is no page left to switch to, and the code below works
        // on bound elements.
        return;
      }
      const Page page = static_cast<Page>(target);
      e.boxes[page]->WakeUp();
      // When the target is the current page its box has just been woken and must not be put back
      // to sleep.
      if (mCurrentPage != page && GetPageBox(mCurrentPage) != nullptr) GetPageBox(mCurrentPage)->Sleep();
      // Values are read while the page is about to appear, so it shows what the variables hold
      // now. The user page has no load of its own.
      if (page == kPageGame) LoadGameOptions();
      if (page == kPageGfx) LoadGraphicsOptions();
      if (page == kPageSound) LoadSoundOptions();
      ShowPage(page, 0.0f);
      mCurrentPage = page;
    }
  }
  // The Build button wants at least one text.
  UIElement* userBox = e.boxes[kPageUser];
  if (mCurrentPage == kPageUser && userBox != nullptr && !userBox->IsSleeping()) {
    bool any = false;
    for (const UITextEdit* edit : e.edits) any = any || (edit != nullptr && !edit->GetText().IsEmpty());
    TrvOptionsEnable(e.buildTextures, any);
  }
}

// ---------------------------------------------------------------------------------------------
// Events

int CTrvOptionsMenu::PairIndexOf(const UIElement* sender) const {
  const Elements& e = *mElements;
  // Unbound elements are null, so without this test a null sender would match the first tab.
  if (sender == nullptr) return -1;
  for (int i = 0; i < kPageCount; ++i)
    if (sender == e.tabs[i].button || sender == e.tabs[i].caption) return i;
  if (sender == e.back.button || sender == e.back.caption) return kPageCount;
  return -1;
}

bool CTrvOptionsMenu::IsPlaying(const ASoundSlot& slot) { return slot.sample != nullptr && slot.sample->IsPlaying(); }

void CTrvOptionsMenu::StopSound(ASoundSlot& slot) {
  if (IsPlaying(slot)) slot.sample->Stop();
}

void CTrvOptionsMenu::PlayTestSound(ASoundSlot& slot, int category, bool start) {
  if (start && slot.sample == nullptr) ResetMenuState();
  if (slot.sample == nullptr) return;
  // A sound already playing is not restarted, so dragging a slider does not stutter. The volume
  // below is still set on each call, which makes the change audible during playback.
  if (start && !IsPlaying(slot)) slot.sample->Play(false);
  const ASoundRegistry* registry = ASoundRegistry::Get();
  slot.sample->SetVolume(LinearToDSoundVolume(registry != nullptr ? registry->GetCategoryVolume(category) : 1.0f));
}

void CTrvOptionsMenu::OnSliderChanged(const UIElement* sender) {
  const Elements& e = *mElements;
  // A test sound starts only while the sound page is awake; otherwise a slider event just adjusts
  // the volume.
  const bool soundAwake = e.boxes[kPageSound] != nullptr && !e.boxes[kPageSound]->IsSleeping();
  if (sender == e.music) {
    SetMusicVolume(e.music->GetValue());
    // Each volume slider stops the test sounds that are not its own, so the siren and the voice do
    // not overlap.
    StopSound(mSiren);
    StopSound(mVoice);
  } else if (sender == e.effects) {
    SetEffectsVolume(e.effects->GetValue());
    PlayTestSound(mSiren, kASoundCategory2D, soundAwake);
    StopSound(mVoice);
  } else if (sender == e.video) {
    a_videovolume.SetFloat(e.video->GetValue());
    PlayTestSound(mVoice, kASoundCategoryVideo, soundAwake);
    StopSound(mSiren);
  } else if (sender == e.brightness) {
    // The variable's change handler applies the gamma at once.
    r_gamma.SetFloat((1.0f - e.brightness->GetValue()) * 4.0f);
  }
}

bool CTrvOptionsMenu::OnRowClicked(const UIElement* sender) {
  Elements& e = *mElements;
  if (sender == e.tooltipsLeft || sender == e.tooltipsRight) {
    mTooltips = !mTooltips;
    ShowGameRows();
  } else if (sender == e.tutorialLeft || sender == e.tutorialRight) {
    mTutorial = !mTutorial;
    ShowGameRows();
  } else if (sender == e.scrollLeft) {
    // Adding 2 modulo 3 steps back by one without going negative: 0 becomes 2, and 2 becomes 1.
    mScrollSpeed = (mScrollSpeed + 2) % 3;
    ShowGameRows();
  } else if (sender == e.scrollRight) {
    mScrollSpeed = (mScrollSpeed + 1) % 3;
    ShowGameRows();
  } else if (sender == e.resolutionLeft || sender == e.resolutionRight) {
    // Automatic (-1) sits between the last mode and the first.
    const int count = static_cast<int>(mModes->size());
    // A step of count is one step back in a ring of count + 1 places. With three modes, right from
    // 2 gives (2 + 1 + 1) % 4 - 1 = -1, and left from -1 gives (-1 + 1 + 3) % 4 - 1 = 2. With no
    // modes the result stays -1.
    const int step = sender == e.resolutionRight ? 1 : count;
    mResolution = (mResolution + 1 + step) % (count + 1) - 1;
    ShowResolution();
  } else if (sender == e.aaLeft || sender == e.aaRight) {
    mAntialias = mAntialias == 1 ? 2 : 1;
    ShowAntialias();
  } else if (sender == e.saveSettings) {
    CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
    // The name is recorded before the question is asked. HandleEvent compares the answer with this
    // same string, so both places must change together.
    NoticePending().Set("btnGfxSaveSettings");
    notice.Ask(BLWString(u"ID_RESTART_NEEDED"), true, this, BLWString());
  } else if (sender == e.buildTextures) {
    BuildVehicleTextures();
  } else if (sender == e.clearTextures) {
    ClearVehicleTextures();
  } else {
    for (int i = 0; i < kLevelCount; ++i) {
      // Levels wrap around: left from 1 goes to 5, and right from 5 goes to 1.
      if (sender == e.levelLeft[i]) mLevels[i] = mLevels[i] <= 1 ? 5 : mLevels[i] - 1;
      else if (sender == e.levelRight[i]) mLevels[i] = mLevels[i] >= 5 ? 1 : mLevels[i] + 1;
      else continue;
      ShowLevel(static_cast<Level>(i));
      return true;
    }
    // Tells HandleEvent that the click belongs to none of the rows, so the base class gets it.
    return false;
  }
  return true;
}

bool CTrvOptionsMenu::HandleEvent(const UIEvent& event) {
  std::string button;
  bool confirmed = false;
  // Comes before the test for an open menu, so an answer from the notice is taken in either state.
  // A refused question is consumed as well, without saving anything.
  if (TakeNoticeAnswer(event, button, confirmed)) {
    if (button == "btnGfxSaveSettings" && confirmed) SaveGraphicsOptions();
    return true;
  }
  // The closing of a notice owned by this menu is consumed here and does not reach the base class.
  if (event.code == kUIEventDialogClosed && event.sender == &FrontEnd::GetMenuNotice() &&
      FrontEnd::GetMenuNotice().GetOwner() == this)
    return true;
  if (!IsOpen()) return CTrvMenuScreen::HandleEvent(event);
  // A closing menu takes no more clicks: its close would never finish otherwise.
  const bool closing = mPending && mPendingTarget == kPageCount;
  if (event.code == kUIEventClick) {
    if (closing) return true;
    const int pair = PairIndexOf(event.sender);
    if (pair == kPageCount) {
      OnBackClicked();
      return true;
    }
    if (pair >= 0) {
      OnTabClicked(static_cast<Page>(pair));
      return true;
    }
    if (OnRowClicked(event.sender)) return true;
  }
  // While the menu closes, slider events no longer change volumes or gamma, so the values Cancel
  // has just restored are not overwritten.
  if (event.code == kUIEventValueChanged && !closing) {
    OnSliderChanged(event.sender);
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}
