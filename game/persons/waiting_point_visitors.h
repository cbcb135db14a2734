// The persons who stand at a waiting point, and the seat of a seating point, as the roles use
// them. The waiting point keeps no visitors of its own yet: until it does, the list of each
// point is kept here by the point's identifier (one list per point, persons by identifier in
// the order they came). The waiting points' own visitor list replaces these four calls.
//
// Main thread only.
#pragma once

#include <cstdint>

class EGenericObject;
class WaitingPoint;

// Adds the person at the end of the point's list (once).
void AddWaitingPointVisitor(const WaitingPoint& point, int32_t personId);
// Takes the person off the list; false when it was not on it.
bool RemoveWaitingPointVisitor(const WaitingPoint& point, int32_t personId);
int CountWaitingPointVisitors(const WaitingPoint& point);
// Forgets every list (a new scene).
void ClearWaitingPointVisitors();
// The object a seating point seats its visitor on: the object the point belongs to; null for
// none.
EGenericObject* GetWaitingPointSeat(const WaitingPoint& point);
