/*
 * Turns names and hints into queued messages and presents them one at a time through the installed
 * host, which does the sound, video and ticker work. Update drives this: it checks the hold, the
 * delay, the hint voice and the window, in that order, before it takes the front message. Hints
 * during a cut-scene and videos arriving from a host bypass the queue. mVoiceHandle ties the paths
 * together: -1 means no hint voice, and any other value blocks the queue until Update resets it.
 */
#include "game/missions/supervisor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"

namespace {

ESupervisorHost gDefaultSupervisorHost;
// Never null, so GetSupervisorHost can hand out a reference untested. An installed host is not
// owned here and must stay alive until it is replaced.
ESupervisorHost* gSupervisorHost = &gDefaultSupervisorHost;

// The files of a supervisor message named `name`.
BLWString SupervisorVideoOf(const BLWString& name) {
  return BLWString(BLString::FromFormat("lang:Supervisor/%s.ogv", name.ToNarrow().GetText()).GetText());
}

BLWString SupervisorVoiceOf(const BLWString& name) {
  return BLWString(BLString::FromFormat("lang:Audio/FX/voices/Supervisor/%s.wav", name.ToNarrow().GetText()).GetText());
}

// The low byte of each character, as the game's hint names are plain text.
BLString SupervisorLowBytes(const BLWString& text) {
  // A character above 0xFF loses its high byte: 0x0141 becomes 0x41, 'A'.
  BLString out;
  for (const char16_t* p = text.GetText(); p != nullptr && *p != 0; ++p) {
    const char one[2] = {static_cast<char>(*p & 0xFF), 0};
    out += one;
  }
  return out;
}

bool SupervisorEndsWith(const BLString& text, const char* ending) {
  const int length = text.GetLength();
  const int endingLength = static_cast<int>(std::strlen(ending));
  // The length test comes first, as a text shorter than the ending would put the pointer before
  // its start.
  return length >= endingLength && BLString(text.GetText() + length - endingLength) == ending;
}

// A file a host names: stays in its device, lies under one of the folders, has the ending.
bool SupervisorHostFileAllowed(const BLString& file, std::initializer_list<const char*> folders, const char* ending) {
  if (!BLUrlStaysInDevice(file.GetText())) return false;
  const char* text = file.GetText() != nullptr ? file.GetText() : "";
  bool inFolder = false;
  for (const char* folder : folders) {
    const size_t length = std::strlen(folder);
    // A text shorter than the folder fails here, which also keeps the loop from reading past its
    // end.
    bool same = std::strlen(text) >= length;
    // The casts keep bytes above 0x7F from reaching tolower as negative values, which it does not
    // accept.
    for (size_t i = 0; same && i < length; ++i)
      same = std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(folder[i]));
    inFolder = inFolder || same;
  }
  return inFolder && SupervisorEndsWith(file, ending);
}

}  // namespace

void SetSupervisorHost(ESupervisorHost* host) {
  gSupervisorHost = host != nullptr ? host : &gDefaultSupervisorHost;
}

ESupervisorHost& GetSupervisorHost() { return *gSupervisorHost; }

// Clear calls the host, so an installed host must outlive this object or be replaced before it
// goes.
ESupervisor::~ESupervisor() { Clear(); }

void ESupervisor::Queue(const BLWString& name, bool withText) {
  if (name.IsEmpty()) return;
  // The name becomes part of two file paths, so it is tested before either is built.
  if (!BLPathStaysInDevice(name.GetText())) {
    BLConsolePrintf("?ESupervisor::QueueMessage: the name %s leaves its folder", name.ToNarrow().GetText());
    return;
  }
  ESupervisorMessage message;
  message.kind = ESupervisorMessage::kMessage;
  if (withText) message.textId = name;
  message.videoFile = SupervisorVideoOf(name);
  message.voiceFile = SupervisorVoiceOf(name);
  mQueue.push_back(message);
}

void ESupervisor::QueueMessage(const BLWString& name) { Queue(name, true); }

void ESupervisor::QueueMessageWithoutText(const BLWString& name) { Queue(name, false); }

void ESupervisor::PlayHint(const BLWString& textId, const BLWString& voiceFile) {
  ESupervisorHost& host = GetSupervisorHost();
  if (!host.HasMissionController()) return;
  if (!voiceFile.IsEmpty() && !BLUrlStaysInDevice(voiceFile.GetText())) {
    BLConsolePrintf("?ESupervisor::PlayHint: the voice %s leaves its device", voiceFile.ToNarrow().GetText());
    return;
  }
  if (!host.IsCutsceneRunning()) {
    ESupervisorMessage hint;
    hint.kind = ESupervisorMessage::kHint;
    hint.textId = textId;
    hint.voiceFile = voiceFile;
    // Hints queue among themselves in order, before every waiting message.
    auto firstMessage = std::find_if(mQueue.begin(), mQueue.end(),
                                     [](const ESupervisorMessage& m) { return m.kind > ESupervisorMessage::kHint; });
    // With hint A and message M waiting, a new hint B gives A, B, M. Without a waiting message the
    // search ends at end() and the hint goes last.
    mQueue.insert(firstMessage, hint);
    return;
  }
  // During a cut-scene the hint is heard at once.
  const BLString name = SupervisorLowBytes(textId);
  if (mVoiceHandle != -1) host.StopSample(mVoiceHandle);
  if (!name.IsEmpty() && host.HasGameHint() && BLPathStaysInDevice(name.GetText())) {
    // On a screen 1024 wide x is 512 - 310 = 202.
    mVoiceHandle = host.PlayGameHint(name, mVoiceHandle, host.GetScreenWidth() * 0.5f - 310.0f, -1.0f);
  } else {
    // A hint without a voice gives 0, which is not -1, so Update still asks the host about it
    // before the queue goes on.
    mVoiceHandle = voiceFile.IsEmpty() ? 0 : host.PlaySample2D(voiceFile);
  }
}

void ESupervisor::Hold() {
  mHeld = true;
  GetSupervisorHost().PauseWindowVideo(true);
}

void ESupervisor::Release(float delaySeconds) {
  mHeld = false;
  // Replaces whatever was left of an earlier delay; it counts down only in Update, and only while
  // not held.
  mDelay = delaySeconds;
  GetSupervisorHost().PauseWindowVideo(false);
}

void ESupervisor::PlayVideo(const BLWString& videoFile, const BLWString& voiceFile) {
  ESupervisorHost& host = GetSupervisorHost();
  if (!host.HasWindow()) return;
  // Started without a separate sound; `voiceFile` is played here only if the video does not open.
  host.PlayWindowVideo(videoFile, 0);
  if (!host.WindowHasVideo()) {
    // The video did not open: the voice on this machine over one of the general videos.
    const int32_t voice = voiceFile.IsEmpty() ? 0 : host.PlayLocalSample2D(voiceFile);
    // Also leaves before the peers are told anything.
    if (voice == 0) return;
    host.SetSampleCategory(voice, kVideoCategory);
    // Gives 1 to 3: a random 7 makes 7 % 3 + 1 = 2, "international_02.ogv". The 0 is fixed in the
    // name, so a count above 9 would give names such as "_010".
    const int number = BLRand15() % kGeneralVideos + 1;
    host.PlayWindowVideo(BLWString(BLString::FromFormat("base:video/international_0%d.ogv", number).GetText()), voice);
  }
  // The requested names are sent, not the general video chosen above, so a peer tries the video
  // itself and picks its own replacement.
  if (host.IsWindowBusy() && host.IsHostingPeers()) host.SendPlayVideo(videoFile.ToNarrow(), voiceFile.ToNarrow());
}

bool ESupervisor::PlayVideoFromHost(const BLString& videoFile, const BLString& voiceFile) {
  // Both names must pass; an empty voice lies in no folder and is refused as well.
  if (!SupervisorHostFileAllowed(videoFile, {"lang:Supervisor/", "base:video/"}, ".ogv") ||
      !SupervisorHostFileAllowed(voiceFile, {"lang:Audio/"}, ".wav")) {
    BLConsolePrintf("?ESupervisor: the host's video %s with voice %s is refused", videoFile.GetText(),
                    voiceFile.GetText());
    return false;
  }
  PlayVideo(BLWString(videoFile.GetText()), BLWString(voiceFile.GetText()));
  return true;
}

void ESupervisor::Clear() {
  ESupervisorHost& host = GetSupervisorHost();
  mQueue.clear();
  // Must come before the handle is reset below, or the sample could no longer be stopped. A delay
  // still running is left as it is.
  if (mVoiceHandle != -1 && host.IsSampleAudible(mVoiceHandle)) host.StopSample(mVoiceHandle);
  host.CloseWindow();
  mVoiceHandle = -1;
  mHeld = false;
}

void ESupervisor::Present(const ESupervisorMessage& message) {
  ESupervisorHost& host = GetSupervisorHost();
  if (message.kind == ESupervisorMessage::kHint) {
    // Only hints store their voice here; after a supervisor message it is the busy window that
    // holds back the next one.
    mVoiceHandle = message.voiceFile.IsEmpty() ? 0 : host.PlaySample2D(message.voiceFile);
    if (mVoiceHandle != 0) host.SetSampleCategory(mVoiceHandle, kHintCategory);
    host.AddTickerText(message.textId, 1.0f, 1.0f, 1.0f);
  } else {
    // This can return without showing anything, yet the ticker text and the last presentation
    // still follow.
    PlayVideo(message.videoFile, message.voiceFile);
    host.AddTickerText(message.textId, 1.0f, 1.0f, 0.0f);
  }
  host.SetLastPresentation(message.textId, message.kind != ESupervisorMessage::kHint);
}

void ESupervisor::Update(float frameTime) {
  if (mHeld) return;
  // The frame that uses up the delay presents nothing either: 0.05 with frames of 0.03 goes to
  // 0.02, then to about -0.01, and the third call goes on.
  if (mDelay > 0.0f) {
    mDelay -= frameTime;
    return;
  }
  mDelay = 0.0f;
  ESupervisorHost& host = GetSupervisorHost();
  if (mVoiceHandle != -1) {
    // A paused game keeps its hint speaking.
    if (!host.IsSampleAudible(mVoiceHandle) && !host.IsGamePaused()) mVoiceHandle = -1;
    // Tested again because the handle may just have been reset, in which case the queue goes on in
    // this same frame.
    if (mVoiceHandle != -1) return;
  }
  if (host.HasWindow() && host.IsWindowBusy()) return;
  if (mQueue.empty()) return;
  // Copied, since pop_front destroys the element that a reference would point to.
  const ESupervisorMessage front = mQueue.front();
  mQueue.pop_front();
  Present(front);
}
