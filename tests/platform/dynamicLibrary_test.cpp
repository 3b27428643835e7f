// Run-time loading takes nothing but absolute paths: a bare name would let
// the loader pick a file from its search path or the working directory.
#include "platform/dynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

using platform::TDynamicLibrary;

TEST(DynamicLibrary, OnlyAbsolutePathsOfExistingLibrariesLoad) {
  struct Row {
    const char* path;
    const char* reasonPart;
  };
  // The C library is on every search path: refused by its bare name.
  for (const Row& row : std::vector<Row>{{"libc.so.6", "not an absolute path"},
                                         {"./libc.so.6", "not an absolute path"},
                                         {"", "not an absolute path"},
                                         {"/nonexistent-dir/libsteam_api.so", "libsteam_api.so"}}) {
    SCOPED_TRACE(row.path);
    TDynamicLibrary library;
    std::string reason;
    EXPECT_FALSE(library.Load(row.path, &reason));
    EXPECT_NE(reason.find(row.reasonPart), std::string::npos) << reason;
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetSymbol("malloc"), nullptr);
  }
}
