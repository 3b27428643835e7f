// The link fields of the game's savegame state: which tables each takes and
// where it holds parent links. The same rules hold where the game sets a
// link into one of these fields (the data store's setters refuse what a
// rule does not take) and where a savegame's state is read, so the game
// never holds a link its savegames could not bring back.
#pragma once

class TSavegameLinkRules;

const TSavegameLinkRules& GameSavegameLinkRules();
