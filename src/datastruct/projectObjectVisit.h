// Walking a project's objects: the one walk by which the load's link
// fix-ups (savegameLinkFixUps.h) and the savegame load find the objects
// they change, the game object and the objects of the tables they pick,
// every object that holds a field, or the fields of each that a predicate
// picks.
//
// Only live objects are visited. A table's objects are held before the
// first of them is visited, so a visit may delete objects: one deleted
// before its turn (an owner takes its children with it) is passed over, and
// one made meanwhile waits for the next walk.
#pragma once

#include <functional>

class TFieldDescriptor;
class TKestrovane;
class TKestrovaneObject;
class TTable;
class TTypeGroup;

// Which tables a walk visits; empty: every table.
using TTablePick = std::function<bool(const TTable&)>;
using TObjectVisit = std::function<void(TKestrovaneObject&)>;
// Which fields of an object of that type a walk visits.
using TFieldPick = std::function<bool(const TTypeGroup&, const TFieldDescriptor&)>;
using TFieldVisit = std::function<void(TKestrovaneObject&, const TFieldDescriptor&)>;

// The objects of each table `tables` picks, table by table in the
// project's order; never the game object, which is in no table.
void ForEachTableObject(TKestrovane& project, const TTablePick& tables, const TObjectVisit& visit);

// Each object holding the field, with the field: the game object, then the
// objects of every table whose type declares it.
void ForEachObjectHolding(TKestrovane& project, int fieldId, const TFieldVisit& visit);

// Each field `fields` picks of the game object, then of the objects of each
// table `tables` picks, object by object.
void ForEachObjectField(TKestrovane& project, const TTablePick& tables, const TFieldPick& fields,
                        const TFieldVisit& visit);

// The fields `fields` picks of one object; none of an object without values.
void ForEachFieldOf(TKestrovaneObject& object, const TFieldPick& fields, const TFieldVisit& visit);
