// The kestool commands. Each lives in a file of its own and is listed once in
// commands.cpp; a command answers the process exit code: 0 success, 1 a
// failure already reported on standard error, 2 a usage error.
#pragma once

#include <string>

struct TToolArgs;

enum TExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

struct TToolCommand {
  const char* name;
  const char* synopsis;  // the line of the usage text
  int (*run)(const TToolArgs& args);
};

int RunList(const TToolArgs& args);
int RunExtract(const TToolArgs& args);
int RunPack(const TToolArgs& args);
int RunDump(const TToolArgs& args);
int RunConvert(const TToolArgs& args);

// The command of that name, or null.
const TToolCommand* FindToolCommand(const std::string& name);
// Prints the usage text to standard output; answers kExitOk.
int Help();
// Prints the usage text with the reason to standard error; answers kExitUsage.
int UsageError(const std::string& reason);
// Prints "kestool: FILE: what" to standard error; answers kExitFailure.
int Failure(const std::string& file, const std::string& what);
