// What the scripted mission player (tests only) asks of freeplay: starting a freeplay game on a
// map, making an observer from a script line, and the conditions on observers and events.
//
// Script forms: "freeplay [KIND] MAP" starts a freeplay game of the start kind (0 to 4, default
// 0) on "mod:Maps/MAP"; "draws off|on" stops and resumes the scheduler's own draws (a test seam:
// events then start only through "trigger"); "weather STATE" enters the weather state;
// "date Y-M-D H:M" fixes the local date; "order UNIT [at X Y]" orders the catalogue's vehicle unit
// as the order screen does (its current variant with the default crew, priced and timed as the
// screen does in this game), "order PROTOTYPE SPEED [at X Y]" a vehicle of the prototype file at
// the order screen's speed without crew (arriving at once); both drive on to the ground point
// when one is given; "observer CLASS ARGS"
// makes an observer of the class from the words (actor names and numbers in the constructor's
// order, as its event would pass them) and hands it to the controller; conditions
// "observer CLASS present|gone", "event KIND finished ok|failed|announced", "event KIND active"
// "crossing N closed|open" (crossing N of a railway line: a gate down, or both up),
// "quest final" (the campaign's quest is solved), "quest task N done" (its task N, from 1),
// and comparisons "score|money|level OP N" and "clock OP H:MM" (OP one of < <= == >= > !=). Each observer class
// a script may name registers its maker here. Main thread only.
// The comparison "bodies OP N" counts the dead persons lying in the scene; "tutorial OP N" reads
// the step the freeplay tutorial has come to (false while none runs); "wrecks OP N" counts the
// vehicles burnt out (burn state 4), "wrecked OP N" the vehicles put out of action (broken down
// smoking, a wreck or burnt out); "contaminated OP N" the persons carrying a contamination.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class EFreeplayObserver;
class EGenericObject;

// Makes the observer from the words after the class name; null with `error` set when they do
// not fit.
using FreeplayPlayMaker = EFreeplayObserver* (*)(const std::vector<std::string>& args, std::string& error);

// Registers (null removes) the maker of a class name and the class's observer type.
void RegisterFreeplayPlayObserver(const char* className, int32_t type, FreeplayPlayMaker maker);
// The observer type of a registered class name, -1 for none.
int32_t FindFreeplayPlayObserverType(const std::string& className);

// The identifier of the word: a number as it is, else the object, person or vehicle of that
// name; -1 with `error` set when nothing has the name.
int32_t FreeplayPlayObjectId(const std::string& word, std::string& error);

// Selectors of what an event tagged: "victim of KIND" (a person), "victim N of KIND" (the N-th
// tagged person the scene holds, 1 for the first: with several hurt, a script names each; the
// numbers of those after one that left the scene move down), "offender of KIND" (a tagged person
// turned gangster), "injured of KIND" (a tagged hurt person not aboard a vehicle), "tagged
// vehicle of KIND", "tagged object of KIND" (a plain object), each the first of the scene's list
// whose event tag is the number of the running event of the kind; "tagged fire of KIND" the
// object whose fire carries the tag (a burning one first; once the event has finished, the tag
// of its last number); "last tagged fire of KIND" the owner of the last burning fire object
// carrying the tag (another object alight than the first, when two burn); "person of KIND" the
// person a suicide kind (drowning, track, window) follows without a tag, from its trigger on
// (the rowdy, the arsonist, the rabid dog, the sniper, the amok driver; the first dog of a hydrophobia or savage-dog run still
// unhurt; the first terrorist of a bomb attack or threat not yet aboard a vehicle, a shown one
// before the hidden ones), "person N of KIND" the N-th dog or terrorist of the run whatever
// became of it;
// "wreck of KIND" the broken-down car of a running car defect (the accident car of a car
// accident; of any other kind the first wrecked or burnt-out vehicle tagged with its number);
// "bomb of KIND" the first bomb of a running bomb threat still in place;
// "truck of KIND" the vehicle a plunder brought along, while it is in the scene;
// "debris of KIND" the first object still lying linked on a person tagged with the number (the
// storm's debris carry no tag of their own: they are found by the person they trap);
// "meteor N of KIND" the N-th meteor a meteor shower dropped, from 1, in the order of its strikes
// (on cars first, then on persons), whatever became of it.
bool FreeplayPlaySelectorKnown(const std::vector<std::string>& words);
// The actor the selector names; null when the kind has no running event or nothing carries its
// tag.
EGenericObject* FreeplayPlayFindTagged(const std::vector<std::string>& words);

// Whether the words after a freeplay verb ("freeplay", "draws", "weather", "date", "order",
// "campaign") fit it.
bool FreeplayPlayStepKnown(const std::string& verb, const std::vector<std::string>& args);
// "freeplay [KIND] MAP": false with `error` when no freeplay game runs afterwards.
bool FreeplayPlayStart(const std::vector<std::string>& args, std::string& error);
// "weather STATE" (a name may hold spaces: "weather heavy rain"): the weather enters the state
// of that name; false with `error` without the weather or such a state.
bool FreeplayPlayWeather(const std::string& state, std::string& error);
// "date Y-M-D H:M": the local date freeplay reads from now on (FreeplayLocalDate).
bool FreeplayPlayDate(const std::string& day, const std::string& time, std::string& error);
// "order UNIT [at X Y]" or "order PROTOTYPE SPEED [at X Y]": false with `error` without a
// running game, or for a unit the catalogue does not have or that has no variant in this game.
bool FreeplayPlayOrder(const std::vector<std::string>& args, std::string& error);
// "campaign played INDEX": the campaign progress records the mission of the index as won (its
// least score), as its result screen does, so that the campaign's next mission moves on; false
// with `error` for a mission the campaign does not have.
bool FreeplayPlayCampaign(const std::vector<std::string>& args, std::string& error);
// "draws off|on": false with `error` without a running controller.
bool FreeplayPlayDraws(const std::string& state, std::string& error);
// "observer CLASS ARGS": false with `error` for an unknown class, words that do not fit or no
// running controller.
bool FreeplayPlayAddObserver(const std::vector<std::string>& words, std::string& error);
// "marker TYPE NAME [ARGS]": a destruction marker of the type made as its creator makes it, for
// the named game object (the liquid for type 8, the virtual object for type 12), handed to the
// controller. Type 0 takes the tree's place as where it stood and removes the tree (it fell);
// type 1 lets a living person die first; type 3 takes "keep" (an enclosed person does not hold
// the wreck back); type 8 takes AREA [WAITINGPOINT|-] [clear]; type 11 the name of the plain
// objects hidden with it. The reserved types 6, 9 and 10 and unknown names fail with `error`.
bool FreeplayPlayAddMarker(const std::vector<std::string>& words, std::string& error);
// "trigger KIND [hidden]": the controller tries the kind once as its draw would
// (EFreeplay::TryCandidate). 1: it started as the step says: announced at its place (without
// "hidden"), or hidden, waiting for what announces it (with "hidden"); -1 with `error`: it started
// the other way, so that a play cannot pass a hidden start it takes for an announced one; 0 with
// `error` for no running controller, an unknown kind or a kind that did not start.
int FreeplayPlayTrigger(const std::string& kind, bool hidden, std::string& error);
// The value a comparison "score|money|level|clock OP N" reads, with `why` telling it ("score is
// 100", "clock is 06:00"; the clock in minutes of the day); false with `why` set without a
// running controller or for another name.
bool FreeplayPlayValue(const std::string& name, double& value, std::string& why);
// "fires of KIND OP N": the number of objects alight with the tag of the kind's running event (the
// controller's count; 0 while the kind runs no event). False without a freeplay game.
bool FreeplayPlayTaggedFires(const std::string& kind, double& value, std::string& why);
// The clock time "H:MM" (hour 0 to 23, minute 0 to 59) in minutes of the day; false for other
// words.
bool FreeplayPlayClockNumber(const std::string& word, double& minutes);
// Whether the words make a freeplay condition the player knows (a comparison's operator and
// number are the player's to check).
bool FreeplayPlayConditionKnown(const std::vector<std::string>& words);
// Whether the freeplay condition holds; `why` tells what was seen.
bool FreeplayPlayHolds(const std::vector<std::string>& words, std::string& why);
// "report": the line of the running game's clock, score, money and weather state
// ("freeplay 06:05 score 100 money 100000 weather Sunny"; "weather -" without one); false with
// `why` without a running controller.
bool FreeplayPlayReport(std::string& line, std::string& why);
