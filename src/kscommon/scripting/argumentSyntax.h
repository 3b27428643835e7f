// TArgSyntax: the declared call syntax of one script command. It lists the
// kinds of the positional arguments (mandatory ones first), the flags that a
// trailing flags table may carry (each with a short and a long name), and
// the texts that document the command. The registration of a command builds
// it once; the argument parser checks every call against it. The player
// reads only the kinds, the mandatory count and the flags: the documentation
// texts serve the editor's HTML output and the log dump.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One flag. Its index is the number of flags declared before it.
struct TArgFlag {
  int index = 0;
  std::string shortName;  // 1 to 3 characters
  std::string longName;   // 4 characters or more
  bool mandatory = false;
  int kind = 0;
  // "short/long", set when the flag is documented.
  std::string displayName;
  std::string doc;
  // Replaces the kind's text in the HTML syntax line when not empty.
  std::string valueText;
  std::string furtherText;
};

// A documented argument or result {name, text}, or an example {title, code}.
struct TArgDoc {
  std::string name;
  std::string text;
};

class TArgSyntax {
 public:
  TArgSyntax() = default;
  // Deep copies: the copy owns flag records of its own.
  TArgSyntax(const TArgSyntax& other);
  TArgSyntax& operator=(const TArgSyntax& other);
  ~TArgSyntax() = default;

  void SetVersion(const std::string& version) { version_ = version; }
  const std::string& GetVersion() const { return version_; }
  std::string description;

  // A mandatory argument after an optional one is added as optional (and
  // logged). Always true.
  bool AddArg(int kind, bool mandatory);
  // Documents the next undocumented argument.
  void AddArgDoc(const std::string& name, const std::string& text);
  // False (logged, nothing added) for a missing or badly sized name or a
  // short name already declared.
  bool AddFlag(const std::string& shortName, const std::string& longName, int kind, bool mandatory);
  // The name may be the short or the long one; an undeclared name changes nothing.
  void AddFlagDoc(const std::string& name, const std::string& doc, const std::string& valueText,
                  const std::string& furtherText);
  void AddResult(const std::string& name, const std::string& text);
  void AddBoolResults(const std::string& trueText, const std::string& falseText);
  void AddExample(const std::string& title, const std::string& code);
  // Drops the flags and the argument kinds; the texts stay.
  void Clear();

  // Replaces a declared short name by its flag's long name.
  bool GetLongFlagName(std::string& name) const;
  const TArgFlag* FindFlagByShortName(const std::string& name) const;
  const TArgFlag* FindFlagByLongName(const std::string& name) const;

  const std::vector<int>& GetArgumentKinds() const { return kinds_; }
  int GetMandatoryCount() const { return mandatoryCount_; }
  // In declaration order.
  const std::vector<std::string>& GetFlagShortNames() const { return flagShortNames_; }
  // Flags in the order of their long names: the order in which a flags
  // table is read and a missing mandatory flag is reported.
  const std::map<std::string, TArgFlag*>& GetFlagsByLongName() const { return flagsByLong_; }
  const std::vector<TArgDoc>& GetArgumentDocs() const { return argDocs_; }
  const std::vector<TArgDoc>& GetResults() const { return results_; }
  const std::vector<TArgDoc>& GetExamples() const { return examples_; }

  // The documentation text of a kind code ("int", "{x=int,y=int}" ...);
  // empty for an unknown code.
  static std::string GetTypeName(int kind);
  // The short name of a kind code ("int", "point" ...), used by the dump and
  // the parser's messages.
  static const char* GetKindShortName(int kind);

  // The syntax as log messages (level 3).
  void Dump() const;
  // The syntax line as HTML.
  void WriteHtml(const std::string& commandName, std::ostream& stream) const;

 private:
  std::vector<std::unique_ptr<TArgFlag>> flags_;  // declaration order
  std::vector<std::string> flagShortNames_;
  std::map<std::string, TArgFlag*> flagsByShort_;
  std::map<std::string, TArgFlag*> flagsByLong_;
  std::vector<int> kinds_;
  int mandatoryCount_ = 0;
  std::string version_;
  std::vector<TArgDoc> argDocs_;
  std::vector<TArgDoc> results_;
  std::vector<TArgDoc> examples_;
};

// The editor groups commands in its documentation; the player keeps no groups.
void AddCommandToDocGroup(const std::string& commandName, const std::string& groupName);
