// The declared syntax of a script command: building it, the kinds' names,
// the log dump and the HTML syntax line.
#include "kscommon/scripting/argumentSyntax.h"

#include <ostream>

#include "baselib/log.h"
#include "kscommon/scripting/argValue.h"

namespace {

// Flag names: the short one fits a flags table written by hand, the long
// one says what it is.
constexpr size_t kMaxShortFlagName = 3;
// One more than the short limit, so the length of a name alone tells AddFlagDoc and
// FindFlagArgument which map to search.
constexpr size_t kMinLongFlagName = 4;

// shortName feeds the dump and the parser's messages; typeName feeds the HTML syntax line.
struct TKindNames {
  const char* shortName;
  const char* typeName;
};

// Indexed by the kind code.
constexpr TKindNames kKindNames[] = {
    {"none", "NONE"},
    {"bool", "true|false"},
    {"int", "int"},
    {"float", "float"},
    {"point", "{x=int,y=int}"},
    {"rect", "{x=int,y=int,width=int,height=int}"},
    {"string", "\"string\""},
    {"path", "\"string\" (string should contain 'kespath:' prefix)"},
    {"sprite", "{x=int,y=int,path=\"string\",cutting={x=int,y=int,width=int,height=int},transparent={x=int,y=int}}"},
    {"kesobject", "\"object path\"|\"object id\"|object"},
    {"text", "{text=\"string\",sound=\"string\",language=intlang}"},
    {"intlist", "{int,...}"},
    {"floatlist", "{float,...}"},
    {"pointlist", "{{x=int,y=int},...}"},
    {"rectlist", "{{x=int,y=int,width=int,height=int},...}"},
    {"stringlist", "{\"string1\",\"string2\",...}"},
    {"pathlist", ""},
    {"spritelist",
     "{{x=xval1,y=yval1,path=\"string\",cutting={x=int,y=int,width=int,height=int},transparent={x=int,y=int}},...}"},
    {"kesobjectlist", "{\"object path1\"|\"object id1\"|object1,...}"},
    {"textlist", "{{text=\"string\",sound=\"string\",language=intlang},...}"},
    {"variant", "VARIANT"},
};

// Guards the index into kKindNames; GetTypeName and GetKindShortName return an empty text for any
// code outside this range.
bool IsKnownKind(int kind) { return kind >= kArgNone && kind <= kArgAny; }

}  // namespace

// Delegates to operator=, starting from the default-built members.
TArgSyntax::TArgSyntax(const TArgSyntax& other) { *this = other; }

TArgSyntax& TArgSyntax::operator=(const TArgSyntax& other) {
  // Without this guard, Clear would destroy the flags about to be copied.
  if (this == &other) return *this;
  Clear();
  // Each record is cloned and all three indexes are rebuilt to point at the clones. Copying the
  // maps would leave pointers into other's records.
  for (const auto& flag : other.flags_) {
    flags_.push_back(std::make_unique<TArgFlag>(*flag));
    TArgFlag* copy = flags_.back().get();
    flagShortNames_.push_back(copy->shortName);
    flagsByShort_[copy->shortName] = copy;
    flagsByLong_[copy->longName] = copy;
  }
  // The texts are overwritten here because Clear keeps them.
  kinds_ = other.kinds_;
  mandatoryCount_ = other.mandatoryCount_;
  version_ = other.version_;
  description = other.description;
  argDocs_ = other.argDocs_;
  results_ = other.results_;
  examples_ = other.examples_;
  return *this;
}

bool TArgSyntax::AddArg(int kind, bool mandatory) {
  // Mandatory only while every earlier argument is. Example: int mandatory, int optional, int
  // mandatory gives 3 kinds with mandatoryCount_ 1, and the third is logged.
  const bool allBeforeMandatory = static_cast<int>(kinds_.size()) == mandatoryCount_;
  kinds_.push_back(kind);
  if (mandatory) {
    if (allBeforeMandatory)
      ++mandatoryCount_;
    else
      KS_LOG_AS(LOG_ERROR, "TArgSyntax::AddArg",
                "Can't add mandatory argument after optional argument (argument added as optional).");
  }
  return true;
}

void TArgSyntax::AddArgDoc(const std::string& name, const std::string& text) {
  // Docs pair with kinds by position, so there can be no more docs than declared arguments.
  if (argDocs_.size() < kinds_.size())
    argDocs_.push_back({name, text});
  else
    KS_LOG_AS(LOG_WARNING, "TArgSyntax::AddArgDoc", "Can't add doc, no undocumented arguments present");
}

bool TArgSyntax::AddFlag(const std::string& shortName, const std::string& longName, int kind, bool mandatory) {
  if (shortName.empty() || longName.empty()) {
    KS_LOG_AS(LOG_ERROR, "TArgSyntax::AddFlag",
              "TArgSyntax::AddFlag You must specify both short and long name for the flag.");
    return false;
  }
  // Example: "c" with "clear" is accepted; "clr1" as a short name or "clr" as a long name is
  // rejected.
  if (shortName.size() > kMaxShortFlagName || longName.size() < kMinLongFlagName) {
    KS_LOG_AS(LOG_ERROR, "TArgSyntax::AddFlag",
              "TArgSyntax::AddFlag Der Kurzname darf max. 3 Zeichen, der Langname muss mind. 4 Zeichen lang sein.");
    return false;
  }
  // Duplicates are checked by short name only.
  if (flagsByShort_.count(shortName) != 0) {
    KS_LOG_AS(LOG_ERROR, "TArgSyntax::AddFlag", "The flag \"%s\" already exists.", longName.c_str());
    return false;
  }
  auto flag = std::make_unique<TArgFlag>();
  flag->index = static_cast<int>(flags_.size());
  flag->shortName = shortName;
  flag->longName = longName;
  flag->kind = kind;
  flag->mandatory = mandatory;
  flagShortNames_.push_back(shortName);
  flagsByShort_[shortName] = flag.get();
  flagsByLong_[longName] = flag.get();
  // The maps take raw pointers before the move. Moving a unique_ptr keeps the record's address, so
  // they stay valid while flags_ holds it.
  flags_.push_back(std::move(flag));
  return true;
}

void TArgSyntax::AddFlagDoc(const std::string& name, const std::string& doc, const std::string& valueText,
                            const std::string& furtherText) {
  // A name of 3 or fewer characters is a short name; a longer one is a long name.
  const TArgFlag* found = name.size() <= kMaxShortFlagName ? FindFlagByShortName(name) : FindFlagByLongName(name);
  if (!found) return;
  // The maps hand out the records this syntax owns.
  auto* flag = const_cast<TArgFlag*>(found);
  // displayName is set only here, so undocumented flags keep it empty.
  flag->displayName = flag->shortName + "/" + flag->longName;
  flag->doc = doc;
  flag->valueText = valueText;
  flag->furtherText = furtherText;
}

void TArgSyntax::AddResult(const std::string& name, const std::string& text) { results_.push_back({name, text}); }

void TArgSyntax::AddBoolResults(const std::string& trueText, const std::string& falseText) {
  AddResult("true", trueText);
  AddResult("false", falseText);
}

void TArgSyntax::AddExample(const std::string& title, const std::string& code) { examples_.push_back({title, code}); }

// Version, description and the doc lists survive, which operator= relies on when it overwrites
// them.
void TArgSyntax::Clear() {
  flagsByShort_.clear();
  flagsByLong_.clear();
  flagShortNames_.clear();
  flags_.clear();
  kinds_.clear();
  mandatoryCount_ = 0;
}

const TArgFlag* TArgSyntax::FindFlagByShortName(const std::string& name) const {
  auto it = flagsByShort_.find(name);
  return it == flagsByShort_.end() ? nullptr : it->second;
}

const TArgFlag* TArgSyntax::FindFlagByLongName(const std::string& name) const {
  auto it = flagsByLong_.find(name);
  return it == flagsByLong_.end() ? nullptr : it->second;
}

bool TArgSyntax::GetLongFlagName(std::string& name) const {
  const TArgFlag* flag = FindFlagByShortName(name);
  if (!flag) return false;
  name = flag->longName;
  return true;
}

std::string TArgSyntax::GetTypeName(int kind) { return IsKnownKind(kind) ? kKindNames[kind].typeName : ""; }

const char* TArgSyntax::GetKindShortName(int kind) { return IsKnownKind(kind) ? kKindNames[kind].shortName : ""; }

void TArgSyntax::Dump() const {
  KS_LOG_AS(LOG_MESSAGE, "TArgSyntax::Dump", "command-syntax:");
  // Iterates flagsByShort_, so flags are listed in short-name order, unlike WriteHtml.
  for (const auto& [shortName, flag] : flagsByShort_)
    KS_LOG_AS(LOG_MESSAGE, "TArgSyntax::Dump", " Flag: %s\t%s\ttype: %s", shortName.c_str(), flag->longName.c_str(),
              GetKindShortName(flag->kind));
  for (size_t i = 0; i < kinds_.size(); ++i)
    KS_LOG_AS(LOG_MESSAGE, "TArgSyntax::Dump", " Arg[%d]: %s", static_cast<int>(i), GetKindShortName(kinds_[i]));
}

void TArgSyntax::WriteHtml(const std::string& commandName, std::ostream& stream) const {
  std::string html = "<pre class=\"command-syntax\">" + commandName + "(";
  const size_t mandatory = static_cast<size_t>(mandatoryCount_);
  // Only documented arguments appear. Example: docs a, b, c with mandatoryCount_ 1 give "cmd(a [,
  // b, c])".
  for (size_t i = 0; i < argDocs_.size(); ++i) {
    if (i == mandatory) html += " [";
    if (i > 0) html += ", ";
    html += argDocs_[i].name;
  }
  // The bracket closes only when at least one optional argument was documented.
  if (argDocs_.size() > mandatory) html += "]";
  if (!flags_.empty()) {
    if (!argDocs_.empty()) html += ", ";
    html += "{flags=1";
    // Flags appear in declaration order, each with its valueText or the kind's type name.
    for (const auto& flag : flags_)
      html += ", \n    " + flag->longName + " = " + (flag->valueText.empty() ? GetTypeName(flag->kind) : flag->valueText);
    html += "}";
  }
  html += ")</pre>\n";
  stream << html;
}

// Both parameters are ignored and the call returns at once.
void AddCommandToDocGroup(const std::string&, const std::string&) {}
