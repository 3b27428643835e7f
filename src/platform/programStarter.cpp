// posix_spawnp with an argument vector; a detached thread waits for the
// child so that it leaves no zombie, whatever the rest of the process does
// with SIGCHLD.
#include "platform/programStarter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int status = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (status != 0) {
    error = std::strerror(status);
    return false;
  }
  std::thread([child] {
    int ignored = 0;
    while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace platform
