// The names that campaign missions 4 to 12 give the objects, paths, triggers, timers, camera
// points, sounds and particle effects of their maps: one namespace per mission (mission04 to
// mission12), each constant once for the whole program. A literal that several missions use is a
// constant of each of them, and a mission holds two constants of one text where two of its
// operations name it.
//
// Every constant carries its text in both forms, narrow (Windows-1252; timers, camera flights and
// points, particle effects) and wide (actor, path, trigger and sound names), made at compile
// time: nothing runs before main and nothing is destroyed after it. Names compare ignoring case;
// a prefix constant matches every name that begins with it.
#pragma once

#include <cstddef>

// One name in its narrow and wide forms; `length` is the number of characters of either.
struct MissionName {
  // Points at the literal itself, which lives as long as the program, so a MissionName can be
  // copied freely and owns nothing. The text ends with a zero and can be passed on as a C string.
  const char* narrow;
  // Holds the same characters as `narrow`, one UTF-16 unit for each byte, when MakeMissionName
  // built the value. A struct filled in by hand has no such guarantee.
  const char16_t* wide;
  // Leaves out the terminating zero, so "WR1" has length 3 and narrow[3] is the zero. Equals uses
  // this number as an index into the compared text, so a wrong value would shift its end test.
  std::size_t length;
};

// The name of two literals of one text; a wide literal that differs from the narrow one does not
// compile.
template <std::size_t N>
consteval MissionName MakeMissionName(const char (&narrow)[N], const char16_t (&wide)[N]) {
  // Both arrays share N, so literals of different length already fail to deduce the template
  // argument. The loop runs over the terminators as well: for "WR1" N is 4 and i goes from 0 to 3.
  for (std::size_t i = 0; i < N; ++i) {
    // The cast keeps a byte above 0x7f from turning negative where char is signed. The second test
    // refuses such bytes even when both forms agree: 0xE4 equals the unit 0x00E4 and passes the
    // first test, but is above 0x7f. In a consteval function, reaching the throw is a compile
    // error.
    if (static_cast<unsigned char>(narrow[i]) != wide[i] || static_cast<unsigned char>(narrow[i]) > 0x7f)
      throw "a mission name's two forms differ";
  }
  // N counts the terminator, hence the minus one. An empty literal would give length 0, and
  // HasPrefix would then accept every text that is not null.
  return MissionName{narrow, wide, N - 1};
}

namespace mission_names {

// The whole name equals the constant, ignoring case; a null name equals nothing.
bool Equals(const MissionName& name, const char* text);
// Equals takes the constant first, while HasPrefix takes it second; the parameter types differ, so
// swapped arguments do not compile. A bare nullptr fits both overloads equally and is ambiguous,
// so a null name has to come as a typed pointer.
bool Equals(const MissionName& name, const char16_t* text);
// The name begins with the constant, ignoring case (the name may be the constant itself); a name
// shorter than the constant or null does not.
bool HasPrefix(const char* text, const MissionName& prefix);
// The overloads differ in the form they read and in the folding function: the narrow one uses
// BLAnsiToLower on `narrow`, this one BLWideToLower on `wide`.
bool HasPrefix(const char16_t* text, const MissionName& prefix);

}  // namespace mission_names

namespace mission04 {
// Timers
inline constexpr MissionName kTimerHint03 = MakeMissionName("Timer_Hint03", u"Timer_Hint03");
// The hint timers of this mission are 12 characters long, and those from 03 to 08 share the first
// 11, "Timer_Hint0". Only the last character tells them apart, so a shortened name would match
// several of them as a prefix.
inline constexpr MissionName kTimerHint04 = MakeMissionName("Timer_Hint04", u"Timer_Hint04");
inline constexpr MissionName kTimerHint05 = MakeMissionName("Timer_Hint05", u"Timer_Hint05");
inline constexpr MissionName kTimerHint06 = MakeMissionName("Timer_Hint06", u"Timer_Hint06");
inline constexpr MissionName kTimerHint07 = MakeMissionName("Timer_Hint07", u"Timer_Hint07");
inline constexpr MissionName kTimerHint08 = MakeMissionName("Timer_Hint08", u"Timer_Hint08");
// The numbers have gaps: there is no constant for 09, 12 or 13. Code that builds a name from a
// counter can therefore produce texts that no constant here stands for.
inline constexpr MissionName kTimerHint10 = MakeMissionName("Timer_Hint10", u"Timer_Hint10");
inline constexpr MissionName kTimerHint11 = MakeMissionName("Timer_Hint11", u"Timer_Hint11");
inline constexpr MissionName kTimerHint14 = MakeMissionName("Timer_Hint14", u"Timer_Hint14");
// A constant added to this group is not in kAll by itself; its address has to be entered there by
// hand, at the matching place, to keep the order that kAll states.
inline constexpr MissionName kTimerCountdown = MakeMissionName("Timer_Countdown", u"Timer_Countdown");
// Missions 05, 06 and 09 have a constant of the same text. They are separate objects, but Equals
// compares characters and not addresses, so any of the four gives the same answer for a given
// name.
inline constexpr MissionName kTimerCutscene01Waiting =
    MakeMissionName("Timer_Cutscene01Waiting", u"Timer_Cutscene01Waiting");
// Persons
inline constexpr MissionName kPersonWR1 = MakeMissionName("WR1", u"WR1");
// WR1 to WR4 begin with the text of kPrefixWR. HasPrefix("wr2", kPrefixWR) is true, while Equals
// needs the constant with the right digit.
inline constexpr MissionName kPersonWR2 = MakeMissionName("WR2", u"WR2");
inline constexpr MissionName kPersonWR3 = MakeMissionName("WR3", u"WR3");
inline constexpr MissionName kPersonWR4 = MakeMissionName("WR4", u"WR4");
// An ordinary seven-character text for the comparison: an empty or null name does not equal it.
inline constexpr MissionName kPersonUnnamed = MakeMissionName("Unnamed", u"Unnamed");
// The text starts with a small p, although the identifier writes POnHouse. Through Equals the case
// makes no difference, but code that compares `narrow` directly would see it.
inline constexpr MissionName kPersonPOnHouse = MakeMissionName("pOnHouse", u"pOnHouse");
// A single character, so the kind of comparison matters greatly. Equals accepts only "T" and "t";
// HasPrefix would also accept "TW1" and "Timer_Countdown".
inline constexpr MissionName kPersonT = MakeMissionName("T", u"T");
// Name prefixes
inline constexpr MissionName kPrefixVersch = MakeMissionName("Versch", u"Versch");
// Length 2. For the name "WR3", HasPrefix is true because both characters match; Equals is false
// because the character at index 2 is '3' and not the terminator.
inline constexpr MissionName kPrefixWR = MakeMissionName("WR", u"WR");
// As a prefix it accepts "snowbank" itself and any continuation, such as "Snowbank07". The
// continuation is not checked, so "snowbanks" passes too.
inline constexpr MissionName kPrefixSnowbank = MakeMissionName("snowbank", u"snowbank");
// Virtual objects
inline constexpr MissionName kVirtualNoSelection01 = MakeMissionName("noSelection01", u"noSelection01");
// Thirteen characters, of which the first twelve are common to the three names. The number is
// written with a leading zero: "noSelection2" fails at index 11, where '0' is expected.
inline constexpr MissionName kVirtualNoSelection02 = MakeMissionName("noSelection02", u"noSelection02");
inline constexpr MissionName kVirtualNoSelection03 = MakeMissionName("noSelection03", u"noSelection03");
// Spawn points
inline constexpr MissionName kSpawnWS1 = MakeMissionName("WS1", u"WS1");
// The digits run from 1 to 5, as they do in the TW and WP groups below. The stem keeps the groups
// apart: "WS2" against "WP2" already fails at index 1.
inline constexpr MissionName kSpawnWS2 = MakeMissionName("WS2", u"WS2");
inline constexpr MissionName kSpawnWS3 = MakeMissionName("WS3", u"WS3");
inline constexpr MissionName kSpawnWS4 = MakeMissionName("WS4", u"WS4");
// Ends the WS names. A name such as "WS6" equals none of them, and neither does "WS05", since
// digits are compared as characters and not as numbers.
inline constexpr MissionName kSpawnWS5 = MakeMissionName("WS5", u"WS5");
// Triggers
inline constexpr MissionName kTriggerNowolf = MakeMissionName("nowolf", u"nowolf");
// Nineteen characters, written in mixed case in the text. Folding applies to both sides, so
// "DANGEROUSAREABEGINS" equals it as well.
inline constexpr MissionName kTriggerDangerousAreaBegins =
    MakeMissionName("dangerousAreaBegins", u"dangerousAreaBegins");
// The TW names have the letters of the WS group's kind in another order of stem and number: T, W,
// digit. They begin with 't', so kPersonT used as a prefix would match these five triggers.
inline constexpr MissionName kTriggerTW1 = MakeMissionName("TW1", u"TW1");
inline constexpr MissionName kTriggerTW2 = MakeMissionName("TW2", u"TW2");
inline constexpr MissionName kTriggerTW3 = MakeMissionName("TW3", u"TW3");
inline constexpr MissionName kTriggerTW4 = MakeMissionName("TW4", u"TW4");
// Keep the digit in step with the identifier when a name is added: MakeMissionName checks the two
// literals against each other, but nothing checks the text against the constant's own name.
inline constexpr MissionName kTriggerTW5 = MakeMissionName("TW5", u"TW5");
// Paths and path-name parts
inline constexpr MissionName kPathWP1 = MakeMissionName("WP1", u"WP1");
// Only the three characters "WP2" belong to the constant. With HasPrefix it would also match a
// longer name such as "WP20", so telling such names apart takes Equals.
inline constexpr MissionName kPathWP2 = MakeMissionName("WP2", u"WP2");
inline constexpr MissionName kPathWP3 = MakeMissionName("WP3", u"WP3");
inline constexpr MissionName kPathWP4 = MakeMissionName("WP4", u"WP4");
// Last of the path names. "WP" alone is shorter than the constant and matches neither through
// Equals nor through HasPrefix.
inline constexpr MissionName kPathWP5 = MakeMissionName("WP5", u"WP5");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Camera points
inline constexpr MissionName kCameraPointCutscene01 = MakeMissionName("cutscene01", u"cutscene01");
// The points cutscene01 to cutscene05 begin with the eight characters of kCameraFlightCutscene.
// MissionHost::StartCameraFlight takes such a base name, so the stem of the points and the
// flight's name have to change together.
inline constexpr MissionName kCameraPointCutscene02 = MakeMissionName("cutscene02", u"cutscene02");
inline constexpr MissionName kCameraPointCutscene03 = MakeMissionName("cutscene03", u"cutscene03");
inline constexpr MissionName kCameraPointCutscene04 = MakeMissionName("cutscene04", u"cutscene04");
// The number sits at indexes 8 and 9. HasPrefix("cutscene05", kCameraFlightCutscene) is true and
// Equals is false, as index 8 holds '0' and not the end.
inline constexpr MissionName kCameraPointCutscene05 = MakeMissionName("cutscene05", u"cutscene05");
// Particle effect
inline constexpr MissionName kEffectM04Thud04 = MakeMissionName("m04_thud04", u"m04_thud04");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint03, &kTimerHint04, &kTimerHint05, &kTimerHint06, &kTimerHint07, &kTimerHint08, &kTimerHint10,
    &kTimerHint11, &kTimerHint14, &kTimerCountdown, &kTimerCutscene01Waiting, &kPersonWR1, &kPersonWR2,
    &kPersonWR3, &kPersonWR4, &kPersonUnnamed, &kPersonPOnHouse, &kPersonT, &kPrefixVersch, &kPrefixWR,
    &kPrefixSnowbank, &kVirtualNoSelection01, &kVirtualNoSelection02, &kVirtualNoSelection03, &kSpawnWS1,
    &kSpawnWS2, &kSpawnWS3, &kSpawnWS4, &kSpawnWS5, &kTriggerNowolf, &kTriggerDangerousAreaBegins,
    &kTriggerTW1, &kTriggerTW2, &kTriggerTW3, &kTriggerTW4, &kTriggerTW5, &kPathWP1, &kPathWP2, &kPathWP3,
    &kPathWP4, &kPathWP5, &kCameraFlightCutscene, &kCameraPointCutscene01, &kCameraPointCutscene02,
    &kCameraPointCutscene03, &kCameraPointCutscene04, &kCameraPointCutscene05, &kEffectM04Thud04,
};
}  // namespace mission04

namespace mission05 {
// Timers
inline constexpr MissionName kTimerHint02Time = MakeMissionName("Hint02Time", u"Hint02Time");
// The number stands in the middle and "Time" at the end, unlike the "Timer_Hint03" form of
// missions 04, 10 and 11. The two forms do not match one another: "Hint03Time" against
// "Timer_Hint03" fails at index 0.
inline constexpr MissionName kTimerHint03Time = MakeMissionName("Hint03Time", u"Hint03Time");
// Missions 08 and 09 have the same text under the same identifier. The namespace picks the object,
// the comparison gives the same result with any of the three.
inline constexpr MissionName kTimerHint04Time = MakeMissionName("Hint04Time", u"Hint04Time");
inline constexpr MissionName kTimerHint05Time = MakeMissionName("Hint05Time", u"Hint05Time");
// The hint numbers jump from 06 to 16 in this mission. All these texts have the digits at indexes
// 4 and 5, so a test of the four characters "Hint" alone would match the whole series.
inline constexpr MissionName kTimerHint06Time = MakeMissionName("Hint06Time", u"Hint06Time");
// Ignoring case, the text begins with that of kObjectSinkingShip. HasPrefix("SinkingShipTime",
// kObjectSinkingShip) is true, while Equals is false because index 11 holds 'T'.
inline constexpr MissionName kTimerSinkingShipTime = MakeMissionName("SinkingShipTime", u"SinkingShipTime");
inline constexpr MissionName kTimerHint16Time = MakeMissionName("Hint16Time", u"Hint16Time");
// Mission 08 has a constant of the same text as well.
inline constexpr MissionName kTimerHint17Time = MakeMissionName("Hint17Time", u"Hint17Time");
// The letter after the number, at index 6, separates 18a from 18b. A plain "Hint18Time" equals
// neither: it has 'T' at index 6.
inline constexpr MissionName kTimerHint18aTime = MakeMissionName("Hint18aTime", u"Hint18aTime");
inline constexpr MissionName kTimerHint18bTime = MakeMissionName("Hint18bTime", u"Hint18bTime");
// The five letters are the complete text; unlike the next constant it has no "Timer_" in front, so
// a test for that stem would pass it over.
inline constexpr MissionName kTimerCSCWB = MakeMissionName("CSCWB", u"CSCWB");
// Twenty-three characters and, next to the names ending in "Time", the only timer of this mission
// that starts with "Timer_".
inline constexpr MissionName kTimerCutscene01Waiting =
    MakeMissionName("Timer_Cutscene01Waiting", u"Timer_Cutscene01Waiting");
// Vehicles
inline constexpr MissionName kVehicleSunkencar1 = MakeMissionName("sunkencar1", u"sunkencar1");
// The four car names differ in the digit at index 9. The effect names below share the nine
// characters "sunkencar" but have 'E' at that index, so HasPrefix("sunkencarEffect2",
// kVehicleSunkencar2) is false.
inline constexpr MissionName kVehicleSunkencar2 = MakeMissionName("sunkencar2", u"sunkencar2");
inline constexpr MissionName kVehicleSunkencar3 = MakeMissionName("sunkencar3", u"sunkencar3");
inline constexpr MissionName kVehicleSunkencar4 = MakeMissionName("sunkencar4", u"sunkencar4");
// Stands next to kObjectSinkingShip and kPathKollisionsschiff without sharing a beginning with
// either, so no prefix test can confuse the three.
inline constexpr MissionName kVehicleCollidingShip = MakeMissionName("collidingShip", u"collidingShip");
// Persons
inline constexpr MissionName kPersonSCHIFFertrunkener1 =
    MakeMissionName("SCHIFFertrunkener1", u"SCHIFFertrunkener1");
// The number has one digit here and two in the names from ertrunkener01 on. Although the text
// contains "ertrunkener", it begins with "SCHIFF", so a prefix test with one of those constants
// fails at index 0.
inline constexpr MissionName kPersonSCHIFFertrunkener2 =
    MakeMissionName("SCHIFFertrunkener2", u"SCHIFFertrunkener2");
inline constexpr MissionName kPersonSCHIFFertrunkener3 =
    MakeMissionName("SCHIFFertrunkener3", u"SCHIFFertrunkener3");
// The path group has a constant of the same text, and so it goes for 01 to 06. The text alone
// cannot tell a person from a path; that has to come from the kind of object whose name is
// compared.
inline constexpr MissionName kPersonErtrunkener01 = MakeMissionName("ertrunkener01", u"ertrunkener01");
inline constexpr MissionName kPersonErtrunkener02 = MakeMissionName("ertrunkener02", u"ertrunkener02");
inline constexpr MissionName kPersonErtrunkener03 = MakeMissionName("ertrunkener03", u"ertrunkener03");
inline constexpr MissionName kPersonErtrunkener04 = MakeMissionName("ertrunkener04", u"ertrunkener04");
inline constexpr MissionName kPersonErtrunkener05 = MakeMissionName("ertrunkener05", u"ertrunkener05");
// The person names stop at 06, while the path names go on to 07. A loop over the persons must not
// take its bound from the paths.
inline constexpr MissionName kPersonErtrunkener06 = MakeMissionName("ertrunkener06", u"ertrunkener06");
// The letter at index 8 separates this name from highriseBp. Folding makes 'A' and 'a' the same,
// so "highriseap" is accepted too.
inline constexpr MissionName kPersonHighriseAp = MakeMissionName("highriseAp", u"highriseAp");
inline constexpr MissionName kPersonHighriseBp = MakeMissionName("highriseBp", u"highriseBp");
// Map objects
inline constexpr MissionName kObjectSinkingShip = MakeMissionName("sinkingShip", u"sinkingShip");
// kTriggerExplosion01 has the same text. Both stand in kAll, so a walk over that table meets
// "explosion01" twice.
inline constexpr MissionName kObjectExplosion01 = MakeMissionName("explosion01", u"explosion01");
// Begins with "schiff", as does no other map object here, and the persons named SCHIFFertrunkener
// share those six characters once case is folded.
inline constexpr MissionName kObjectSchiffeffekt = MakeMissionName("schiffeffekt", u"schiffeffekt");
// Sixteen characters with the digit last, at index 15. The digits 1 to 4 are the same as those of
// the sunkencar vehicles.
inline constexpr MissionName kObjectSunkencarEffect1 =
    MakeMissionName("sunkencarEffect1", u"sunkencarEffect1");
inline constexpr MissionName kObjectSunkencarEffect2 =
    MakeMissionName("sunkencarEffect2", u"sunkencarEffect2");
inline constexpr MissionName kObjectSunkencarEffect3 =
    MakeMissionName("sunkencarEffect3", u"sunkencarEffect3");
// The identifier's capital E comes from the text, where it follows the shared stem "sunkencar" at
// index 9.
inline constexpr MissionName kObjectSunkencarEffect4 =
    MakeMissionName("sunkencarEffect4", u"sunkencarEffect4");
// Houses
inline constexpr MissionName kHouseHochhausapart2 = MakeMissionName("hochhausapart2", u"hochhausapart2");
// Two characters vary in the house names: the letter at index 8, 'a' or 'b', and the digit at
// index 13, 2 or 3. "hochhausapart3" and "hochhausbpart3" therefore share only their first eight
// characters as a prefix.
inline constexpr MissionName kHouseHochhausapart3 = MakeMissionName("hochhausapart3", u"hochhausapart3");
inline constexpr MissionName kHouseHochhausbpart2 = MakeMissionName("hochhausbpart2", u"hochhausbpart2");
// There is no constant for a part 1 of either letter; the digits begin at 2.
inline constexpr MissionName kHouseHochhausbpart3 = MakeMissionName("hochhausbpart3", u"hochhausbpart3");
// Virtual objects
inline constexpr MissionName kVirtualStrudel = MakeMissionName("strudel", u"strudel");
// Five characters with one digit. As a prefix it would also match "jump10", so an exact test needs
// Equals.
inline constexpr MissionName kVirtualJump1 = MakeMissionName("jump1", u"jump1");
inline constexpr MissionName kVirtualJump2 = MakeMissionName("jump2", u"jump2");
inline constexpr MissionName kVirtualJump3 = MakeMissionName("jump3", u"jump3");
// Paths and path-name parts
inline constexpr MissionName kPathErtrunkener01 = MakeMissionName("ertrunkener01", u"ertrunkener01");
// Same text as kPersonErtrunkener02. Changing one of the two leaves the other as it was, as they
// are independent literals.
inline constexpr MissionName kPathErtrunkener02 = MakeMissionName("ertrunkener02", u"ertrunkener02");
inline constexpr MissionName kPathErtrunkener03 = MakeMissionName("ertrunkener03", u"ertrunkener03");
inline constexpr MissionName kPathErtrunkener04 = MakeMissionName("ertrunkener04", u"ertrunkener04");
inline constexpr MissionName kPathErtrunkener05 = MakeMissionName("ertrunkener05", u"ertrunkener05");
inline constexpr MissionName kPathErtrunkener06 = MakeMissionName("ertrunkener06", u"ertrunkener06");
// Has no person of the same text: the persons end with ertrunkener06.
inline constexpr MissionName kPathErtrunkener07 = MakeMissionName("ertrunkener07", u"ertrunkener07");
// The leading zero is part of the text: "gut1" fails at index 3, where '0' is expected.
inline constexpr MissionName kPathGut01 = MakeMissionName("gut01", u"gut01");
inline constexpr MissionName kPathGut02 = MakeMissionName("gut02", u"gut02");
inline constexpr MissionName kPathGut03 = MakeMissionName("gut03", u"gut03");
inline constexpr MissionName kPathGut04 = MakeMissionName("gut04", u"gut04");
// kVirtualStrudel has the same text, and the next constant begins with it.
inline constexpr MissionName kPathStrudel = MakeMissionName("strudel", u"strudel");
// Eleven characters, the first seven being kPathStrudel. HasPrefix with the shorter constant
// accepts both paths, so code that must separate them needs Equals or has to test this one first.
inline constexpr MissionName kPathStrudelFMB = MakeMissionName("strudel_FMB", u"strudel_FMB");
// Sixteen characters with a double s where its two words meet; both are needed, as the comparison
// goes character by character.
inline constexpr MissionName kPathKollisionsschiff = MakeMissionName("kollisionsschiff", u"kollisionsschiff");
// Triggers
inline constexpr MissionName kTriggerHint08aTrigger =
    MakeMissionName("hint_08a_trigger", u"hint_08a_trigger");
// Begins with "cutscene", the text of kCameraFlightCutscene, so a prefix test with that constant
// accepts this trigger too. The camera point CutsceneShip also passes it once case is folded.
inline constexpr MissionName kTriggerCutscene01trigger =
    MakeMissionName("cutscene01trigger", u"cutscene01trigger");
// The pair to kObjectExplosion01. In kAll the two are separate entries at different addresses, so
// comparing pointers would call them different although Equals accepts the same name for both.
inline constexpr MissionName kTriggerExplosion01 = MakeMissionName("explosion01", u"explosion01");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Camera points
inline constexpr MissionName kCameraPointCutsceneShip = MakeMissionName("CutsceneShip", u"CutsceneShip");
// Particle effect
inline constexpr MissionName kEffectSplash = MakeMissionName("splash", u"splash");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint02Time, &kTimerHint03Time, &kTimerHint04Time, &kTimerHint05Time, &kTimerHint06Time,
    &kTimerSinkingShipTime, &kTimerHint16Time, &kTimerHint17Time, &kTimerHint18aTime, &kTimerHint18bTime,
    &kTimerCSCWB, &kTimerCutscene01Waiting, &kVehicleSunkencar1, &kVehicleSunkencar2, &kVehicleSunkencar3,
    &kVehicleSunkencar4, &kVehicleCollidingShip, &kPersonSCHIFFertrunkener1, &kPersonSCHIFFertrunkener2,
    &kPersonSCHIFFertrunkener3, &kPersonErtrunkener01, &kPersonErtrunkener02, &kPersonErtrunkener03,
    &kPersonErtrunkener04, &kPersonErtrunkener05, &kPersonErtrunkener06, &kPersonHighriseAp,
    &kPersonHighriseBp, &kObjectSinkingShip, &kObjectExplosion01, &kObjectSchiffeffekt,
    &kObjectSunkencarEffect1, &kObjectSunkencarEffect2, &kObjectSunkencarEffect3, &kObjectSunkencarEffect4,
    &kHouseHochhausapart2, &kHouseHochhausapart3, &kHouseHochhausbpart2, &kHouseHochhausbpart3,
    &kVirtualStrudel, &kVirtualJump1, &kVirtualJump2, &kVirtualJump3, &kPathErtrunkener01, &kPathErtrunkener02,
    &kPathErtrunkener03, &kPathErtrunkener04, &kPathErtrunkener05, &kPathErtrunkener06, &kPathErtrunkener07,
    &kPathGut01, &kPathGut02, &kPathGut03, &kPathGut04, &kPathStrudel, &kPathStrudelFMB,
    &kPathKollisionsschiff, &kTriggerHint08aTrigger, &kTriggerCutscene01trigger, &kTriggerExplosion01,
    &kCameraFlightCutscene, &kCameraPointCutsceneShip, &kEffectSplash,
};
}  // namespace mission05

namespace mission06 {
// Timers
inline constexpr MissionName kTimerCutscene01Waiting =
    MakeMissionName("Timer_Cutscene01Waiting", u"Timer_Cutscene01Waiting");
// Shares the fourteen characters "Timer_Cutscene" with the timer before it and parts from it at
// index 14, 'M' against '0'. Both also end in "Waiting", so neither the start nor the end alone
// identifies one.
inline constexpr MissionName kTimerCutsceneMolotovWaiting =
    MakeMissionName("Timer_CutsceneMolotovWaiting", u"Timer_CutsceneMolotovWaiting");
// The identifier drops the "Timer_" of the text. A name given as just "SPVF" does not match,
// because the comparison starts at index 0.
inline constexpr MissionName kTimerSPVF = MakeMissionName("Timer_SPVF", u"Timer_SPVF");
// The text has a second underscore that the identifier leaves out: "Timer_FG_Explode" is 16
// characters long, and "Timer_FGExplode" fails at index 8.
inline constexpr MissionName kTimerFGExplode = MakeMissionName("Timer_FG_Explode", u"Timer_FG_Explode");
// Persons
inline constexpr MissionName kPersonRf = MakeMissionName("rf", u"rf");
// Also the beginning of kObjectDemosign. HasPrefix("demosign", kPersonDemo) is true; Equals is
// false, as index 4 holds 's'.
inline constexpr MissionName kPersonDemo = MakeMissionName("demo", u"demo");
// Vehicles
inline constexpr MissionName kVehicleMolotovcar = MakeMissionName("molotovcar", u"molotovcar");
// Begins with the complete text of kVehicleMolotovcar. Equals(kVehicleMolotovcar, "molotovcar01")
// is false because index 10 holds '0', but HasPrefix with the shorter constant accepts both cars.
inline constexpr MissionName kVehicleMolotovcar01 = MakeMissionName("molotovcar01", u"molotovcar01");
// Spelled with "ue", while kObjectPlunderer and kPathOutPlundercar have a plain u. The texts part
// at index 3, 'e' against 'n', so no common prefix longer than "plu" finds them all.
inline constexpr MissionName kVehiclePluenderwagen = MakeMissionName("pluenderwagen", u"pluenderwagen");
// Map objects
inline constexpr MissionName kObjectPlunderer = MakeMissionName("plunderer", u"plunderer");
// Eight characters, the first four being those of kPersonDemo; a test meant for this object alone
// has to use the longer constant.
inline constexpr MissionName kObjectDemosign = MakeMissionName("demosign", u"demosign");
// The space at index 4 belongs to the name. Nothing in the comparison trims or skips blanks, so
// "shopeingang" and "shop  eingang" with two spaces both fail.
inline constexpr MissionName kObjectShopEingang = MakeMissionName("shop eingang", u"shop eingang");
// Two characters long, which makes HasPrefix very wide here: it would accept every name that
// starts with them. Equals requires the text to end at index 2.
inline constexpr MissionName kObjectFf = MakeMissionName("ff", u"ff");
// Written in mixed case; Equals accepts "fireriser" too.
inline constexpr MissionName kObjectFireRiser = MakeMissionName("FireRiser", u"FireRiser");
// Paths and path-name parts
inline constexpr MissionName kPathRfFluchtweg01 = MakeMissionName("rf_fluchtweg01", u"rf_fluchtweg01");
// Begins with "rf", the text of kPersonRf, so HasPrefix with that constant accepts both flight
// paths as well. They differ from each other only in the last digit, at index 13.
inline constexpr MissionName kPathRfFluchtweg02 = MakeMissionName("rf_fluchtweg02", u"rf_fluchtweg02");
// Contains "Plunder" from index 3 on. HasPrefix looks at the start only, so "plunderer" and this
// name never match as prefixes of one another.
inline constexpr MissionName kPathOutPlundercar = MakeMissionName("OutPlundercar", u"OutPlundercar");
// The final p belongs to the text: a name of just "escape" ends at index 6 and fails there.
inline constexpr MissionName kPathEscapep = MakeMissionName("escapep", u"escapep");
// The names levelout1 to levelout3 use a single digit at index 8. Code that makes them from a
// counter must count from 1 and must not add a leading zero.
inline constexpr MissionName kPathLevelout1 = MakeMissionName("levelout1", u"levelout1");
inline constexpr MissionName kPathLevelout2 = MakeMissionName("levelout2", u"levelout2");
inline constexpr MissionName kPathLevelout3 = MakeMissionName("levelout3", u"levelout3");
// Triggers
inline constexpr MissionName kTriggerPlayHint11 = MakeMissionName("playHint11", u"playHint11");
// Begins with the nine characters of kObjectPlunderer, so a prefix test with that constant accepts
// this trigger's name too. The whole text has 25 characters.
inline constexpr MissionName kTriggerPlundererWaitforcutscene =
    MakeMissionName("plunderer_waitforcutscene", u"plunderer_waitforcutscene");
// Virtual objects
inline constexpr MissionName kVirtualZielpunktPluenderer =
    MakeMissionName("zielpunkt_pluenderer", u"zielpunkt_pluenderer");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Camera points
inline constexpr MissionName kCameraPointGangster = MakeMissionName("gangster", u"gangster");
// Parts from the molotovcar names at index 7, '1' against 'c'. As a prefix this constant therefore
// matches neither car.
inline constexpr MissionName kCameraPointMolotov1 = MakeMissionName("molotov1", u"molotov1");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerCutscene01Waiting, &kTimerCutsceneMolotovWaiting, &kTimerSPVF, &kTimerFGExplode, &kPersonRf,
    &kPersonDemo, &kVehicleMolotovcar, &kVehicleMolotovcar01, &kVehiclePluenderwagen, &kObjectPlunderer,
    &kObjectDemosign, &kObjectShopEingang, &kObjectFf, &kObjectFireRiser, &kPathRfFluchtweg01,
    &kPathRfFluchtweg02, &kPathOutPlundercar, &kPathEscapep, &kPathLevelout1, &kPathLevelout2, &kPathLevelout3,
    &kTriggerPlayHint11, &kTriggerPlundererWaitforcutscene, &kVirtualZielpunktPluenderer,
    &kCameraFlightCutscene, &kCameraPointGangster, &kCameraPointMolotov1,
};
}  // namespace mission06

namespace mission07 {
// Timers
inline constexpr MissionName kTimerTutorialHint01 =
    MakeMissionName("Timer_Tutorial_Hint01", u"Timer_Tutorial_Hint01");
// Mission 11 has the same text. The tutorial timer above has "Tutorial_" between "Timer_" and
// "Hint", so a search for names beginning with "Timer_Hint" finds this timer and not that one.
inline constexpr MissionName kTimerHint13 = MakeMissionName("Timer_Hint13", u"Timer_Hint13");
// "Start" stands twice in the text and both are needed; dropping one leaves 26 of the 31
// characters and Equals fails. Mission 11 has a constant of the same text.
inline constexpr MissionName kTimerCutSceneMissionStartStart =
    MakeMissionName("Timer_CutSceneMissionStartStart", u"Timer_CutSceneMissionStartStart");
// Map objects
inline constexpr MissionName kObjectBigtower = MakeMissionName("bigtower", u"bigtower");
// Shares just its first letter with the bigtower names, so a prefix test with any of the three
// object constants cannot mix them up with it.
inline constexpr MissionName kObjectBridge = MakeMissionName("bridge", u"bridge");
// Begins with kObjectBigtower: HasPrefix("bigtower1_part", kObjectBigtower) is true, Equals is
// false because index 8 holds '1'. Used as a prefix itself, this constant accepts continuations
// such as "bigtower1_part03".
inline constexpr MissionName kObjectBigtower1Part = MakeMissionName("bigtower1_part", u"bigtower1_part");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerTutorialHint01, &kTimerHint13, &kTimerCutSceneMissionStartStart, &kObjectBigtower, &kObjectBridge,
    &kObjectBigtower1Part, &kCameraFlightCutscene,
};
}  // namespace mission07

namespace mission08 {
// Timers
inline constexpr MissionName kTimerHint04Time = MakeMissionName("Hint04Time", u"Hint04Time");
// The same shape as the hint timers of missions 05 and 09: digits at indexes 4 and 5, then "Time".
inline constexpr MissionName kTimerHint13Time = MakeMissionName("Hint13Time", u"Hint13Time");
// Parts from Hint13Time only at index 5, so the two digits have to be compared together; '1' alone
// also fits Hint17Time.
inline constexpr MissionName kTimerHint14Time = MakeMissionName("Hint14Time", u"Hint14Time");
inline constexpr MissionName kTimerHint17Time = MakeMissionName("Hint17Time", u"Hint17Time");
// Twenty characters without an underscore, and the one timer of this mission that does not begin
// with "Hint".
inline constexpr MissionName kTimerIsFirePlaneReadyTime =
    MakeMissionName("IsFirePlaneReadyTime", u"IsFirePlaneReadyTime");
// Open houses
inline constexpr MissionName kOpenHouseBighouse01 = MakeMissionName("bighouse01", u"bighouse01");
// The houses are numbered 01 to 05 with a leading zero, ten characters each. The person names
// below carry the same numbers, but at indexes 5 and 6 and not at 8 and 9.
inline constexpr MissionName kOpenHouseBighouse02 = MakeMissionName("bighouse02", u"bighouse02");
inline constexpr MissionName kOpenHouseBighouse03 = MakeMissionName("bighouse03", u"bighouse03");
inline constexpr MissionName kOpenHouseBighouse04 = MakeMissionName("bighouse04", u"bighouse04");
// Highest number of the series. A sixth house needs its own constant and its own entry in kAll, as
// the table is a plain list of addresses.
inline constexpr MissionName kOpenHouseBighouse05 = MakeMissionName("bighouse05", u"bighouse05");
// Persons
inline constexpr MissionName kPersonHouse01person = MakeMissionName("house01person", u"house01person");
// The number is enclosed by "house" and "person". The five names therefore share only the six
// characters "house0" as a prefix, and that prefix fits no bighouse name, which begins with 'b'.
inline constexpr MissionName kPersonHouse02person = MakeMissionName("house02person", u"house02person");
inline constexpr MissionName kPersonHouse03person = MakeMissionName("house03person", u"house03person");
inline constexpr MissionName kPersonHouse04person = MakeMissionName("house04person", u"house04person");
inline constexpr MissionName kPersonHouse05person = MakeMissionName("house05person", u"house05person");
// Has no number, unlike the other persons of this mission.
inline constexpr MissionName kPersonTourist = MakeMissionName("tourist", u"tourist");
// Name parts and prefixes
inline constexpr MissionName kPartFirejump = MakeMissionName("firejump", u"firejump");
// The underscore in front is part of the text, seven characters in all. HasPrefix compares from
// index 0, so it answers false for a name such as "roof_sparks"; finding the part further in takes
// a search of its own with this text.
inline constexpr MissionName kPartSparks = MakeMissionName("_sparks", u"_sparks");
// Names of objects that start burning
inline constexpr MissionName kIgnitedFireHint01 = MakeMissionName("fire_hint01", u"fire_hint01");
// Eleven characters, apart from fire_hint01 at the last one. The shared stem begins with "fire",
// as does kPartFirejump only when its first four letters are compared.
inline constexpr MissionName kIgnitedFireHint02 = MakeMissionName("fire_hint02", u"fire_hint02");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint04Time, &kTimerHint13Time, &kTimerHint14Time, &kTimerHint17Time, &kTimerIsFirePlaneReadyTime,
    &kOpenHouseBighouse01, &kOpenHouseBighouse02, &kOpenHouseBighouse03, &kOpenHouseBighouse04,
    &kOpenHouseBighouse05, &kPersonHouse01person, &kPersonHouse02person, &kPersonHouse03person,
    &kPersonHouse04person, &kPersonHouse05person, &kPersonTourist, &kPartFirejump, &kPartSparks,
    &kIgnitedFireHint01, &kIgnitedFireHint02, &kCameraFlightCutscene,
};
}  // namespace mission08

namespace mission09 {
// Timers
inline constexpr MissionName kTimerHint04Time = MakeMissionName("Hint04Time", u"Hint04Time");
// Mission 09 numbers its hint timers 04, 08 and 11; the numbers between have no constant.
inline constexpr MissionName kTimerHint08Time = MakeMissionName("Hint08Time", u"Hint08Time");
inline constexpr MissionName kTimerHint11Time = MakeMissionName("Hint11Time", u"Hint11Time");
// The underscores at indexes 12 and 23 are in the text but not in the identifier.
// "LKWIsCrashedWaitAWhileTime", read off the identifier, would fail at index 12.
inline constexpr MissionName kTimerLKWIsCrashedWaitAWhileTime =
    MakeMissionName("LKWIsCrashed_WaitAWhile_Time", u"LKWIsCrashed_WaitAWhile_Time");
// Just one underscore, before "Time". The 32 characters begin with "No" like the next timer, and
// the two part at index 2, 'I' against 'E'.
inline constexpr MissionName kTimerNoInjuredDockworkerThreadedTime =
    MakeMissionName("NoInjuredDockworkerThreaded_Time", u"NoInjuredDockworkerThreaded_Time");
// Twenty-nine characters, again with an underscore before "Time" that the identifier drops.
inline constexpr MissionName kTimerNoExtinguishCommandGivenTime =
    MakeMissionName("NoExtinguishCommandGiven_Time", u"NoExtinguishCommandGiven_Time");
// Ends in "_Time" like the three before it, while the hint and cloud timers end in "Time" without
// an underscore; a name built with the wrong ending equals nothing here.
inline constexpr MissionName kTimerSparkleHouseStartsBurningTime =
    MakeMissionName("SparkleHouseStartsBurning_Time", u"SparkleHouseStartsBurning_Time");
// This timer ends in "Waiting" and begins with "Timer_", unlike the others of the mission.
inline constexpr MissionName kTimerCutscene01Waiting =
    MakeMissionName("Timer_Cutscene01Waiting", u"Timer_Cutscene01Waiting");
// The cloud numbers count from 00 to 05. Each of these six texts is "Cloud0", one digit and
// "StartTime", 16 characters in all.
inline constexpr MissionName kTimerCloud00StartTime =
    MakeMissionName("Cloud00StartTime", u"Cloud00StartTime");
inline constexpr MissionName kTimerCloud01StartTime =
    MakeMissionName("Cloud01StartTime", u"Cloud01StartTime");
// Index 6 is the deciding character: '2' here. The character before it is '0' throughout the
// series.
inline constexpr MissionName kTimerCloud02StartTime =
    MakeMissionName("Cloud02StartTime", u"Cloud02StartTime");
inline constexpr MissionName kTimerCloud03StartTime =
    MakeMissionName("Cloud03StartTime", u"Cloud03StartTime");
inline constexpr MissionName kTimerCloud04StartTime =
    MakeMissionName("Cloud04StartTime", u"Cloud04StartTime");
// The last of the series. For a name such as "Cloud06StartTime", HasPrefix with kTimerCloud0 is
// true although no full constant equals it.
inline constexpr MissionName kTimerCloud05StartTime =
    MakeMissionName("Cloud05StartTime", u"Cloud05StartTime");
// The common stem of the six names above: "Cloud0" followed by "3" and "StartTime" gives
// kTimerCloud03StartTime. Equals with this constant rejects the full names, since index 6 holds a
// digit and not the end; HasPrefix accepts them all.
inline constexpr MissionName kTimerCloud0 = MakeMissionName("Cloud0", u"Cloud0");
// Persons
inline constexpr MissionName kPersonLkwOpfer1 = MakeMissionName("lkw_opfer1", u"lkw_opfer1");
// The digit at index 9 separates the two persons. They begin with "lkw_", while the path has
// "lkwP" and the camera point "lkw1", so the fourth character decides between these groups.
inline constexpr MissionName kPersonLkwOpfer2 = MakeMissionName("lkw_opfer2", u"lkw_opfer2");
// Vehicles
inline constexpr MissionName kVehicleUnfallLkw = MakeMissionName("unfall lkw", u"unfall lkw");
// Houses
inline constexpr MissionName kHouseUnfallhouse = MakeMissionName("unfallhouse", u"unfallhouse");
// Map objects
inline constexpr MissionName kObjectSparks01 = MakeMissionName("sparks01", u"sparks01");
// Paths and path-name parts
inline constexpr MissionName kPathLkwPfad = MakeMissionName("lkwPfad", u"lkwPfad");
// Eight characters. The start "cont" is shared with kPartContam2M09, and the two part at index 4,
// 'A' against 'a' being equal, so the first five characters agree and index 5 decides: 'u' against
// 'm'.
inline constexpr MissionName kPathContAuto = MakeMissionName("contAuto", u"contAuto");
// Two characters, written small. Folding makes "WP1" begin with it, too.
inline constexpr MissionName kPathWp = MakeMissionName("wp", u"wp");
// A lone underscore, length 1. As a prefix it accepts any name that starts with one, including the
// text of the next constant.
inline constexpr MissionName kPathUnderscore = MakeMissionName("_", u"_");
// Starts with kPathUnderscore. Where both are tested as prefixes, this longer one has to come
// first, otherwise the single underscore already accepts "_sp1".
inline constexpr MissionName kPathSp = MakeMissionName("_sp", u"_sp");
// Name parts and prefixes
inline constexpr MissionName kPartSchiff = MakeMissionName("schiff", u"schiff");
// Begins with kPartSchiff, so a name that passes HasPrefix with this constant passes with the
// shorter one as well. A test that must tell them apart checks "schiffsprung" first.
inline constexpr MissionName kPartSchiffsprung = MakeMissionName("schiffsprung", u"schiffsprung");
// Two characters of text and not a number: "1" and "001" do not equal "01". With HasPrefix it
// matches only at the very start of a name and not in "sparks01".
inline constexpr MissionName kPart01 = MakeMissionName("01", u"01");
inline constexpr MissionName kPart02 = MakeMissionName("02", u"02");
// The numbered parts end at 03; a fourth would be a new constant with its entry in kAll.
inline constexpr MissionName kPart03 = MakeMissionName("03", u"03");
// The underscore at the end is part of the fifteen characters. "civil_reaction_01" matches as a
// prefix; "civil_reaction" does not, because it ends at index 14, where the underscore is
// expected.
inline constexpr MissionName kPartCivilReaction = MakeMissionName("civil_reaction_", u"civil_reaction_");
// The first five characters of the constant above. Any name that passes with kPartCivilReaction
// passes with this one too, so the order of the tests matters where the two lead to different
// actions.
inline constexpr MissionName kPartCivil = MakeMissionName("civil", u"civil");
// Mixed case and an underscore before the mission number. A name with "Contam1" in its place fails
// at index 6.
inline constexpr MissionName kPartContam2M09 = MakeMissionName("Contam2_m09", u"Contam2_m09");
// Also accepts "left" and, as a prefix, "LeftSide"; in the middle of a name HasPrefix does not
// find it.
inline constexpr MissionName kPartLeft = MakeMissionName("Left", u"Left");
// Triggers
inline constexpr MissionName kTriggerHafentrigger = MakeMissionName("hafentrigger", u"hafentrigger");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Camera points
inline constexpr MissionName kCameraPointCutsceneShip = MakeMissionName("cutsceneShip", u"cutsceneShip");
// Has its digit straight after "lkw". HasPrefix with it therefore matches neither "lkwPfad" nor
// "lkw_opfer1", which both fail at index 3.
inline constexpr MissionName kCameraPointLkw1 = MakeMissionName("lkw1", u"lkw1");
// Vehicles
inline constexpr MissionName kVehicleBrand = MakeMissionName("brand", u"brand");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint04Time, &kTimerHint08Time, &kTimerHint11Time, &kTimerLKWIsCrashedWaitAWhileTime,
    &kTimerNoInjuredDockworkerThreadedTime, &kTimerNoExtinguishCommandGivenTime,
    &kTimerSparkleHouseStartsBurningTime, &kTimerCutscene01Waiting, &kTimerCloud00StartTime,
    &kTimerCloud01StartTime, &kTimerCloud02StartTime, &kTimerCloud03StartTime, &kTimerCloud04StartTime,
    &kTimerCloud05StartTime, &kTimerCloud0, &kPersonLkwOpfer1, &kPersonLkwOpfer2, &kVehicleUnfallLkw,
    &kHouseUnfallhouse, &kObjectSparks01, &kPathLkwPfad, &kPathContAuto, &kPathWp, &kPathUnderscore, &kPathSp,
    &kPartSchiff, &kPartSchiffsprung, &kPart01, &kPart02, &kPart03, &kPartCivilReaction, &kPartCivil,
    &kPartContam2M09, &kPartLeft, &kTriggerHafentrigger, &kCameraFlightCutscene, &kCameraPointCutsceneShip,
    &kCameraPointLkw1, &kVehicleBrand,
};
}  // namespace mission09

namespace mission10 {
// Timers
inline constexpr MissionName kTimerHint02 = MakeMissionName("Timer_Hint02", u"Timer_Hint02");
// The two-digit hint names have 12 characters. Missions 04 and 11 have the same text as well.
inline constexpr MissionName kTimerHint03 = MakeMissionName("Timer_Hint03", u"Timer_Hint03");
inline constexpr MissionName kTimerHint04 = MakeMissionName("Timer_Hint04", u"Timer_Hint04");
// Three digits make 13 characters. 071 and 072 share the start "Timer_Hint07" and part at index
// 12; there is no constant for 07 alone.
inline constexpr MissionName kTimerHint071 = MakeMissionName("Timer_Hint071", u"Timer_Hint071");
inline constexpr MissionName kTimerHint072 = MakeMissionName("Timer_Hint072", u"Timer_Hint072");
// Same pattern as the 07 pair: the last character, 1 or 2, is the only difference. A prefix test
// that stops after "Timer_Hint09" would accept both timers.
inline constexpr MissionName kTimerHint091 = MakeMissionName("Timer_Hint091", u"Timer_Hint091");
inline constexpr MissionName kTimerHint092 = MakeMissionName("Timer_Hint092", u"Timer_Hint092");
// mission04::kTimerHint10 is a prefix of this text. Equals keeps the two apart, since index 12
// holds '1' and not the end.
inline constexpr MissionName kTimerHint101 = MakeMissionName("Timer_Hint101", u"Timer_Hint101");
inline constexpr MissionName kTimerHint102 = MakeMissionName("Timer_Hint102", u"Timer_Hint102");
// Likewise begins with the text that missions 04 and 11 name kTimerHint14, and needs Equals for
// the same reason.
inline constexpr MissionName kTimerHint141 = MakeMissionName("Timer_Hint141", u"Timer_Hint141");
inline constexpr MissionName kTimerHint142 = MakeMissionName("Timer_Hint142", u"Timer_Hint142");
// From here the numbers are two digits again. The series leaves out 21, 26 and 28.
inline constexpr MissionName kTimerHint19 = MakeMissionName("Timer_Hint19", u"Timer_Hint19");
inline constexpr MissionName kTimerHint20 = MakeMissionName("Timer_Hint20", u"Timer_Hint20");
inline constexpr MissionName kTimerHint22 = MakeMissionName("Timer_Hint22", u"Timer_Hint22");
inline constexpr MissionName kTimerHint23 = MakeMissionName("Timer_Hint23", u"Timer_Hint23");
inline constexpr MissionName kTimerHint24 = MakeMissionName("Timer_Hint24", u"Timer_Hint24");
// Parts from its neighbours 24 and 27 at index 11 only, so the tens digit alone would fit all hint
// timers from 20 to 27.
inline constexpr MissionName kTimerHint25 = MakeMissionName("Timer_Hint25", u"Timer_Hint25");
inline constexpr MissionName kTimerHint27 = MakeMissionName("Timer_Hint27", u"Timer_Hint27");
inline constexpr MissionName kTimerHint29 = MakeMissionName("Timer_Hint29", u"Timer_Hint29");
// The highest hint number in this mission. The digits are compared as text, so "Timer_Hint3" is no
// short form of it: it ends at index 11 and fails.
inline constexpr MissionName kTimerHint30 = MakeMissionName("Timer_Hint30", u"Timer_Hint30");
// This name and the following ones up to SMO2 lack the "Timer_" of the hint names. Code that picks
// out timers by that stem would miss them.
inline constexpr MissionName kTimerSDPE2 = MakeMissionName("SDPE2", u"SDPE2");
// Differs from SDPE2 in the last character. The numbers 2 and 3 have no constant with a 1 beside
// them.
inline constexpr MissionName kTimerSDPE3 = MakeMissionName("SDPE3", u"SDPE3");
inline constexpr MissionName kTimerPCDT = MakeMissionName("PCDT", u"PCDT");
// Three characters, and so is the next one. With HasPrefix such short texts match many longer
// names, so they call for Equals.
inline constexpr MissionName kTimerCBT = MakeMissionName("CBT", u"CBT");
inline constexpr MissionName kTimerMET = MakeMissionName("MET", u"MET");
// Shares "ECS" with the next constant. They part at index 3, 'D' against 'C', so neither is a
// prefix of the other although their lengths are 4 and 5.
inline constexpr MissionName kTimerECSD = MakeMissionName("ECSD", u"ECSD");
inline constexpr MissionName kTimerECSCH = MakeMissionName("ECSCH", u"ECSCH");
// EPO1 and EPO2 differ in the digit at index 3.
inline constexpr MissionName kTimerEPO1 = MakeMissionName("EPO1", u"EPO1");
inline constexpr MissionName kTimerEPO2 = MakeMissionName("EPO2", u"EPO2");
// The digit is part of the text; the name "CUALS" ends at index 5 and does not match.
inline constexpr MissionName kTimerCUALS2 = MakeMissionName("CUALS2", u"CUALS2");
// Parts from DPXA at index 2, 'A' against 'X'. The two letters before are the same in both.
inline constexpr MissionName kTimerDPACH = MakeMissionName("DPACH", u"DPACH");
inline constexpr MissionName kTimerDPXA = MakeMissionName("DPXA", u"DPXA");
// The last of the short names without "Timer_".
inline constexpr MissionName kTimerSMO2 = MakeMissionName("SMO2", u"SMO2");
// Has the "Timer_" again, nine characters in all. The identifier shows no difference from its
// neighbours, so the text has to be read from the literal.
inline constexpr MissionName kTimerFR3 = MakeMissionName("Timer_FR3", u"Timer_FR3");
// A whole word and no abbreviation, also without "Timer_" in front.
inline constexpr MissionName kTimerAchievement = MakeMissionName("Achievement", u"Achievement");
// Persons
inline constexpr MissionName kPersonVictimSnow = MakeMissionName("victim_snow", u"victim_snow");
// Does not begin with "s1" or "s2", so neither kPrefixS1 nor kPrefixS2 accepts it. It ends in the
// text of kObjectDebris, which a prefix test does not notice.
inline constexpr MissionName kPersonVictimDebris = MakeMissionName("victim_debris", u"victim_debris");
// Passes HasPrefix with kPrefixS2, as do the two persons that follow.
inline constexpr MissionName kPersonS2DbPerson = MakeMissionName("s2_db_person", u"s2_db_person");
// Shares the eleven characters "s2_victim_d" with the next person; index 11 decides, 'r' against
// 'i'.
inline constexpr MissionName kPersonS2VictimDrowning =
    MakeMissionName("s2_victim_drowning", u"s2_victim_drowning");
inline constexpr MissionName kPersonS2VictimDiverzone =
    MakeMissionName("s2_victim_diverzone", u"s2_victim_diverzone");
// Vehicles
inline constexpr MissionName kVehicleSecond = MakeMissionName("second", u"second");
// kObjectS1PhysW1 has the same text and W2 is doubled in the same way. The table kAll therefore
// lists each of these two names twice, once from either group.
inline constexpr MissionName kVehicleS1PhysW1 = MakeMissionName("s1_phys_w1", u"s1_phys_w1");
inline constexpr MissionName kVehicleS1PhysW2 = MakeMissionName("s1_phys_w2", u"s1_phys_w2");
// Map objects
inline constexpr MissionName kObjectChemicalContam = MakeMissionName("chemical_contam", u"chemical_contam");
// Spelled without the h of "chemical" and without the t of "switch". The comparison knows no
// spelling tolerance: HasPrefix("cemical_swich", kLiquidChemical) is false at index 1, though it
// is true for "chemical_flood".
inline constexpr MissionName kObjectCemicalSwich = MakeMissionName("cemical_swich", u"cemical_swich");
// Begins with the text of kLiquidChemical, like the puddle and acid names. A prefix test with that
// constant does not tell objects from liquids.
inline constexpr MissionName kObjectChemicalFlood = MakeMissionName("chemical_flood", u"chemical_flood");
inline constexpr MissionName kObjectChemicalPuddle = MakeMissionName("chemical_puddle", u"chemical_puddle");
// Begins with "s2" and so passes with kPrefixS2; the chemical names around it do not.
inline constexpr MissionName kObjectS2Watersplash = MakeMissionName("s2_watersplash", u"s2_watersplash");
inline constexpr MissionName kObjectChemicalAcid = MakeMissionName("chemical_acid", u"chemical_acid");
// Six characters. "victim_debris" contains them but begins differently, so HasPrefix with this
// constant rejects it.
inline constexpr MissionName kObjectDebris = MakeMissionName("debris", u"debris");
// The three s1_par names differ in the digit at index 8. They share "s1_p" with the s1_phys names
// and part from them at index 4, 'a' against 'h'.
inline constexpr MissionName kObjectS1ParW1 = MakeMissionName("s1_par_w1", u"s1_par_w1");
inline constexpr MissionName kObjectS1ParW2 = MakeMissionName("s1_par_w2", u"s1_par_w2");
inline constexpr MissionName kObjectS1ParW3 = MakeMissionName("s1_par_w3", u"s1_par_w3");
// Has no "s1_" in front, unlike the s1_phys names. kPrefixS1 does not match it, and a loop that
// builds "s1_phys_w" plus a number never arrives at this text.
inline constexpr MissionName kObjectPhysW4 = MakeMissionName("phys_w4", u"phys_w4");
// The second constant of "s1_phys_w1". If the text changes, kVehicleS1PhysW1 has to be changed
// separately.
inline constexpr MissionName kObjectS1PhysW1 = MakeMissionName("s1_phys_w1", u"s1_phys_w1");
inline constexpr MissionName kObjectS1PhysW2 = MakeMissionName("s1_phys_w2", u"s1_phys_w2");
// The six names s3_w1 to s3_w6 have five characters, the digit at index 4. There is no prefix
// constant "s3" to go with kPrefixS1 and kPrefixS2.
inline constexpr MissionName kObjectS3W1 = MakeMissionName("s3_w1", u"s3_w1");
inline constexpr MissionName kObjectS3W2 = MakeMissionName("s3_w2", u"s3_w2");
inline constexpr MissionName kObjectS3W3 = MakeMissionName("s3_w3", u"s3_w3");
inline constexpr MissionName kObjectS3W4 = MakeMissionName("s3_w4", u"s3_w4");
inline constexpr MissionName kObjectS3W5 = MakeMissionName("s3_w5", u"s3_w5");
inline constexpr MissionName kObjectS3W6 = MakeMissionName("s3_w6", u"s3_w6");
// The stem of the six names above. HasPrefix("s3_w4", kObjectS3W) is true, Equals is false as
// index 4 holds '4'. A name "s3_w7" would pass as well, without a constant of its own.
inline constexpr MissionName kObjectS3W = MakeMissionName("s3_w", u"s3_w");
// Name prefixes
inline constexpr MissionName kPrefixS1 = MakeMissionName("s1", u"s1");
// Length 2, without the underscore that follows in the names here. It accepts "s2_flood", but a
// name such as "s20" too.
inline constexpr MissionName kPrefixS2 = MakeMissionName("s2", u"s2");
// Virtual objects
inline constexpr MissionName kVirtualChemicalVo = MakeMissionName("chemical_vo", u"chemical_vo");
// Begins with the complete text of kVirtualChemicalVo. HasPrefix with the shorter constant accepts
// both objects; Equals separates them at index 11, '2' against the end.
inline constexpr MissionName kVirtualChemicalVo2 = MakeMissionName("chemical_vo2", u"chemical_vo2");
inline constexpr MissionName kVirtualDestStone = MakeMissionName("dest_stone", u"dest_stone");
// The spelling "unsave" is the text that is compared; "s2_unsafearea" fails at index 7.
inline constexpr MissionName kVirtualS2Unsavearea = MakeMissionName("s2_unsavearea", u"s2_unsavearea");
// Mixed case after the underscore; nineteen characters in all.
inline constexpr MissionName kVirtualS2DestinationPoint =
    MakeMissionName("s2_destinationPoint", u"s2_destinationPoint");
// Begins with "savespot", the text of kLiquidSavespot. That constant used as a prefix accepts
// savespot1 and savespot2 besides the liquid's own name.
inline constexpr MissionName kVirtualSavespot1 = MakeMissionName("savespot1", u"savespot1");
inline constexpr MissionName kVirtualSavespot2 = MakeMissionName("savespot2", u"savespot2");
// A prefix of the next constant: HasPrefix("s2_diverzonevictim", kVirtualS2Diverzone) is true.
// Equals is false there, because index 12 holds 'v'.
inline constexpr MissionName kVirtualS2Diverzone = MakeMissionName("s2_diverzone", u"s2_diverzone");
// Written as one word after "s2_". The person s2_victim_diverzone has the same two words in the
// other order, so the names part at index 3.
inline constexpr MissionName kVirtualS2Diverzonevictim =
    MakeMissionName("s2_diverzonevictim", u"s2_diverzonevictim");
// Twelve characters, as many as s2_diverzone; they part at index 4, 'e' against 'i'.
inline constexpr MissionName kVirtualS2Deepwater = MakeMissionName("s2_deepwater", u"s2_deepwater");
// Liquids
inline constexpr MissionName kLiquidChemical = MakeMissionName("chemical", u"chemical");
// Has no number, and Equals therefore rejects the numbered virtual objects, whose index 8 holds a
// digit.
inline constexpr MissionName kLiquidSavespot = MakeMissionName("savespot", u"savespot");
// Ends in "flood" like chemical_flood, but the beginning decides in a prefix test, so only
// kPrefixS2 and not kLiquidChemical accepts it.
inline constexpr MissionName kLiquidS2Flood = MakeMissionName("s2_flood", u"s2_flood");
// Sounds
inline constexpr MissionName kSoundMissionBuildingBreakdown2 =
    MakeMissionName("mod:Audio/FX/destruction/mission_building_breakdown2.wav", u"mod:Audio/FX/destruction/mission_building_breakdown2.wav");
// The text includes the extension, so this file is no prefix of the one above: where this one has
// '.', the other has '2'. The 2 in the other identifier belongs to its text.
inline constexpr MissionName kSoundMissionBuildingBreakdown =
    MakeMissionName("mod:Audio/FX/destruction/mission_building_breakdown.wav", u"mod:Audio/FX/destruction/mission_building_breakdown.wav");
inline constexpr MissionName kSoundWatersplash01 =
    MakeMissionName("mod:Audio/FX/misc/Watersplash01.wav", u"mod:Audio/FX/misc/Watersplash01.wav");
// The "mod:" in front is part of the text, as are the folders; a bare "Watersplash02.wav" does not
// equal it.
inline constexpr MissionName kSoundWatersplash02 =
    MakeMissionName("mod:Audio/FX/misc/Watersplash02.wav", u"mod:Audio/FX/misc/Watersplash02.wav");
// The "_2" marks a second constant and is not in the text: this is the same file as
// kSoundWatersplash02. A new path has to be entered in both if both are to follow.
inline constexpr MissionName kSoundWatersplash02_2 =
    MakeMissionName("mod:Audio/FX/misc/Watersplash02.wav", u"mod:Audio/FX/misc/Watersplash02.wav");
inline constexpr MissionName kSoundWatersplash03 =
    MakeMissionName("mod:Audio/FX/misc/Watersplash03.wav", u"mod:Audio/FX/misc/Watersplash03.wav");
// These sounds begin with "base:" and the splash sounds with "mod:". The two are different texts,
// so a path with the wrong one fails at index 0.
inline constexpr MissionName kSoundDamLightM10 =
    MakeMissionName("base:Audio/FX/misc/dam_light_m10.wav", u"base:Audio/FX/misc/dam_light_m10.wav");
// Repeats the text of kSoundDamLightM10, as the "_2" splash constant does for its file. Each of
// the two has its own entry in kAll, so the number of entries there is higher than the number of
// different files.
inline constexpr MissionName kSoundDamLightM10_2 =
    MakeMissionName("base:Audio/FX/misc/dam_light_m10.wav", u"base:Audio/FX/misc/dam_light_m10.wav");
// Shares the path up to "dam_" with the light and heavy files; the word after it decides.
inline constexpr MissionName kSoundDamMiddleM10 =
    MakeMissionName("base:Audio/FX/misc/dam_middle_m10.wav", u"base:Audio/FX/misc/dam_middle_m10.wav");
inline constexpr MissionName kSoundDamHeavyM10 =
    MakeMissionName("base:Audio/FX/misc/dam_heavy_m10.wav", u"base:Audio/FX/misc/dam_heavy_m10.wav");
inline constexpr MissionName kSoundAcidM10 =
    MakeMissionName("base:Audio/FX/misc/acid_m10.wav", u"base:Audio/FX/misc/acid_m10.wav");
// Back to "mod:" and the destruction folder, unlike the five constants before it.
inline constexpr MissionName kSoundAvalanche =
    MakeMissionName("mod:Audio/FX/destruction/avalanche.wav", u"mod:Audio/FX/destruction/avalanche.wav");
// Minimap images
inline constexpr MissionName kMinimapPelanM10 =
    MakeMissionName("mod:Maps/Pelan_m10.dds", u"mod:Maps/Pelan_m10.dds");
// The identifier's 102 stands for "m10_2" in the text. The image above is no prefix of this one:
// at index 18 it has '.' and this has '_'.
inline constexpr MissionName kMinimapPelanM102 =
    MakeMissionName("mod:Maps/Pelan_m10_2.dds", u"mod:Maps/Pelan_m10_2.dds");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Camera points
inline constexpr MissionName kCameraPointStaudamm = MakeMissionName("staudamm", u"staudamm");
// Begins with the text of kCameraFlightCutscene, while staudamm and lawine do not. A prefix test
// with the flight's name picks this point alone out of the three.
inline constexpr MissionName kCameraPointCutsceneDb = MakeMissionName("cutscene_db", u"cutscene_db");
inline constexpr MissionName kCameraPointLawine = MakeMissionName("lawine", u"lawine");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint02, &kTimerHint03, &kTimerHint04, &kTimerHint071, &kTimerHint072, &kTimerHint091,
    &kTimerHint092, &kTimerHint101, &kTimerHint102, &kTimerHint141, &kTimerHint142, &kTimerHint19,
    &kTimerHint20, &kTimerHint22, &kTimerHint23, &kTimerHint24, &kTimerHint25, &kTimerHint27, &kTimerHint29,
    &kTimerHint30, &kTimerSDPE2, &kTimerSDPE3, &kTimerPCDT, &kTimerCBT, &kTimerMET, &kTimerECSD, &kTimerECSCH,
    &kTimerEPO1, &kTimerEPO2, &kTimerCUALS2, &kTimerDPACH, &kTimerDPXA, &kTimerSMO2, &kTimerFR3,
    &kTimerAchievement, &kPersonVictimSnow, &kPersonVictimDebris, &kPersonS2DbPerson, &kPersonS2VictimDrowning,
    &kPersonS2VictimDiverzone, &kVehicleSecond, &kVehicleS1PhysW1, &kVehicleS1PhysW2, &kObjectChemicalContam,
    &kObjectCemicalSwich, &kObjectChemicalFlood, &kObjectChemicalPuddle, &kObjectS2Watersplash,
    &kObjectChemicalAcid, &kObjectDebris, &kObjectS1ParW1, &kObjectS1ParW2, &kObjectS1ParW3, &kObjectPhysW4,
    &kObjectS1PhysW1, &kObjectS1PhysW2, &kObjectS3W1, &kObjectS3W2, &kObjectS3W3, &kObjectS3W4, &kObjectS3W5,
    &kObjectS3W6, &kObjectS3W, &kPrefixS1, &kPrefixS2, &kVirtualChemicalVo, &kVirtualChemicalVo2,
    &kVirtualDestStone, &kVirtualS2Unsavearea, &kVirtualS2DestinationPoint, &kVirtualSavespot1,
    &kVirtualSavespot2, &kVirtualS2Diverzone, &kVirtualS2Diverzonevictim, &kVirtualS2Deepwater,
    &kLiquidChemical, &kLiquidSavespot, &kLiquidS2Flood, &kSoundMissionBuildingBreakdown2,
    &kSoundMissionBuildingBreakdown, &kSoundWatersplash01, &kSoundWatersplash02, &kSoundWatersplash02_2,
    &kSoundWatersplash03, &kSoundDamLightM10, &kSoundDamLightM10_2, &kSoundDamMiddleM10, &kSoundDamHeavyM10,
    &kSoundAcidM10, &kSoundAvalanche, &kMinimapPelanM10, &kMinimapPelanM102, &kCameraFlightCutscene,
    &kCameraPointStaudamm, &kCameraPointCutsceneDb, &kCameraPointLawine,
};
}  // namespace mission10

namespace mission11 {
// Timers
inline constexpr MissionName kTimerHint03 = MakeMissionName("Timer_Hint03", u"Timer_Hint03");
// The numbers jump from 03 to 12 and then run to 16 without a gap.
inline constexpr MissionName kTimerHint12 = MakeMissionName("Timer_Hint12", u"Timer_Hint12");
inline constexpr MissionName kTimerHint13 = MakeMissionName("Timer_Hint13", u"Timer_Hint13");
inline constexpr MissionName kTimerHint14 = MakeMissionName("Timer_Hint14", u"Timer_Hint14");
// The five names from 12 to 16 share "Timer_Hint1" and differ at index 11 only.
inline constexpr MissionName kTimerHint15 = MakeMissionName("Timer_Hint15", u"Timer_Hint15");
inline constexpr MissionName kTimerHint16 = MakeMissionName("Timer_Hint16", u"Timer_Hint16");
// Same text as in mission 07. With case folded it shares "Timer_Cutscene" with the next timer, and
// index 14 decides: 'M' against '_'.
inline constexpr MissionName kTimerCutSceneMissionStartStart =
    MakeMissionName("Timer_CutSceneMissionStartStart", u"Timer_CutSceneMissionStartStart");
// The underscore before "Explosion" is in the text but not in the identifier.
inline constexpr MissionName kTimerCutsceneExplosion =
    MakeMissionName("Timer_Cutscene_Explosion", u"Timer_Cutscene_Explosion");
// Shares the 20 characters "Timer_RainStopsAfter" with the next timer. They part at index 20, 'M'
// against 'R', so a prefix cut shorter than that would accept both.
inline constexpr MissionName kTimerRainStopsAfterMissionStart =
    MakeMissionName("Timer_RainStopsAfterMissionStart", u"Timer_RainStopsAfterMissionStart");
// Thirty-four characters; the difference from the timer above lies wholly in the last fourteen.
inline constexpr MissionName kTimerRainStopsAfterRainingRestart =
    MakeMissionName("Timer_RainStopsAfterRainingRestart", u"Timer_RainStopsAfterRainingRestart");
// Contains "AfterRain", but begins with "Timer_Sunshine", so a prefix test for the rain timers
// leaves it out.
inline constexpr MissionName kTimerSunshineStartsAfterRainHasStopped =
    MakeMissionName("Timer_SunshineStartsAfterRainHasStopped", u"Timer_SunshineStartsAfterRainHasStopped");
// Persons
inline constexpr MissionName kPersonWindowperson = MakeMissionName("windowperson", u"windowperson");
// Vehicles
inline constexpr MissionName kVehicleTvcar = MakeMissionName("tvcar", u"tvcar");
// Map objects
inline constexpr MissionName kObjectM11Treewarning = MakeMissionName("m11_treewarning", u"m11_treewarning");
// kVirtualBarricade has the same text. Which of the two is meant follows from the kind of object
// looked at and not from the name.
inline constexpr MissionName kObjectBarricade = MakeMissionName("barricade", u"barricade");
// Open houses
inline constexpr MissionName kOpenHouseM11Housewarning =
    MakeMissionName("m11_housewarning", u"m11_housewarning");
// Shares "m11_house" with the open house before it; they part at index 9, 'e' against 'w'.
inline constexpr MissionName kOpenHouseM11Houseend = MakeMissionName("m11_houseend", u"m11_houseend");
// Virtual objects
inline constexpr MissionName kVirtualBarricade = MakeMissionName("barricade", u"barricade");
// Contains a space at index 4, which is compared like any other character: "temp_blockade" fails
// there.
inline constexpr MissionName kVirtualTempBlockade = MakeMissionName("temp blockade", u"temp blockade");
// Written with one r, so neither barricade constant is a prefix of it: they part at index 3, 'i'
// against 'r'. The spelling must stay as it is in the compared name.
inline constexpr MissionName kVirtualBaricade3 = MakeMissionName("baricade3", u"baricade3");
// One text for three constants: this one, kObjectTv and kCameraPointTv. It is also the beginning
// of "tvcar", so HasPrefix would accept that vehicle's name, while Equals fails at index 2.
inline constexpr MissionName kVirtualTv = MakeMissionName("tv", u"tv");
// Map objects
inline constexpr MissionName kObjectTv = MakeMissionName("tv", u"tv");
// Name prefixes
inline constexpr MissionName kPrefixPuddle = MakeMissionName("Puddle", u"Puddle");
// Accepts "person" and "Person12", but not "windowperson", which has the same six letters at its
// end.
inline constexpr MissionName kPrefixPerson = MakeMissionName("person", u"person");
// Paths and path-name parts
inline constexpr MissionName kPathFlucht = MakeMissionName("flucht", u"flucht");
// Camera flight
inline constexpr MissionName kCameraFlightCutscene = MakeMissionName("cutscene", u"cutscene");
// Camera points
inline constexpr MissionName kCameraPointTv = MakeMissionName("tv", u"tv");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint03, &kTimerHint12, &kTimerHint13, &kTimerHint14, &kTimerHint15, &kTimerHint16,
    &kTimerCutSceneMissionStartStart, &kTimerCutsceneExplosion, &kTimerRainStopsAfterMissionStart,
    &kTimerRainStopsAfterRainingRestart, &kTimerSunshineStartsAfterRainHasStopped, &kPersonWindowperson,
    &kVehicleTvcar, &kObjectM11Treewarning, &kObjectBarricade, &kOpenHouseM11Housewarning,
    &kOpenHouseM11Houseend, &kVirtualBarricade, &kVirtualTempBlockade, &kVirtualBaricade3, &kVirtualTv,
    &kObjectTv, &kPrefixPuddle, &kPrefixPerson, &kPathFlucht, &kCameraFlightCutscene, &kCameraPointTv,
};
}  // namespace mission11

namespace mission12 {
// Timers
inline constexpr MissionName kTimerHint04 = MakeMissionName("Timer_Hint04", u"Timer_Hint04");
// Mission 12 has hint timers 04, 05, 07, 09 and 10. The texts are the usual 12 characters, equal
// to the ones of the same number in other missions that use the "Timer_" form.
inline constexpr MissionName kTimerHint05 = MakeMissionName("Timer_Hint05", u"Timer_Hint05");
inline constexpr MissionName kTimerHint07 = MakeMissionName("Timer_Hint07", u"Timer_Hint07");
inline constexpr MissionName kTimerHint09 = MakeMissionName("Timer_Hint09", u"Timer_Hint09");
inline constexpr MissionName kTimerHint10 = MakeMissionName("Timer_Hint10", u"Timer_Hint10");
// Without "Timer_" and without "Time" at the end, so neither of the two usual shapes of a timer
// name fits it.
inline constexpr MissionName kTimerPersonBecomeNormal =
    MakeMissionName("PersonBecomeNormal", u"PersonBecomeNormal");
// Persons
inline constexpr MissionName kPersonGateGuard01 = MakeMissionName("GateGuard01", u"GateGuard01");
// Eleven characters; the guards differ in the last one, and the leading zero is part of the text.
inline constexpr MissionName kPersonGateGuard02 = MakeMissionName("GateGuard02", u"GateGuard02");
// kTriggerLeader has the same text, and both are in kAll.
inline constexpr MissionName kPersonLeader = MakeMissionName("leader", u"leader");
// Three characters that also begin "dogdoor", "dogdoorswich" and "dogattack". HasPrefix with this
// constant accepts all of them; only Equals limits the match to "dog".
inline constexpr MissionName kPersonDog = MakeMissionName("dog", u"dog");
// Plural in the text as well: "Member" ends at index 6 and fails there.
inline constexpr MissionName kPersonMembers = MakeMissionName("Members", u"Members");
// Ends in "Tower" but begins with 'p', so a prefix test with kHouseTower rejects it.
inline constexpr MissionName kPersonPOnTower = MakeMissionName("pOnTower", u"pOnTower");
inline constexpr MissionName kPersonWH = MakeMissionName("WH", u"WH");
// Vehicles
inline constexpr MissionName kVehicleLimousine = MakeMissionName("limousine", u"limousine");
// Map objects
inline constexpr MissionName kObjectSwitchbox = MakeMissionName("switchbox", u"switchbox");
// Spelled without the t that kObjectSwitchbox has. The texts part at index 3, 'c' against 't', so
// that constant is no prefix of the two numbered boxes and cannot stand in for them.
inline constexpr MissionName kObjectSwichbox01 = MakeMissionName("swichbox01", u"swichbox01");
inline constexpr MissionName kObjectSwichbox02 = MakeMissionName("swichbox02", u"swichbox02");
// Begins with kObjectDogdoor. Where both are tested as prefixes, this longer name has to be tested
// first.
inline constexpr MissionName kObjectDogdoorswich = MakeMissionName("dogdoorswich", u"dogdoorswich");
inline constexpr MissionName kObjectStreetlamp = MakeMissionName("Streetlamp", u"Streetlamp");
// Equals kVirtualDogdoor in text. Equals rejects "dogdoorswich", because its index 7 holds 's' and
// not the end.
inline constexpr MissionName kObjectDogdoor = MakeMissionName("dogdoor", u"dogdoor");
inline constexpr MissionName kObjectMainGate = MakeMissionName("mainGate", u"mainGate");
// Houses
inline constexpr MissionName kHouseTower = MakeMissionName("Tower", u"Tower");
// Its first five characters are kHouseTower, so HasPrefix with that constant accepts both houses
// and only Equals separates them.
inline constexpr MissionName kHouseTowerlight = MakeMissionName("Towerlight", u"Towerlight");
inline constexpr MissionName kHouseGangsterHouse = MakeMissionName("gangsterHouse", u"gangsterHouse");
// Virtual objects
inline constexpr MissionName kVirtualWPLagerraum = MakeMissionName("WP_lagerraum", u"WP_lagerraum");
// The three WP_ names come back as triggers with the same text. They share three characters and
// part at index 3: 'l', 'w' and 'z'.
inline constexpr MissionName kVirtualWPWachraum = MakeMissionName("WP_wachraum", u"WP_wachraum");
inline constexpr MissionName kVirtualWPZentral = MakeMissionName("WP_zentral", u"WP_zentral");
inline constexpr MissionName kVirtualDogdoor = MakeMissionName("dogdoor", u"dogdoor");
// Begins with "WV", the text of kPartWV, so a prefix test with that part accepts this object too.
inline constexpr MissionName kVirtualWVDestination = MakeMissionName("WVDestination", u"WVDestination");
// Twenty-five characters, the same as the trigger kTriggerHiddenGangsterDestination.
inline constexpr MissionName kVirtualHiddenGangsterDestination =
    MakeMissionName("hiddenGangsterDestination", u"hiddenGangsterDestination");
// Triggers
inline constexpr MissionName kTriggerDogattack = MakeMissionName("dogattack", u"dogattack");
// The three estate_ names share seven characters; index 7 decides between 's', 'g' and 'e'.
inline constexpr MissionName kTriggerEstateStoreroom =
    MakeMissionName("estate_storeroom", u"estate_storeroom");
inline constexpr MissionName kTriggerEstateGuardroom =
    MakeMissionName("estate_guardroom", u"estate_guardroom");
// Has nothing in common with the escapeway names as a prefix, since it begins with "estate_".
inline constexpr MissionName kTriggerEstateEscape = MakeMissionName("estate_escape", u"estate_escape");
inline constexpr MissionName kTriggerLeader = MakeMissionName("leader", u"leader");
// This trigger and the next three repeat texts of the virtual objects. Each pair consists of two
// literals that have to be changed together if both are to keep one name.
inline constexpr MissionName kTriggerWPLagerraum = MakeMissionName("WP_lagerraum", u"WP_lagerraum");
inline constexpr MissionName kTriggerWPWachraum = MakeMissionName("WP_wachraum", u"WP_wachraum");
inline constexpr MissionName kTriggerWPZentral = MakeMissionName("WP_zentral", u"WP_zentral");
inline constexpr MissionName kTriggerHiddenGangsterDestination =
    MakeMissionName("hiddenGangsterDestination", u"hiddenGangsterDestination");
// The only one of the escapeway paths with a trigger of the same text.
inline constexpr MissionName kTriggerEscapeway01a = MakeMissionName("escapeway01a", u"escapeway01a");
// Paths and path-name parts
inline constexpr MissionName kPathEscapeway01a = MakeMissionName("escapeway01a", u"escapeway01a");
// The route 01 names carry a letter from a to d at index 11. "escapeway01" without it is too short
// and equals none of them.
inline constexpr MissionName kPathEscapeway01b = MakeMissionName("escapeway01b", u"escapeway01b");
inline constexpr MissionName kPathEscapeway01c = MakeMissionName("escapeway01c", u"escapeway01c");
inline constexpr MissionName kPathEscapeway01d = MakeMissionName("escapeway01d", u"escapeway01d");
// No letter follows the number here or in escapeway03. As a prefix this constant would accept
// "escapeway02a" as well.
inline constexpr MissionName kPathEscapeway02 = MakeMissionName("escapeway02", u"escapeway02");
inline constexpr MissionName kPathEscapeway03 = MakeMissionName("escapeway03", u"escapeway03");
// Name parts and prefixes
inline constexpr MissionName kPartRoom = MakeMissionName("Room", u"Room");
// One letter, and case is folded: HasPrefix("Room", kPartR) is true. A test for "Room" therefore
// has to come before one for this constant if the two are to lead to different results.
inline constexpr MissionName kPartR = MakeMissionName("r", u"r");
// Also a single letter. It does not begin "WV", where the v stands at index 1.
inline constexpr MissionName kPartV = MakeMissionName("v", u"v");
// Parts from kPartWV at index 1 and from kPersonWH there as well, so two characters have to be
// compared before any of the three is settled.
inline constexpr MissionName kPartWW = MakeMissionName("WW", u"WW");
// As a prefix it accepts "WVDestination" and any other name with these two letters in front, such
// as "wv3".
inline constexpr MissionName kPartWV = MakeMissionName("WV", u"WV");
// Every name of the mission, in the order above.
inline constexpr const MissionName* kAll[] = {
    &kTimerHint04, &kTimerHint05, &kTimerHint07, &kTimerHint09, &kTimerHint10, &kTimerPersonBecomeNormal,
    &kPersonGateGuard01, &kPersonGateGuard02, &kPersonLeader, &kPersonDog, &kPersonMembers, &kPersonPOnTower,
    &kPersonWH, &kVehicleLimousine, &kObjectSwitchbox, &kObjectSwichbox01, &kObjectSwichbox02,
    &kObjectDogdoorswich, &kObjectStreetlamp, &kObjectDogdoor, &kObjectMainGate, &kHouseTower,
    &kHouseTowerlight, &kHouseGangsterHouse, &kVirtualWPLagerraum, &kVirtualWPWachraum, &kVirtualWPZentral,
    &kVirtualDogdoor, &kVirtualWVDestination, &kVirtualHiddenGangsterDestination, &kTriggerDogattack,
    &kTriggerEstateStoreroom, &kTriggerEstateGuardroom, &kTriggerEstateEscape, &kTriggerLeader,
    &kTriggerWPLagerraum, &kTriggerWPWachraum, &kTriggerWPZentral, &kTriggerHiddenGangsterDestination,
    &kTriggerEscapeway01a, &kPathEscapeway01a, &kPathEscapeway01b, &kPathEscapeway01c, &kPathEscapeway01d,
    &kPathEscapeway02, &kPathEscapeway03, &kPartRoom, &kPartR, &kPartV, &kPartWW, &kPartWV,
};
}  // namespace mission12
