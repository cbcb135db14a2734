// Orders of the scenario runner: named units placed in a builder scene, actions pushed on them by
// class name with their Init arguments, and simulation ticks at 20 per second that step each
// unit's action list and the route finder's per-frame search budget. The route finder and the
// searches run on the game clock (the ticks), so a run gives the same ticks on any machine load.
// After every tick in which a unit's action state changed, each unit's action (class and state) and position are printed.
//
// Scenario lines (after "scene LAYOUT"):
//   unit NAME person|officer|car|truck|boat X Y HEADING    a named unit (heading in degrees)
//   order NAME CLASS ARGS...                               pushes the action (APM_APPEND)
//   run TICKS                                              runs that many ticks
//   expect NAME state N                                    the unit's action reached state N
//   expect NAME street|indicators|exit                     the unit drove on a street route, had
//                                                          its indicators on there, or drove the
//                                                          exit route off it
//   expect NAME hidden                                     the unit has left the map (hidden)
// Action classes and their arguments (each class's line is entered in the table of orders):
//   EActionFindPath X Y Z [HEADING]                        a point, with a final heading in degrees
//   EActionFindPath @GOAL MODE [RANGE DISTANCE MAXDISTANCE] a named unit by approach mode
//   EActionFlyTo X Y Z [HEADING]                           a flight, with a heading a landing there
//   EActionHeliFollow @TARGET                              a helicopter pursues the named unit
//   EActionStartFWDrone @DRONE                             the carrier is loaded with the named drone
//                                                          and launches it
// Further expectations:
//   expect NAME faces OTHER                                the unit's heading points at the other
//                                                          unit within 10 degrees
//   expect NAME keeps DISTANCE from OTHER                  the unit stands DISTANCE from the other
//                                                          unit horizontally, within 10
// Return to base:
//   EActionReturnToBase                                    back to base through the map's exit
//   EActionUnitArrived X Y HEADING                         a vehicle outside the map (see
//                                                          "mapbounds") drives or flies in to the
//                                                          arrival point (the session gets a
//                                                          plain mission, which an arrival needs)
// Traffic redirection (the map paths of "rf_streets"):
//   EActionMove PATH                                       the unit follows the named map path
//                                                          in its travel direction
//   EActionRedirect                                        the officer redirects the traffic of
//                                                          the path it stands on
//   expect NAME redirected                                 an officer sent the unit back
//                                                          (EActionRedirectCar ran on it)
//   expect NAME lane other                                 the unit follows its path's other lane
//                                                          (EActionMove with the lane flag off),
//                                                          within 70 of it and 20 degrees of its
//                                                          direction
// Hoses and equipment:
//   unit NAME hydrant X Y HEADING                          a hydrant a hose can be coupled to
//   EActionUseEquipment @UNIT VALUE SECONDS                the person uses what it carries on the unit
//   EActionMoveWithHose X Y                                the hose carrier walks there with its hose
//   expect NAME coupled OTHER | uncoupled                  the person's hose hangs on the other unit,
//                                                          or the person holds no hose
//   expect NAME jumped X Y                                 the person jumped onto a jump pad standing
//                                                          within 100 of (X, Y)
//   expect LADDER aims OTHER                               the turntable ladder needs no turn to aim
//                                                          at the other unit
// Objects the actions place (a jump pad) run their own action lists with the units.
// Commands (every command of the game's table, as a player gives one to the unit selected alone):
//   command NAME COMMAND @TARGET [CHILD]                   on the named unit
//   command NAME COMMAND X Y Z [CHILD]                     at a position (no target object)
//   expect NAME issued|refused COMMAND                     the unit's last such command was issued
//                                                          or refused (any pre-check of the issue)
// Treatment:
//   unit NAME doctor|dying X Y HEADING                     a doctor (squad, the command "Heal"), or a
//                                                          civilian dying at life -10
//   EActionTreatPerson @PATIENT                            the unit treats the named person
//   expect NAME healed                                     the person's life is full again (injured
//                                                          at most)
// Rescue dogs:
//   unit NAME handler|dog|dogvan X Y HEADING                a dog handler (squad, "CallDog" and
//                                                          "SendDog"), a rescue dog (squad, "bark"),
//                                                          or a vehicle of type 23 with transport
//                                                          seats
//   board NAME @VEHICLE                                    the person rides in the vehicle's
//                                                          transport seats
//   EActionGetDog @VEHICLE                                 the handler takes his dog out
//   EActionMoveWithDog X Y                                 the handler walks there with his dog
//   EActionUnlinkPerson                                    the holder lets its companion go
//   EActionCallDog @DOG                                    the handler calls the dog back
//   expect NAME leads OTHER                                the unit holds the other on the link
// Boarding:
//   unit NAME ambulance|paramedics|injured|firefighter X Y HEADING
//                                                          a vehicle of type 24 (five passenger
//                                                          seats, one transport seat), a paramedic
//                                                          stretcher team, an injured civilian, or
//                                                          a squad firefighter
//   carry NAME @PERSON                                     the team carries the person on its
//                                                          stretcher
//   seat NAME @VEHICLE                                     the person rides in a passenger seat
//   EActionEnterCar @VEHICLE                               the unit gets in (or loads what it carries)
//   EActionLeaveCar @VEHICLE [COUNT INDEX]                 the person gets out, in a row of COUNT at
//                                                          place INDEX
//   expect NAME aboard VEHICLE                             the person sits in one of its seats
//   expect NAME beside VEHICLE                             the person is out, shown, within 400 of it
//   expect NAME gone home                                  the vehicle drove back to base and left
//                                                          the map at some tick
//   expect NAME doing CLASS | idle                         the unit's current action is of the
//                                                          class, or it has none
// Loading and towing:
//   unit NAME towtruck|wreck|keptwreck X Y HEADING         a tow truck (type 4, home where it
//                                                          stands), a wrecked car, or one marked
//                                                          "TransportWreck"
//   mapbounds X0 Y0 X1 Y1                                  the map's area (units beyond it are
//                                                          off the map)
//   startpoint VEHICLE X Y HEADING                         the start entry point the vehicle came
//                                                          through (it parks there when going home)
//   EActionLoadUp @LOAD                                    the truck takes the load on board
//   expect NAME carries OTHER                              the other is attached to the unit
// Terrain work (the objects "tree", "sapling", "bush" and "wheelloader" of "rf_field"):
//   unit NAME scene:OBJECT                                 names an object the field holds
//                                                          (or the town's police corner:
//                                                          BuilderScene::FindTownPoliceObject)
//   EActionTreeChopped DX DY                               the tree falls towards the direction
//                                                          (pushed in place of its actions, as the
//                                                          saw does)
//   EActionPlanate @OBJECT                                 the wheel loader flattens the object
//   expect NAME levelled                                   the object became flat debris (terrain
//                                                          class 10, no longer bulldozable)
// Bundled prototypes and fire (the scenario starts with "media", before its scene):
//   unit NAME mod:FILE X Y HEADING [burning] [box W D H]
//                                                          a person, vehicle, plain object or
//                                                          enterable house of the prototype;
//                                                          "burning" lights its fire objects
//                                                          (they burn from the next fire turn),
//                                                          "box" an object's or a vehicle's size
//                                                          (an object's 100 cubed by default); its
//                                                          equipment and flags are the data's (a
//                                                          person fetches equipment with a command)
//   EActionExtinguish @TARGET STRENGTH                     the unit fights the target's fire
//   EActionCool @TARGET                                    the unit cools the target
//   expect NAME burning|out                                a fire object of the unit burns, or it
//                                                          has fire objects and none burns
// Lifting persons:
//   EActionLiftPerson @PERSON                              the unit lifts the person (a paramedic
//                                                          team of the bundled prototypes takes
//                                                          it onto its stretcher)
//   expect NAME stretcher PERSON                           the unit is its prototype's carrying
//                                                          variant ("..._injured.zqp") and holds
//                                                          the person hidden inside
// Houses and evacuation:
//   EActionEnterHouse @HOUSE | EActionLeaveHouse @HOUSE    the person walks into or out of the house
//   expect NAME inside|outside HOUSE                       the person is in the house, or in none
// Installing and turning:
//   EActionInstall @TARGET | EActionTurnBase @TARGET       the turntable ladder puts its supports out
//                                                          for the target, or turns to it
//   expect NAME installed                                  the ladder stands on its supports
// Bridge laying:
//   gap X0 Y0 X1 Y1                                        a ditch no land unit crosses
//   bridgepoint NAME X Y HEADING LENGTH                    a bridge install point over it (the
//                                                          bridge along the heading)
//   EActionInstall @POINT | EActionCrossBridge @POINT      the bridge layer lays its bridge there;
//                                                          the unit crosses the laid bridge
//   expect POINT built                                     the bridge lies with one element per
//                                                          202 units of the point's length
//   expect NAME across POINT                               the unit crossed from beyond end A to
//                                                          beyond end B (on the bridge's axis)
// Crane lifting, picking up and dropping:
//   diverzone X0 Y0 SIZE TOP                               a "Diver" zone 300 deep below its top
//   mark NAME signal|sunk DEPTH                            names the unit "fgrr_signal", or lays
//                                                          it DEPTH below the ground (its flags
//                                                          are its prototype's: the bundled
//                                                          debris is recoverable, the flotsam
//                                                          flotsam)
//   mark CRANE arm L0 L1 L2 L3                             the crane's boom section lengths (the
//                                                          runner loads no models)
//   landing X Y RADIUS HEADING                             a fire boat's landing stage
//   EActionLiftWithCrane @TARGET | EActionDropWithCrane X Y Z
//   EActionPickUp @TARGET | EActionDrop
//   expect NAME hooked CRANE | carries OTHER | near X Y RANGE | removed | folded | transports COUNT
// Low loader (technical and vehicle commands):
//   catalogue UNIT FILE PASSENGERS TRANSPORTS              a vehicle unit of the catalogue (what a
//                                                          carrier makes when it unloads)
//   emptycarrier NAME                                      the low loader starts without its vehicle
//   unloaded NAME @CARRIER                                 names the vehicle the carrier unloaded
// Ladder rescue:
//   unit NAME upperhouse X Y HEADING                       an enterable house whose entrance lies
//                                                          300 up (no ground entrance), on an
//                                                          upper floor of that height
//   waitat PERSON @HOUSE                                   the person waits inside at the window
//                                                          for the ladder's basket
//   hold LADDER @HOUSE                                     the ladder stands on its supports at the
//                                                          house, holding it (without models, its
//                                                          sections get the bundled models' lengths)
//   expect LADDER raised|lowered                           the ladder's basket is up at the house,
//                                                          or down at rest on the vehicle
//   expect PERSON basket LADDER                            the person stands in the ladder's basket
//   expect HOUSE cutaway open|closed                       the enterable house's cut-away view is
//                                                          open (its upper floors lifted) or closed
// Rescue commands:
//   unit NAME mechanic|dead X Y HEADING                    a squad member with the command "Repair"
//                                                          (a helicopter's engineer), or a dead
//                                                          civilian carrying the unit's name
//   saboteur                                               the game is freeplay and its sabotage
//                                                          event runs (the victim check is on)
// Firearms:
//   unit NAME gunofficer|rifleofficer|riflegangster X Y HEADING
//                                                          a squad officer with a gun or a rifle
//                                                          (no spread), or a gangster with a rifle
//   wall NAME X0 Y0 X1 Y1                                  a wall 300 high between the corners
//   EActionShoot @TARGET [POWER]                           the unit shoots at the target
//   expect NAME shot | unhurt | fired COUNT                the person's health fell, or did not;
//                                                          the unit fired at least COUNT shots
// Throwing (with "media" for the thrown objects' prototypes):
//   physics                                                a Bullet world with a ground at z = -120;
//                                                          objects made from then on get bodies
//   EActionThrow X Y Z | EActionThrowMolotov X Y Z [HEAT [REACH]]
//                                                          the person throws a flash grenade (it
//                                                          carries one) or a burning bottle there
//                                                          (heat 4000, reach 250 unless given)
//   expect NAME stunned | calm                             the person was stunned at some tick, or
//                                                          never
// Snow (the middle of "rf_field" is a snow zone):
//   EActionDogDig SECONDS                                  the dog digs for that long in snow, not
//                                                          at all elsewhere
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math.h"
#include "tools/rfscenario/rfscenario_scenes.h"
#include "baselib/blstring.h"
#include "game/scene/scene_seams.h"

class BridgeInstallPoint;
class ECommandRegistry;
class FireTurn;
class Game;
struct FloorTriangle;
class PersonPrototype;
class VirtualObject;
class EGenericObject;
class EPerson;

namespace rfscenario {

// The unit catalogue's vehicle of the name given by a "catalogue" line; false for none.
bool FindCatalogueUnit(const BLString& unitName, SceneGameSession::VehicleUnitEntry& entry);

class OrderRunner {
 public:
  explicit OrderRunner(BuilderScene& scene);
  ~OrderRunner();
  OrderRunner(const OrderRunner&) = delete;
  OrderRunner& operator=(const OrderRunner&) = delete;

  // Handles one line whose first word is "unit", "order", "run" or "expect"; false with
  // `error` set for a line it cannot take.
  bool Handle(const std::string& word, std::istringstream& line, std::string& error);
  // Whether every "expect" held; the count of failed expectations.
  int GetFailures() const { return mFailures; }
  int GetExpectations() const { return mExpectations; }
  // Each unit's action and position (the lines "run" prints).
  void PrintUnits() const;

 private:
  struct Named {
    std::string name;
    EGenericObject* unit = nullptr;
    int32_t highestState = -1;
    int32_t lastState = -2;
    bool onStreet = false;
    bool indicated = false;
    bool leftStreet = false;
    uint32_t lastIndicators = 0;
    int lastBurning = -1;  // the fire objects of the unit that burned at the last tick
    bool worldBox = false;  // a unit of a prototype: its box and its function module go with it
    bool boxBounds = false;  // Bridge laying: a vehicle sized by its line keeps its box's bounds
    bool followsPath = false;
    bool redirected = false;
    eng::Vec3 boxMin{}, boxMax{};  // the unit's box around its position
    std::map<std::string, bool> commands;  // whether the unit's last command of each name was issued
    // --- Boarding ---
    bool jumped = false;
    eng::Vec3 landed{};
    int32_t lastShootSerial = -1;
    float lastShotTimer = -1.0f;
    bool returning = false;  // has been sent back to base
    bool wentHome = false;   // hidden at some tick after that
  };
  Named* Find(const std::string& name);
  bool PushOrder(Named& named, const std::string& className, std::istringstream& args, std::string& error);
  bool IssueCommand(std::istringstream& line, std::string& error);
  // A doctor or a dying civilian of a prototype the runner keeps.
  // A person of the runner's own kinds: "doctor", "dying", "handler" or "dog".
  EGenericObject* AddTreatmentPerson(const std::string& kind);
  EGenericObject* AddDogVan();
  // --- Boarding ---
  // The lines "unit" of the boarding kinds, "carry" and "seat", and the boarding expectations;
  // `handled` stays false (the line unread) for any other line.
  bool HandleBoarding(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  EGenericObject* AddBoardingUnit(const std::string& kind);
  // A named unit's person, or an injured civilian's (held by id: a vehicle leaving the map takes
  // its transported persons with it).
  EPerson* FindBoardingPerson(const std::string& name);
  std::map<std::string, int32_t> mInjuredIds;
  // --- Loading, towing and pushing ---
  // "towtruck" (a vehicle of type 4 with the model "mod:Models/Vehicles/TEC/asf.MODEL" and a
  // redeploy delay of 5 seconds), "wreck" (a wrecked car) and "keptwreck" (one marked
  // "TransportWreck"), taken by "unit" lines through the boarding kinds; each is named after its
  // line, and the truck's home is where it was placed.
  EGenericObject* AddTowingUnit(const std::string& kind);
  // "mapbounds X0 Y0 X1 Y1" (the map's area, a box) and "startpoint VEHICLE X Y HEADING" (the
  // start entry point the vehicle came through, where it parks off the map when it goes home).
  bool HandleTowing(const std::string& word, std::istringstream& line, std::string& error);
  static constexpr const char16_t* kTowTruckModel = u"mod:Models/Vehicles/TEC/asf.MODEL";
  static constexpr float kTowTruckRedeployDelay = 5.0f;
  // --- Bundled prototypes and fire ---
  // "unit NAME mod:FILE X Y HEADING [burning] [box W D H]".
  bool AddPrototypeUnit(const std::string& name, const std::string& file, float x, float y, float heading,
                        std::istringstream& options, std::string& error);
  // Whether a fire object of the unit burns; how many it has.
  static int CountBurning(const EGenericObject& unit, int* total = nullptr);
  // The unit's box around where it stands now, filed in the grid there.
  void KeepBoxInWorld(Named& named);
  // Objects the actions placed (a jump pad) that got their stand-in box; its half width and height.
  std::set<int32_t> mPlacedBoxed;
  static constexpr float kPlacedHalf = 180.0f;
  static constexpr float kPlacedHeight = 120.0f;
  // The 2D radius of a tanker's hose connector without a model.
  static constexpr float kConnectorRadius = 15.0f;
  std::unique_ptr<FireTurn> mFireTurn;  // the scene's fire objects take their turns with the ticks
  // --- Rescue from heights ---
  // The rope helicopters ("rescueheli", type 102; "ropeheli", type 301), a civilian and a police
  // officer as persons, "hover NAME Z", the orders EActionLiftWithRope @PERSON,
  // EActionLetDownOnRope X Y Z, EActionLetDownPolice, EActionEvacuatePerson @PERSON and
  // EActionJump X Y Z, and "expect NAME role TYPE"; `handled` stays false (the line unread) for
  // any other line.
  bool HandleHeights(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  EGenericObject* AddHeightsUnit(const std::string& kind);
  // A rope helicopter's module moves its ropes each tick; the rope actions' states count as the
  // unit's state. A jumping person over the layout's water is in the water, as the scene's water
  // zones would tell it.
  void TickHeights(EGenericObject& unit, int32_t& state);
  // --- Ladder rescue ---
  // "unit NAME upperhouse X Y HEADING" (an enterable house 600 wide and 700 high whose entrance
  // lies 300 up on its front, with its upper floor there), "waitat PERSON @HOUSE" (the person stands inside at the window and
  // the house's rescue link names it) and "hold LADDER @HOUSE" (the turntable ladder stands on its
  // supports at the house, holding it); `handled` stays false (the line unread) for any other line.
  bool HandleRescue(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  // The upper floors of those houses, in the scene's floors until the runner ends.
  std::vector<std::unique_ptr<FloorTriangle>> mRescueFloors;
  // --- Police interaction ---
  // A thief, a woman or man to rob, a gangster, the police search drone ("searchdrone", type 303),
  // "hide NAME", the orders EActionPickpocketing @VICTIM PREFIX armed|unarmed and
  // EActionFindGangster, and "expect NAME gangster | escaping PATH | fled DISTANCE OTHER | found |
  // shown"; `handled`
  // stays false (the line unread) for any other line.
  bool HandlePolice(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  EGenericObject* AddPoliceUnit(const std::string& kind);
  // The police actions' states count as the unit's state; an escaping person follows its path.
  void TickPolice(Named& named, int32_t& state);
  std::vector<std::string> mPoliceUnits;
  // --- Hostile animals ---
  // Wolves, a zombie and a villager as persons, "zone NAME X Y HALFSIZE", "walkpath UNIT X1 Y1 ...",
  // the orders EActionWolfpackWait @ZONE SIZE and EActionZombieBite @VICTIM, and "expect NAME
  // zombie" (the crane's part checks "near"); `handled` stays false (the line unread) for any other line.
  bool HandleAnimals(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  EGenericObject* AddAnimalUnit(const std::string& kind);
  std::vector<std::string> mAnimalUnits;
  std::map<std::string, int32_t> mZones;  // the zones' identifiers by name
  // --- Firearms ---
  // Officers with a gun or a rifle ("gunofficer", "rifleofficer": squad, shooting without spread)
  // and a gangster with a rifle ("riflegangster"), "wall NAME X0 Y0 X1 Y1" (300 high, stops
  // bullets and the line of fire), the order EActionShoot @TARGET [POWER], and "expect NAME shot |
  // unhurt | fired COUNT" (a person's health fell or did not; the unit fired at least COUNT
  // shots); `handled` stays false (the line unread) for any other line.
  bool HandleFirearms(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  EGenericObject* AddFirearmUnit(const std::string& kind);
  // Counts the unit's shots (its shooting action's timer starts again at each one).
  void TickFirearms(Named& named);
  std::map<int32_t, int> mShots;  // shots fired by unit identifier
  // --- Throwing ---
  // "physics" (a Bullet world with a ground at z = -120, a hand's height below the floor, stepped each tick, and box models and bodies
  // for the objects made from then on), the orders EActionThrow X Y Z and EActionThrowMolotov X Y Z
  // [HEAT [REACH]] (heat 4000, reach 250 unless given), and "expect NAME stunned | calm" (stunned at some tick, or never); `handled` stays
  // false (the line unread) for any other line.
  bool HandleThrowing(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  // The physics step of the tick (nothing without "physics").
  void StepThrowing();
  // Runs the whole tick of an object under physics (a thrown one); false for any other.
  bool TickThrown(EGenericObject& object);
  // Notes a stunned unit.
  void TickThrowing(Named& named);
  std::set<int32_t> mStunned;
  struct ThrowingWorld;
  static void DeleteThrowingWorld(ThrowingWorld* world);
  std::unique_ptr<ThrowingWorld, void (*)(ThrowingWorld*)> mThrowing{nullptr, &DeleteThrowingWorld};
  // --- Bridge laying ---
  // "gap X0 Y0 X1 Y1", "bridgepoint NAME X Y HEADING LENGTH", the orders EActionInstall @POINT
  // (a bridge layer lays its bridge at the point) and EActionCrossBridge @POINT, "expect POINT
  // built" and "expect NAME across POINT"; `handled` stays false (the line unread) for any other
  // line.
  bool HandleBridge(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  BridgeInstallPoint* FindBridgePoint(const std::string& name);
  std::map<std::string, int32_t> mBridgePoints;  // the install points' identifiers by name
  // --- Unloading ---
  // "area NAME X Y SIZE" (an unloading zone of the evacuation transport), "divingzone X0 Y0 X1
  // Y1", "landingstage X Y RADIUS HEADING" (a boat's landing stage, its direction out to the
  // water), "load NAME @TRANSPORT" (the unit rides in the type-400 transport), "swim NAME" (the
  // person is in the water while over the layout's water), "sunken NAME" (a drowned person hidden
  // under the water), the orders EActionUnloadTransEvac, EActionEmptyBoat, EActionDive SECONDS and
  // EActionUnloadPerson, and "expect NAME in AREA | ashore | marked | surfaced" (marked: a buoy
  // floats above it and it may be recovered; surfaced: found and lifted or carried by a unit); `handled` stays false (the
  // line unread) for any other line.
  bool HandleUnloading(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  VirtualObject* AddUnloadingZone(const std::string& name, const char* terrain, float x0, float y0, float x1, float y1,
                                  float bottom, float height);
  void TickUnloading(Named& named);
  struct UnloadingWorld;
  static void DeleteUnloadingWorld(UnloadingWorld* world);
  std::unique_ptr<UnloadingWorld, void (*)(UnloadingWorld*)> mUnloading{nullptr, &DeleteUnloadingWorld};
  // --- Crane lifting, picking up and dropping ---
  // "diverzone X0 Y0 SIZE TOP", "mark NAME signal|sunk DEPTH|arm L0 L1 L2 L3",
  // "landing X Y RADIUS HEADING" (a fire boat's landing stage), the orders EActionLiftWithCrane
  // @TARGET, EActionDropWithCrane X Y Z, EActionPickUp @TARGET and EActionDrop, and "expect NAME
  // hooked CRANE | carries OTHER | near X Y RANGE | removed | folded | transports COUNT";
  // `handled` stays false (the line unread) for any other line.
  bool HandleCrane(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  // "catalogue UNIT FILE PASSENGERS TRANSPORTS" (a vehicle unit a carrier makes when it
  // unloads), "emptycarrier NAME" (a low loader or boat transporter without its vehicle) and
  // "unloaded NAME @CARRIER" (names the vehicle the carrier unloaded last); `handled` stays false
  // for any other line.
  bool HandleTech(const std::string& word, std::istringstream& line, std::string& error, bool& handled);
  // The vehicles the carriers unloaded leave the scene while the commands they name still exist.
  void RemoveUnloadedVehicles();
  std::vector<std::unique_ptr<PersonPrototype>> mPrototypes;
  std::vector<std::unique_ptr<Prototype>> mVehiclePrototypes;
  std::vector<EGenericObject*> mTreatmentPersons;  // removed from the scene before the prototypes go
  void Tick();

  BuilderScene& mScene;
  std::vector<Named> mUnits;
  int64_t mTicks = 0;
  int mFailures = 0;
  int mExpectations = 0;
  struct Session;
  std::unique_ptr<Session> mSession;
  struct GameClock;
  std::unique_ptr<GameClock> mClock;  // the route finder's and the searches' clock
  std::unique_ptr<ECommandRegistry> mCommands;  // the game's commands, made with the runner
  Game& GameSession();
  std::unique_ptr<Game> mGame;  // made with the first command or arrival; goes before the commands
};

}  // namespace rfscenario
