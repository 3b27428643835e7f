// Runs the built kestool through the shell, its standard output and standard
// error caught in files of the test's scratch directory. A run that hangs
// (on a FIFO, say) is ended by timeout(1) after a generous deadline, a hang
// guard only; it then answers 124 or 137.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/scratch_dir.h"

struct TToolRun {
  int exit = -1;
  std::string out, err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `workingDirectory`, when given, is where the tool runs, for names given
// relative to it; `environment` holds "NAME=VALUE" pairs that the tool gets
// besides the test's own.
inline TToolRun RunKestool(const std::vector<std::string>& args, const TScratchDir& dir,
                           const std::filesystem::path& workingDirectory = {},
                           const std::vector<std::string>& environment = {}) {
  std::string command = "timeout -k 10 120 ";
  if (!environment.empty()) command += "env";
  for (const auto& variable : environment) command += " " + ShellQuote(variable);
  command += " " + ShellQuote(KESTOOL_PROGRAM);
  if (!workingDirectory.empty()) command = "cd " + ShellQuote(workingDirectory.string()) + " && " + command;
  for (const auto& a : args) command += " " + ShellQuote(a);
  command += " >" + ShellQuote((dir / "stdout").string()) + " 2>" + ShellQuote((dir / "stderr").string());
  const int status = std::system(command.c_str());
  TToolRun run;
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::vector<uint8_t> out = ReadBytes(dir / "stdout");
  const std::vector<uint8_t> err = ReadBytes(dir / "stderr");
  run.out.assign(out.begin(), out.end());
  run.err.assign(err.begin(), err.end());
  return run;
}
