// Object paths: how scripts and command arguments name project objects by
// text. A path starts at a table and follows link fields by their XML names
// (Scenes[Kitchen].SceneObjects[Door], Game.GameCurrentScene); an id text
// "(table,id)" names an object by its id. This unit resolves both into a
// handle, writes the path of an object, and offers the small schema look-ups
// that go with it. It works on one project, handed to it by the scripting
// set-up.
#pragma once

#include <string>
#include <string_view>

#include "datastruct/objecthandle.h"

class TKestrovane;
class TTypeGroup;
class TFieldDescriptor;

// The any object (the target of links set to any object) has no id of its
// own; scripts and id texts know it as object -2 of table -2.
inline constexpr TObjectId kAnyObjectScriptId{-2, -2};

// The project paths are resolved in; null before the scripting set-up.
void SetObjectPathProject(TKestrovane* project);
TKestrovane* GetObjectPathProject();

// An id text: starts with "(" and ends with ")".
bool IsObjectIdText(std::string_view text);
// The two numbers of "(table,id)", read in order as "%d" reads them (held in
// the int range); a number that cannot be read keeps the value it had.
void ReadObjectIdText(std::string_view text, int& tableId, int& objectId);

// An id text or an object path. An empty text answers false and leaves the
// handle as it was; "(-1,-1)" answers true and leaves it too; every other
// failure empties it. logWarnings adds the "Can't find object" warnings;
// grammar errors are always logged.
bool FindObjectByPathOrId(std::string_view text, TObjectHandle& out, bool logWarnings);
// A full path: table part, then steps.
bool FindObjectByName(std::string_view path, TObjectHandle& out, bool logWarnings);
// Follows the steps (".Field" or ".Field[Name]") from the object in the
// handle; on failure the handle holds the last object reached.
bool FindObjectByNameRelative(std::string_view steps, TObjectHandle& inOut, bool logWarnings);
// The path of an object: with full, from its outermost ancestor (or "Game");
// without, its own table part. "" for an empty or invalid object.
std::string GetObjectPath(const TObjectHandle& object, bool full);

// The static field schema of a table (-1 the game object's); null otherwise.
TTypeGroup* GetTypeGroupByTableId(int tableId);
// Null when the schema declares no such field.
const TFieldDescriptor* FindFieldDescriptor(const TTypeGroup* group, int fieldId);
// The kind of a field in a table's static schema; -1 when either is unknown.
int GetFieldKindOfTable(int tableId, int fieldId);
// The field id of the XML name after the text's first character ("VSceneObjects"
// gives the id of SceneObjects); -1 when unknown.
int GetFieldIdOfPrefixedName(std::string_view text);
// "(table,id)", table as a signed byte and id as a signed 24-bit number.
std::string TObjectIdToText(const TObjectId& id);
// The any object prints the project's any-object id.
std::string TObjectIdToText(const TObjectHandle& object);
