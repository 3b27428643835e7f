// The Linux services behind the per-user and program directories: the
// environment, the home and executable directories, and directory creation
// with explicit permissions.
#pragma once

#include <string>

// The variable's value; empty when unset.
std::string GetEnvironmentText(const char* name);
// $HOME, else the password database's entry; empty when neither is known.
std::string GetHomeDirectory();
// The user's login name from the password database, else $LOGNAME or $USER,
// else the user id as digits.
std::string GetLoginName();
// The directory of the running executable, without a trailing "/"; empty when
// it cannot be read.
std::string GetExecutableDirectory();
bool IsExistingDirectory(const std::string& path);
// Creates every missing level of the path with the given mode (the umask
// applies); true when the path is a directory afterwards.
bool CreateDirectoryTree(const std::string& path, unsigned mode);
// Creates a new directory of mode 0700 with a unique name "<base>/<prefix>XXXXXX";
// answers it, or empty when that fails. Nobody else can own or pre-create it.
std::string CreatePrivateDirectory(const std::string& base, const std::string& prefix);
