// The declared syntax of script commands: argument kinds and the mandatory
// count, argument docs, flags with their name rules, the log dump and the
// HTML syntax line.
#include "kscommon/scripting/argumentSyntax.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kscommon/scripting/argValue.h"
#include "testsupport/log_capture.h"

namespace {

// A mandatory argument after an optional one is kept but demoted: int (mandatory), string
// (optional), float (demoted) gives a mandatory count of 1 and three kinds, plus one logged error.
TEST(ArgSyntax, MandatoryAfterOptionalStaysOptional) {
  TLogCapture log;
  TArgSyntax syntax;
  EXPECT_TRUE(syntax.AddArg(kArgInt, true));
  EXPECT_TRUE(syntax.AddArg(kArgString, false));
  EXPECT_TRUE(syntax.AddArg(kArgFloat, true));
  EXPECT_EQ(syntax.GetMandatoryCount(), 1);
  EXPECT_EQ(syntax.GetArgumentKinds(), (std::vector<int>{kArgInt, kArgString, kArgFloat}));
  EXPECT_EQ(log.Count(LOG_ERROR), 1u);
  EXPECT_TRUE(log.Has(LOG_ERROR, "Can't add mandatory argument after optional argument (argument added as optional)."));

  log.Clear();
  // Docs attach to arguments in order. The fourth finds no undocumented argument, is dropped with
  // a warning, and the count stays at 3.
  syntax.AddArgDoc("a", "first");
  syntax.AddArgDoc("b", "second");
  syntax.AddArgDoc("c", "third");
  syntax.AddArgDoc("d", "too many");
  EXPECT_EQ(syntax.GetArgumentDocs().size(), 3u);
  EXPECT_TRUE(log.Has(LOG_WARNING, "Can't add doc, no undocumented arguments present"));
}

// Flag names must both be present, the short one at most 3 characters and the long one at least 4.
// A short name already in use is refused even with a new long name. Each refused row leaves only
// "clr" declared.
TEST(ArgSyntax, FlagNamesFollowTheirRules) {
  TLogCapture log;
  TArgSyntax syntax;
  EXPECT_TRUE(syntax.AddFlag("clr", "clear", kArgBool, false));
  struct TRow {
    const char* shortName;
    const char* longName;
    const char* message;
  };
  const std::vector<TRow> refused = {
      {"", "clear", "TArgSyntax::AddFlag You must specify both short and long name for the flag."},
      {"c", "", "TArgSyntax::AddFlag You must specify both short and long name for the flag."},
      {"abcd", "abcdef",
       "TArgSyntax::AddFlag Der Kurzname darf max. 3 Zeichen, der Langname muss mind. 4 Zeichen lang sein."},
      {"x", "cle",
       "TArgSyntax::AddFlag Der Kurzname darf max. 3 Zeichen, der Langname muss mind. 4 Zeichen lang sein."},
      {"clr", "clearall", "The flag \"clearall\" already exists."},
  };
  for (const TRow& row : refused) {
    log.Clear();
    EXPECT_FALSE(syntax.AddFlag(row.shortName, row.longName, kArgInt, false)) << row.shortName;
    EXPECT_TRUE(log.Has(LOG_ERROR, row.message)) << row.shortName;
  }
  EXPECT_EQ(syntax.GetFlagShortNames(), std::vector<std::string>{"clr"});

  std::string name = "clr";
  // GetLongFlagName swaps a short name for its long one in place. Given a name that is no short
  // name, it returns false and leaves the string as it was.
  EXPECT_TRUE(syntax.GetLongFlagName(name));
  EXPECT_EQ(name, "clear");
  EXPECT_FALSE(syntax.GetLongFlagName(name));  // "clear" is no short name
  EXPECT_EQ(name, "clear");

  // Documented under either name, the same record; an unknown name changes nothing.
  syntax.AddFlagDoc("clr", "by short", "", "");
  // AddFlagDoc finds the flag by either name, and both lookups return the same record, so the
  // second doc replaces the first.
  EXPECT_EQ(syntax.FindFlagByLongName("clear")->doc, "by short");
  syntax.AddFlagDoc("clear", "by long", "yes", "");
  EXPECT_EQ(syntax.FindFlagByShortName("clr")->doc, "by long");
  // The display name joins the short and long names with a slash.
  EXPECT_EQ(syntax.FindFlagByShortName("clr")->displayName, "clr/clear");
  syntax.AddFlagDoc("nothere", "lost", "", "");
  EXPECT_EQ(syntax.FindFlagByShortName("clr")->doc, "by long");
}

// The copy gets flag records of its own: after the original is cleared, the copy still finds
// "clear", and its short and long lookups agree. Clear empties the arguments and flags but keeps
// the description and version.
TEST(ArgSyntax, CopiesOwnTheirFlagsAndClearKeepsTheTexts) {
  TArgSyntax syntax;
  syntax.SetVersion("3.7");
  syntax.description = "Takes a picture.";
  syntax.AddArg(kArgString, false);
  syntax.AddFlag("clr", "clear", kArgBool, false);
  TArgSyntax copy(syntax);
  syntax.Clear();
  EXPECT_TRUE(syntax.GetArgumentKinds().empty());
  EXPECT_EQ(syntax.FindFlagByShortName("clr"), nullptr);
  EXPECT_EQ(syntax.description, "Takes a picture.");
  EXPECT_EQ(syntax.GetVersion(), "3.7");
  ASSERT_NE(copy.FindFlagByLongName("clear"), nullptr);
  EXPECT_EQ(copy.FindFlagByShortName("clr"), copy.FindFlagByLongName("clear"));
  EXPECT_EQ(copy.GetArgumentKinds(), std::vector<int>{kArgString});
}

// In HTML an optional argument appears in brackets under its doc name. Flags follow in a flags
// table, one per new line indented four spaces, with a bool shown as true|false. A syntax with
// nothing declared prints empty parentheses.
TEST(ArgSyntax, DumpAndHtml) {
  TArgSyntax syntax;
  syntax.AddArg(kArgString, false);
  syntax.AddArgDoc("saveTo", "The file.");
  syntax.AddFlag("clr", "clear", kArgBool, false);
  std::ostringstream html;
  syntax.WriteHtml("createScreenshot", html);
  EXPECT_EQ(html.str(),
            "<pre class=\"command-syntax\">createScreenshot( [saveTo], {flags=1, \n    clear = true|false})</pre>\n");

  std::ostringstream bare;
  TArgSyntax().WriteHtml("getCursorPos", bare);
  EXPECT_EQ(bare.str(), "<pre class=\"command-syntax\">getCursorPos()</pre>\n");

  TLogCapture log;
  // Dump logs at message level: a header, then each flag as short name, long name and type
  // separated by tabs, then each argument by index.
  syntax.Dump();
  std::vector<std::string> lines;
  for (const TLogRecord& record : log.Records()) {
    EXPECT_EQ(record.level, LOG_MESSAGE);
    lines.push_back(record.text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"command-syntax:", " Flag: clr\tclear\ttype: bool", " Arg[0]: string"}));
}

TEST(ArgSyntax, KindNames) {
  EXPECT_EQ(TArgSyntax::GetTypeName(kArgPoint), "{x=int,y=int}");
  EXPECT_EQ(TArgSyntax::GetTypeName(kArgLink), "\"object path\"|\"object id\"|object");
  EXPECT_EQ(TArgSyntax::GetTypeName(kArgAny), "VARIANT");
  // 21 gets an empty name.
  EXPECT_EQ(TArgSyntax::GetTypeName(21), "");
  EXPECT_STREQ(TArgSyntax::GetKindShortName(kArgLinkList), "kesobjectlist");
  EXPECT_STREQ(TArgSyntax::GetKindShortName(kArgText), "text");
  EXPECT_STREQ(TArgSyntax::GetKindShortName(kArgTextList), "textlist");
}

}  // namespace
