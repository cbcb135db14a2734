// Full-screen videos (intro, campaign and outro videos): one blocking call plays a video over
// everything else, running the application's reduced frames itself until the video has ended,
// a key or mouse button is pressed, or the program is told to quit.
//
// The picture is a screen bitmap of the luma plane drawn with the "VideoYUV" technique
// (media/shaders/video.shaderlib), the chroma planes beside it, fitted into the screen with
// its aspect kept, over a black backdrop. The 480p or 720p file is chosen by the number of
// processors (ChooseVideoVariant). Without a drawing device (headless) nothing is
// shown, so nothing is played.
#pragma once

// Plays the video to its end (the `frontEnd.playVideo` hook). Null or empty names do nothing.
void PlayFullscreenVideo(const char16_t* name);
// No full-screen video is shown (the `frontEnd.isVideoAsleep` hook).
bool IsFullscreenVideoAsleep();
