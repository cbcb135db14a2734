// The vehicle's screen markers: the number marker of voice commands (a voice symbol, one or two
// digits and a frame, shown while voice control is on) and the energy bar over a selected
// vehicle (green by energy, red by smoke while the vehicle smokes or is nearly destroyed).
#include <algorithm>

#include "baselib/cvar.h"
#include "game/actors/screen_mask.h"
#include "game/objects/selection_highlight.h"
#include "game/vehicles/vehicle.h"

namespace {

// Marker parts in mNumberTextures.
constexpr int kFirstDigit = 0;
constexpr int kSecondDigit = 1;
constexpr int kVoiceSymbol = 2;
constexpr int kFrame = 3;

// Energy bar colours: background and bar, green (energy) and red (smoke).
struct BarColours {
  int back[4];
  int bar[4];
};
constexpr BarColours kGreenBar{{40, 140, 40, 150}, {80, 250, 80, 170}};
constexpr BarColours kRedBar{{140, 40, 40, 150}, {250, 80, 80, 170}};
// The bar's length in pixels when full.
constexpr float kBarLength = 40.0f;
// At or below this share of its energy a vehicle's bar shows its smoke.
constexpr float kLowEnergyShare = 0.1f;

// The "zq_voiceactive" switch: voice control (off when the program has none).
bool VoiceActive() {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* voice = manager != nullptr ? manager->Find("zq_voiceactive") : nullptr;
  return voice != nullptr && voice->GetBool();
}

BLWString DigitTexture(int digit) {
  return BLString::FromFormat("mod:Textures/number%d.dds", digit).ToWide();
}

void HideMask(EScreenMask* mask) {
  if (mask != nullptr) mask->Hide();
}

}  // namespace

void EVehicle::DeleteNumberMasks() {
  for (EScreenImage*& mask : mNumberTextures) {
    delete mask;
    mask = nullptr;
  }
}

void EVehicle::HideNumberMarker() {
  for (EScreenImage* mask : mNumberTextures) HideMask(mask);
  HideMask(mNumberLine.get());
}

void EVehicle::HideEnergyBar() {
  HideMask(mEnergyBar);
  HideMask(mEnergyBarBackground);
}

void EVehicle::SetNumber(int32_t number) {
  if (number == mNumber) return;
  mNumber = number;
  DeleteNumberMasks();
  mNumberLine.reset();
  if (number < 1 || number > 99) return;
  if (number < 10) {
    mNumberTextures[kFirstDigit] = new EScreenImage(DigitTexture(number));
  } else {
    mNumberTextures[kFirstDigit] = new EScreenImage(DigitTexture(number / 10));
    mNumberTextures[kSecondDigit] = new EScreenImage(DigitTexture(number % 10));
  }
  mNumberTextures[kVoiceSymbol] = new EScreenImage(BLWString(u"mod:Textures/voice_vehicle.dds"));
  // The frame is a plain dark field behind the symbol and the digits.
  mNumberTextures[kFrame] = new EScreenImage(BLWString());
  for (EScreenImage* mask : mNumberTextures) {
    if (mask == nullptr) continue;
    mask->SetLayer(mask == mNumberTextures[kFrame] ? 1 : 0);
    mask->SetRect(0, 0, 0, 0, 255, 255, 255, 255);
  }
  mNumberTextures[kFrame]->SetRect(0, 0, 0, 0, 0, 0, 0, 160);
}

void EVehicle::GetEnergyBarFill(float& fraction, bool& red) const {
  red = mSmoking || mEnergy <= kLowEnergyShare * mMaxEnergy;
  if (!red) {
    fraction = mMaxEnergy > 0.0f ? mEnergy / mMaxEnergy : 0.0f;
  } else {
    fraction = (kExplosionSmokeLevel - mSmokeLevel) / kExplosionSmokeLevel;
  }
  fraction = std::clamp(fraction, 0.0f, 1.0f);
}

void EVehicle::DrawMarkers() {
  // 1.
  if (mEntity == nullptr) return;
  const bool hidden = IsHidden();
  const bool voice = VoiceActive();
  if (hidden || !voice) HideNumberMarker();
  const bool barShown = !hidden && IsSelected() && IsGridVisible();
  if (!barShown) HideEnergyBar();
  if (hidden || !IsGridVisible() || !IsInView(true)) {
    HideNumberMarker();
    return;
  }
  // 2. The anchor: the centre on the screen.
  float sx = 0.0f;
  float sy = 0.0f;
  const eng::Vec4 centre = GetCenter();
  if (!GetHighlightView().ProjectToScreen({centre.x, centre.y, centre.z}, sx, sy)) {
    HideNumberMarker();
    HideEnergyBar();
    return;
  }
  const int x = static_cast<int>(sx);
  const int y = static_cast<int>(sy);
  // 3. The number marker.
  if (voice && mNumber >= 1 && mNumber <= 99 && mNumberTextures[kFirstDigit] != nullptr) {
    auto place = [](EScreenImage* mask, int x1, int y1, int x2, int y2) {
      if (mask == nullptr) return;
      const eng::Color& c = mask->GetColor();
      mask->SetRect(x1, y1, x2, y2, c.r, c.g, c.b, c.a);
      mask->Show();
    };
    place(mNumberTextures[kVoiceSymbol], x - 38, y - 23, x + 26, y - 7);
    place(mNumberTextures[kFirstDigit], x + 23, y - 23, x + 31, y - 7);
    if (mNumberTextures[kSecondDigit] != nullptr) {
      place(mNumberTextures[kSecondDigit], x + 31, y - 23, x + 39, y - 7);
      place(mNumberTextures[kFrame], x - 39, y - 24, x + 40, y - 6);
    } else {
      place(mNumberTextures[kFrame], x - 39, y - 24, x + 32, y - 6);
    }
    // The line to the top of the vehicle, while both ends are on the screen.
    int width = 0;
    int height = 0;
    GetHighlightView().GetScreenSize(width, height);
    float tx = 0.0f;
    float ty = 0.0f;
    const bool topShown = GetHighlightView().ProjectToScreen({centre.x, centre.y, GetBoxMax().z}, tx, ty);
    auto onScreen = [width, height](float px, float py) {
      return px >= 0.0f && py >= 0.0f && px < static_cast<float>(width) && py < static_cast<float>(height);
    };
    const float my = static_cast<float>(y - 6);
    if (topShown && onScreen(tx, ty) && onScreen(sx, my)) {
      if (mNumberLine == nullptr) mNumberLine = std::make_unique<EScreenLine>();
      mNumberLine->SetLine(x, y - 6, static_cast<int>(tx), static_cast<int>(ty), 1.0f, kNumberLineColour);
      mNumberLine->Show();
    } else {
      HideMask(mNumberLine.get());
    }
  }
  // 4. The energy bar of a selected vehicle.
  if (!barShown) return;
  if (mEnergyBar == nullptr) {
    mEnergyBar = new EScreenMask(false);
    mEnergyBar->SetLayer(0);
  }
  if (mEnergyBarBackground == nullptr) {
    mEnergyBarBackground = new EScreenMask(true);
    mEnergyBarBackground->SetLayer(1);
  }
  float fraction = 0.0f;
  bool red = false;
  GetEnergyBarFill(fraction, red);
  const BarColours& colours = red ? kRedBar : kGreenBar;
  mEnergyBarBackground->SetRect(x - 21, y - 5, x + 21, y, colours.back[0], colours.back[1], colours.back[2],
                                colours.back[3]);
  mEnergyBar->SetRect(x - 20, y - 4, x - 20 + static_cast<int>(kBarLength * fraction), y - 1, colours.bar[0],
                      colours.bar[1], colours.bar[2], colours.bar[3]);
  mEnergyBarBackground->Show();
  mEnergyBar->Show();
}
