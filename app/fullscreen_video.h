// Full-screen videos (intro, campaign and outro videos): one blocking call plays a video over
// everything else, running the application's reduced frames itself until the video has ended,
// a key or mouse button is pressed, or the program is told to quit.
//
// The picture is a screen bitmap of the luma plane drawn with the "VideoYUV" technique
// (media/shaders/video.shaderlib), the chroma planes beside it, fitted into the screen with
// its aspect kept, over a black backdrop. The 480p or 720p file is chosen by the number of
// processors (ChooseVideoVariant). Without a drawing device (headless) nothing is
// shown, so nothing is played.
//
// Video names stay on their device. The game's data names its videos by the old install's
// relative folder ("../media/video/NAME", "base:../media/video/NAME"); those are played from
// "base:video/NAME", where the videos lie. Any other name that would leave its device is
// refused.
#pragma once

#include <string>

class VideoPlayer;

// The file chosen for a video name.
struct FullscreenVideoFile {
  std::u16string name;  // the size variant of the name
  std::u16string file;  // the device name opened; empty when the name is refused
  float startSeconds = 0.0f;  // where playback starts
};

// The size variant by the processors, the device name to open, and the start: the campaign's
// "base:../media/video/m08_720p.ogg" (exactly, case ignored) starts 0.75 s into its file.
FullscreenVideoFile ChooseFullscreenVideo(const char16_t* name, bool multiCore);
// Opens the file in the player and skips to its start; false (logged) when it is refused or
// cannot be read.
bool OpenFullscreenVideo(VideoPlayer& player, const FullscreenVideoFile& video);

// Plays the video to its end (the `frontEnd.playVideo` hook). Null or empty names do nothing.
void PlayFullscreenVideo(const char16_t* name);
// No full-screen video is shown (the `frontEnd.isVideoAsleep` hook).
bool IsFullscreenVideoAsleep();
