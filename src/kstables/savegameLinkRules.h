// The link fields of the game's savegame state: which tables the savegame
// writer's links in each point into, and where they are parent links.
#pragma once

class TSavegameLinkRules;

const TSavegameLinkRules& GameSavegameLinkRules();
