// The size variants of a video file: the game ships its videos at 480p and at 720p and picks
// one by the machine's number of processors.
#pragma once

#include <string>

// The name of the variant to play: a name ending in "_480p.ogg" or "_480p.ogv" (case ignored)
// gets the "_720p" ending on a machine with more than one processor, a "_720p" name the "_480p"
// ending on a machine with one; only the ending changes, other names stay as they are.
std::u16string ChooseVideoVariant(const std::u16string& name, bool multiCore);
