// Game: the on-screen timed text and the start fade.
#include <algorithm>
#include <memory>

#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "game/actors/screen_mask.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"

void Game::ShowTimedText(const char* textId, float seconds) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  mTimedText = strings != nullptr ? strings->Lookup(textId) : BLWString(textId);
  mTimedTextTime = seconds;
}

void Game::DrawTimedText(float dt) {
  if (!(mTimedTextTime > 0.0f)) return;
  SessionHost& host = GetSessionHost();
  float width = 0.0f, height = 0.0f;
  host.GetScreenSize(width, height);
  const float alpha = mTimedTextTime >= 1.0f ? 255.0f : mTimedTextTime * 255.0f;
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24;
  // The text in white, then its shadow in black one pixel down and right, behind it. Both lie in
  // front of the GUI and outside its band (-40000 to -10000), so they keep the window's pixels
  // instead of the GUI's logical screen.
  host.DrawText("base:Fonts/small", -20, mTimedText, 50.0f, 40.0f, width - 100.0f, -42000.0f, a | 0x00FFFFFFu);
  host.DrawText("base:Fonts/small", -20, mTimedText, 51.0f, 41.0f, width - 99.0f, -41000.0f, a);
  const float speed = zq_gamespeed.GetFloat();
  mTimedTextTime = std::max(0.0f, mTimedTextTime - std::min(dt, 0.2f) / speed);
}

void Game::StartFade() {
  if (mFadeState == FADE_IDLE) return;
  const uint32_t now = GetSessionHost().GetTickCount();
  if (mFadeState == FADE_START_HOLD || mFadeState == FADE_START_OUT) {
    mFadeState = mFadeState == FADE_START_HOLD ? FADE_IN : FADE_OUT;
    mFadeStartTick = now;
  }
  if (mFadeMask == nullptr) {
    // A white mask over the whole screen.
    mFadeMask = std::make_unique<EScreenMask>(false);
    float width = 0.0f, height = 0.0f;
    GetSessionHost().GetScreenSize(width, height);
    mFadeMask->SetRect(0, 0, static_cast<int>(width), static_cast<int>(height), 255, 255, 255, 255);
  }
  uint32_t elapsed = now - mFadeStartTick;
  if (mFadeState == FADE_IN) {
    if (elapsed < kFadePhaseMs) {
      mFadeMask->Show();
      return;
    }
    elapsed -= kFadePhaseMs;
  }
  if (elapsed >= kFadePhaseMs) {
    mFadeState = FADE_IDLE;
    mFadeMask->Hide();
    return;
  }
  float x = static_cast<float>(elapsed) / static_cast<float>(kFadePhaseMs);
  if (mFadeState == FADE_OUT) x = 1.0f - x;
  float width = 0.0f, height = 0.0f;
  GetSessionHost().GetScreenSize(width, height);
  mFadeMask->SetRect(0, 0, static_cast<int>(width), static_cast<int>(height), 255, 255, 255,
                     static_cast<int>(x * 255.0f));
  mFadeMask->Show();
}
