// The fix-ups that hold loaded links to the savegame link rules
// (savegameLinkJudge.h), so that the running game holds nothing its
// savegames could not load and no value the load never uses: after the
// game's load, its own data's parent links made one per object, refused
// links dropped and its own parent links noted; after pasting, the pasted
// objects' refused links dropped; after a savegame state's walk, the
// values older writers put where the rules take them no more dropped.
// Each says what it changes in a warning.
#pragma once

#include <span>
#include <string>

class TKestrovane;
class TObjectHandle;

// After a savegame state's walk, before the parents are set up: each value
// of a field whose rule drops older writers' values that the rule does not
// take is dropped, with a warning naming `source`, the field, the holder
// and the value; the object it names keeps whatever parent it had.
void DropOlderWritersValues(TKestrovane& project, const std::string& source);

// A project's own data once a game to play was loaded, before its links are
// held to the rules: a parent link in a field of savegame state to an object
// whose parent is another holder or field (a file may hold two parent links
// to one object, whose parent is the one read last) becomes an ordinary
// link, with a warning naming `source`, the field and the objects. A
// savegame's load gives each object one parent; the game keeps one too.
void KeepOneParentPerObject(TKestrovane& project, const std::string& source);

// Last: notes the project's own parent links (TKestrovane::NoteOwnParentLinks),
// which the judges then take for the whole session, whether a setter or a
// savegame's load let go of them since or not: a savegame written before
// holds them, and loads.
void NoteProjectParentLinks(TKestrovane& project);

// A project's own data once a game to play was loaded (tools that convert
// a project keep it whole): each link in a field of savegame state that the
// field's rule does not take is dropped with a warning, so the running game
// holds nothing its savegames could not load.
// The project's own parent links pass (the rule takes them), so whatever
// the project owns stays owned.
void DropLinksOutsideSavegameRules(TKestrovane& project);
// The same for objects pasted into the project from clipboard text, which
// any program may have written.
void DropPastedLinksOutsideSavegameRules(TKestrovane& project, std::span<const TObjectHandle> pasted);
