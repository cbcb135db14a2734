// The commands of rescue from high places: the turntable ladder's basket ("EnterBasket",
// "BasketUp", "BasketDown"), with which a fire fighter rides up to a house and fetches the person
// waiting at its window, and the rescue helicopter's rope and winch ("LiftWithRope",
// "UnfastenPerson", "EvacuatePerson", "LetDownEngineer").
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// EnterBasket's way to the ladder and LetDownEngineer's drop point are keyed decisions
// (command_decision.h). Main thread only.
#pragma once

#include <cstdint>

class ECommand;

// The makers of the rows.
ECommand* MakeBasketDownCommand();
ECommand* MakeBasketUpCommand();
ECommand* MakeEnterBasketCommand();
ECommand* MakeEvacuatePersonCommand();
ECommand* MakeLetDownEngineerCommand();
ECommand* MakeLiftWithRopeCommand();
ECommand* MakeUnfastenPersonCommand();

// How EnterBasket found its ladder, and the ladder.
struct BasketWay {
  bool viaRescueLink = false;  // the clicked person waits at the window of the ladder's house
  bool targetIsLadder = false;  // the ladder itself was clicked
  bool viaHouse = false;        // the house the ladder holds was clicked
  int32_t ladderId = -1;
};

// The basket step of EnterBasket from where the unit stands and whether the basket is raised:
// 0 walk and get in, 1 the basket goes up first, 2 the basket comes down first.
enum BasketStep : int32_t { kBasketStepBoard = 0, kBasketStepUpFirst = 1, kBasketStepDownFirst = 2 };
// The unit outside houses (`inHouse` false); in a house with a ground entrance; or in the house
// the ladder holds, which has none.
BasketStep ChooseBasketStep(bool inHouse, bool houseHasGroundEntrance, bool basketRaised);
