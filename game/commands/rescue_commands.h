// The rescue and medical commands: treating ("Heal"), examining a marked victim ("CheckVictim"),
// picking up and putting down persons ("Lift", "UnloadPerson"), diving ("Dive"), calling and
// sending out the rescue dog ("CallDog", "SendDog") and waving bystanders away ("SendPeople").
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// Dive's diving point and SendPeople's move plan are keyed decisions (command_decision.h): the
// push of a unit takes what the target test decided for the same unit, target and position.
// Main thread only.
#pragma once

class ECommand;

// The makers of the rows.
ECommand* MakeCallDogCommand();
ECommand* MakeCheckVictimCommand();
ECommand* MakeDiveCommand();
ECommand* MakeHealCommand();
ECommand* MakeLiftCommand();
ECommand* MakeSendDogCommand();
ECommand* MakeSendPeopleCommand();
ECommand* MakeUnloadPersonCommand();
