// The console listings: every table is listed by name, byte-wise with the
// unnamed first, objects of the same name in table order.
#include "kstables/consoleListings.h"

#include <cstdarg>
#include <cstdio>

#include "datastruct/kestrovane.h"
#include "kstables/gameXmlNames.h"
#include "kstables/sortByName.h"
#include "kstables/tableIds.h"

namespace {

using namespace xmlname;

// The format attribute has GCC and Clang check every call's arguments against its printf format
// string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // vsnprintf consumes the va_list it is given, so the measuring call works on a copy and the
  // original stays usable for the real write.
  const int size = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A negative result from a bad format, like a zero size, gives an empty string and skips the
  // second call.
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // The limit is one above the length so the terminating null lands in the slot std::string keeps
  // past its last character: "Id: 12" measures 6, the string holds 6 characters and the limit
  // passed is 7.
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// -1 marks an empty link, such as a character that is in no scene.
int IdOf(const TObjectHandle& object) { return object.IsNull() ? -1 : object.GetObjectId().GetObjectId(); }

std::string NameOf(const TObjectHandle& object) { return object.GetName().ToWx(); }

// One table's listing: the table to read, the line printed before its objects and the single line
// printed instead when the table has none.
struct TListing {
  int tableId;
  const char* heading;
  const char* emptyTable;
};

// Appends the heading and each object's lines, or the empty-table line.
template <typename TLines>
void List(const TKestrovane& project, const TListing& listing, std::vector<std::string>& lines, TLines&& objectLines) {
  TObjectList objects;
  project.GetTableObjects(listing.tableId, &objects, false);
  if (objects.empty()) {
    lines.emplace_back(listing.emptyTable);
    return;
  }
  lines.emplace_back(listing.heading);
  SortByName(objects);
  for (const TObjectHandle& object : objects) objectLines(object);
}

}  // namespace

void ListScenes(const TKestrovane& project, std::vector<std::string>& lines) {
  List(project, {eScenes, "All Scenes:", "This Game Has No Scenes"}, lines, [&lines](const TObjectHandle& scene) {
    lines.push_back(Format("Scene: \"%s\" (Id: %d), %s, Brightness: %d%%", NameOf(scene).c_str(), IdOf(scene),
                           scene.GetBool(SceneIsMenu) ? "Menu" : "Playable Scene", scene.GetInt(SceneBrightness)));
    lines.push_back(Format("Background Music: %s, Volume: %d, Balance: %d",
                           scene.GetPath(SceneBackgroundMusic).string().c_str(), scene.GetInt(SceneMusicVolume),
                           scene.GetInt(SceneMusicBalance)));
    // An empty line separates one scene's two lines from the next scene.
    lines.emplace_back();
  });
}

void ListCharacters(const TKestrovane& project, std::vector<std::string>& lines) {
  List(project, {eCharacters, "All Characters:", "This Game Has No Characters"}, lines,
       [&lines](const TObjectHandle& character) {
         const TObjectHandle scene = character.GetLink(CharacterScene);
         lines.push_back(Format("Character: \"%s\" (Id: %d), Current Scene: \"%s\" (Id: %d)", NameOf(character).c_str(),
                                IdOf(character), NameOf(scene).c_str(), IdOf(scene)));
         lines.push_back(Format("Active: %s, Visibility: %d%%", TrueFalse(character.GetBool(CharacterActive)),
                                character.GetInt(CharacterVisibility)));
         lines.emplace_back();
       });
}

void ListConditions(const TKestrovane& project, std::vector<std::string>& lines) {
  List(project, {eConditions, "All Conditions:", "This Game Has No Conditions"}, lines,
       [&lines](const TObjectHandle& condition) {
         // Prints the stored ConditionValue only; a combined condition's tree is not evaluated
         // here, and no blank line follows each condition.
         lines.push_back(Format("Condition: \"%s\" (Id: %d), Value: %s", NameOf(condition).c_str(), IdOf(condition),
                                TrueFalse(condition.GetBool(ConditionValue))));
       });
}

void ListValues(const TKestrovane& project, std::vector<std::string>& lines) {
  List(project, {eValues, "All Values:", "This Game Has No Values"}, lines, [&lines](const TObjectHandle& value) {
    // Values, like conditions, take one line each with no blank line between them.
    lines.push_back(
        Format("Value: \"%s\" (Id: %d), Value: %d", NameOf(value).c_str(), IdOf(value), value.GetInt(ValueInt)));
  });
}
