// Full-screen videos (intro, campaign and outro videos): one blocking call plays a video over
// everything else, running the application's reduced frames itself until the video has ended,
// a key or mouse button is pressed, or the program is told to quit.
//
// The picture is a screen bitmap of the luma plane drawn with the "VideoYUV" technique
// (media/shaders/video.shaderlib), the chroma planes beside it, fitted into the screen with
// its aspect kept, over a black backdrop. Without a drawing device (headless) nothing is
// shown, so nothing is played.
#pragma once

#include <string>

// The name of the size variant to play: a name ending in "_480p.ogg" or "_480p.ogv" (case
// ignored) becomes its "_720p" form on a machine with more than one processor, a "_720p" name
// becomes "_480p" on one with a single processor; other names stay.
std::u16string ChooseVideoVariant(const std::u16string& name, bool multiCore);

// Plays the video to its end (the `frontEnd.playVideo` hook). Null or empty names do nothing.
void PlayFullscreenVideo(const char16_t* name);
// No full-screen video is shown (the `frontEnd.isVideoAsleep` hook).
bool IsFullscreenVideoAsleep();
