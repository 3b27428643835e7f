// Values of the Scripts table's ScriptType.
#pragma once

enum TScriptType : int {
  eScriptTypeExecution = 0,   // run when an action asks for it
  eScriptTypeDefinition = 1,  // run when the game starts
};
