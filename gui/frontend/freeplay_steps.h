// The steps a freeplay game's screens share to pause, resume and leave the game: the result and
// quit screens, the highscore dialogs and the in-game menu's restart use them. Main thread only.
#pragma once

class CTrvBaseWindow;

// Pauses the music and the game (sounds and scene too), shows the pause page in its plain form
// (its own buttons hidden), pauses a playing supervisor video, refreshes the game speed window
// and moves `dialog` (may be null) on top.
void PauseFreeplayGame(CTrvBaseWindow* dialog);
// Resumes the game, hides the pause page, resumes a paused supervisor video, refreshes the game
// speed window and resumes the music.
void ResumeFreeplayGame();
// ResumeFreeplayGame, then the session leaves the game for the menus.
void LeaveFreeplayGame();
// LeaveFreeplayGame, then the freeplay menu of the edition look opens with the main menu's frame
// in that look, and the main menu's panels leave it alone on the screen.
void LeaveFreeplayToMenu();
