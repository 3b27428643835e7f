// The name that load messages give a project stream: the file name of its
// container entry, or of the file itself when it was opened on its own, as
// a log line may quote it (baselib/logText.h). A file may be named
// anything, a line break or a terminal's escape too: the name is escaped
// where it is made, so that no message that names the stream passes it
// raw.
#pragma once

#include <filesystem>
#include <string>

class TFile;

// `opened` is the path the file was opened from, for a file that is no entry.
std::string StreamName(const TFile& file, const std::filesystem::path& opened);
