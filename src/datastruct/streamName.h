// The name that load messages give a project stream: the file name of its
// container entry, or of the file itself when it was opened on its own.
#pragma once

#include <filesystem>
#include <string>

class TFile;

// `opened` is the path the file was opened from, for a file that is no entry.
std::string StreamName(const TFile& file, const std::filesystem::path& opened);
