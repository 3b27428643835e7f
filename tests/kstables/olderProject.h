// Small project files of an older format version, written by the tests that
// check what a reader of that version keeps and what the load ends with.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

// The game element carries gameAttributes (each with its leading space);
// the table elements follow it.
inline void WriteOlderProject(const std::filesystem::path& file, int version, std::string_view gameAttributes,
                              std::string_view tables) {
  std::ofstream(file) << "<KestrovaneAdventure projectType=\"0\" revision=\"1\" version=\"" << version << "\">"
                      << "<Game name=\"\" id=\"1\" order=\"1\"" << gameAttributes << "/>" << tables
                      << "</KestrovaneAdventure>";
}
