// The constants of the script state.
#include "kscommon/scripting/luaConstants.h"

#include <lua.hpp>

#include "baselib/xmlNames.h"
#include "datastruct/kestrovane.h"

namespace {

// The first and last XML name ids that get a field constant: 100 is the
// root element and 779 the end marker.
constexpr int kFirstFieldConstant = 101;
// A name id past this one is never asked for, so a name added at a later id gets no global until
// the bound moves.
constexpr int kLastFieldConstant = 778;
// Every id in this inclusive range is asked for its table name, and an id whose name comes back
// empty gets no global, so gaps in the numbering cost nothing.
constexpr int kFirstTableId = -1;
constexpr int kLastTableId = 35;

// One global to define: the name it gets in the script state and the integer it holds. Values
// repeat across groups (0 starts most of them), so only the name tells two constants apart.
struct TEnumConstant {
  const char* name;
  int value;
};

// In the order scripts have always received them, group by group.
constexpr TEnumConstant kEnumConstants[] = {
    // Sprite transparency
    {"eTransparencyUndefined", -1}, {"eTransparencyAlpha", 2}, {"eTransparencyNone", 0},
    {"eTransparencyColorKey", 1},
    // Action execution types
    {"eExecutionTypeRightMouseClick", 0}, {"eExecutionTypeMouseEntersArea", 1},
    {"eExecutionTypeMouseLeavesArea", 2}, {"eExecutionTypeFixtureDropped", 3},
    {"eExecutionTypeCalledByOtherAction", 5}, {"eExecutionTypeActionCommand", 6},
    {"eExecutionTypeLeftMouseClickIm", 7}, {"eExecutionTypeLeftMouseDblClick", 12},
    {"eExecutionTypeLeftMouseDblClickIm", 13}, {"eExecutionTypeLeftMouseHold", 14},
    {"eExecutionTypeLeftMouseHoldIm", 15}, {"eExecutionTypeRightMouseClickIm", 16},
    {"eExecutionTypeActionCommandIm", 17}, {"eExecutionTypeCommandMouseClickIm", 18},
    {"eExecutionTypeCombinedCommandMouseClickIm", 19}, {"eExecutionTypeFixtureDroppedIm", 20},
    {"eExecutionTypeActionCommandBoth", 21}, {"eExecutionTypeActionCommandImBoth", 22},
    {"eExecutionTypeActionCommandOther", 23}, {"eExecutionTypeActionCommandImOther", 24},
    {"eExecutionTypeFixtureDroppedBoth", 25}, {"eExecutionTypeFixtureDroppedImBoth", 26},
    {"eExecutionTypeFixtureDroppedOther", 27}, {"eExecutionTypeFixtureDroppedImOther", 28},
    {"eAtBeginningOfScene", 31}, {"eAtEndOfScene", 32},
    // Animation replay
    {"eReplayNormal", 0}, {"eReplayReverse", 1}, {"eReplayRandom", 2},
    // Button categories
    {"eButtonNormal", 0}, {"eButtonCombined", 1}, {"eButtonGive", 2},
    // Button types
    {"eButtonPlaceholder", 0}, {"eButtonScrollUp", 1}, {"eButtonScrollDown", 2}, {"eButtonCommand", 3},
    {"eButtonActionArea", 4}, {"eButtonCommandGroup", 5}, {"eButtonCommandInGroup", 6},
    // Item use
    {"eUseOnAll", 0}, {"eUseOnCharacters", 1}, {"eUseOnObjects", 2},
    // Character animation kinds
    {"eNoAnim", 0}, {"eWalkAnim", 1}, {"eTalkAnim", 2}, {"eStandingAnim", 3}, {"eCharacterAnim", 4},
    {"eRandomAnim", 5},
    // Dialog return
    {"eDialogReturnToSame", 0}, {"eDialogReturnToUpper", 1}, {"eDialogReturnToEnd", 2},
    // Texture interpolation
    {"eLinearInterpolation", 0}, {"eNearestNeighborInterpolation", 1}, {"eTriLinearInterpolation", 2},
    // Containers
    {"eMainContainer", 0}, {"eSingleContainer", 1}, {"eMultipleContainers", 2},
    // Standard command
    {"eSetStdCommandAlways", 0}, {"eSetStdCommandNever", 1}, {"eSetStdCommandOnSuccess", 2},
    // Text output
    {"eTextAndSpeechOutput", 0}, {"eOnlySpeechOutput", 1}, {"eOnlyTextOutput", 2},
    // Action text
    {"eDrawNoActionText", 0}, {"eDrawActionTextAtCurrentPos", 1}, {"eDrawActionTextAtRect", 2},
    // Disabled interaction
    {"eDisableInteractionNever", 0}, {"eDisableInteractionCharacterAnim", 1}, {"eDisableInteractionAlways", 2},
    // Scene transitions
    {"eFadeNo", 0}, {"eFadeIn", 1}, {"eFadeOut", 2}, {"eFadeInAndOut", 3}, {"eFadeToNew", 4},
    {"eShiftLeft", 5}, {"eShiftRight", 6}, {"eTunnelEffect", 7},
    // Interface displacement
    {"eInterfaceDisplacementTop", 0}, {"eInterfaceDisplacementBottom", 1}, {"eInterfaceDisplacementLeft", 2},
    {"eInterfaceDisplacementRight", 3}, {"eInterfaceDisplacementAbsolute", 4},
    {"eInterfaceDisplacementRelative", 5},
    // Script types
    {"eScriptTypeExecution", 0}, {"eScriptTypeDefinition", 1},
    // Text alignment
    {"eAlignLeft", 0}, {"eAlignRight", 1}, {"eAlignCentered", 2}, {"eAlignLeftWithCenterPos", 3},
    {"eAlignRightWithCenterPos", 4}, {"eAlignCenteredWithLeftPos", 5},
    // Volume types
    {"eMusicVolume", 0}, {"eSoundVolume", 1}, {"eSpeechVolume", 2}, {"eMovieVolume", 3}, {"eGlobalVolume", 4},
    // Mouse events
    {"eEvtMouseMove", 1}, {"eEvtMouseLeftButtonDoubleClick", 2}, {"eEvtMouseLeftButtonDown", 3},
    {"eEvtMouseLeftButtonUp", 4}, {"eEvtMouseLeftButtonHold", 5}, {"eEvtMouseLeftButtonHolding", 6},
    {"eEvtMouseRightButtonDoubleClick", 7}, {"eEvtMouseRightButtonDown", 8}, {"eEvtMouseRightButtonUp", 9},
    {"eEvtMouseMiddleButtonDown", 10}, {"eEvtMouseMiddleButtonUp", 11}, {"eEvtMouseWheelUp", 12},
    {"eEvtMouseWheelDown", 13},
};
// Holds the count the header states: adding or removing an entry without changing 113 fails the
// build.
static_assert(std::size(kEnumConstants) == 113);

// Pushes the value, then pops it into the global table under the name, so the stack ends as it
// began. A later call with the same name replaces the earlier value.
void SetNumberGlobal(lua_State* L, const char* name, int value) {
  lua_pushinteger(L, value);
  lua_setglobal(L, name);
}

}  // namespace

// Builds each key on the stack as "V" concatenated with the name and sets it in the globals. If
// the name for id 120 were "Width", the global VWidth would hold 120.
void DefineFieldConstants(lua_State* L) {
  for (int id = kFirstFieldConstant; id <= kLastFieldConstant; ++id) {
    const char* name = TXMLNames::GetXMLNameUtf8(id);
    // An id without an XML name yields an empty string, which would define the bare global "V".
    // Such ids are skipped.
    if (!*name) continue;
    lua_pushinteger(L, id);
    lua_pushliteral(L, "V");
    lua_pushstring(L, name);
    lua_concat(L, 2);
    // The stack is now id, key. Moving the key below the id gives settable the key at -2 and the
    // value at -1, and settable pops both, so each pass leaves the stack balanced.
    lua_insert(L, -2);
    // Lua 5.1's pseudo-index for the globals table. Unlike lua_setglobal in SetNumberGlobal, this
    // takes a key built on the stack.
    lua_settable(L, LUA_GLOBALSINDEX);
  }
}

// The name the project answers is used as the global's name exactly as returned, holding the table
// id.
void DefineTableConstants(lua_State* L, const TKestrovane& project) {
  for (int tableId = kFirstTableId; tableId <= kLastTableId; ++tableId) {
    const std::string& name = project.GetKesTableName(tableId, false);
    if (!name.empty()) SetNumberGlobal(L, name.c_str(), tableId);
  }
}

// Each call sets every name again in array order, so a value a script gave one of these names is
// replaced by the default.
void DefineEnumConstants(lua_State* L) {
  for (const TEnumConstant& constant : kEnumConstants) SetNumberGlobal(L, constant.name, constant.value);
}
