// A project when memory runs out: one cut short in its making leaves no
// block behind, and its load is refused and lets go of what it read, in
// every stream form, also where memory is still short as the refusal lets
// go: the load answers false, throws nothing, and leaves an empty project
// whose back-link index names no object it let go.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "streamproject.h"
#include "streamtest.h"
#include "testsupport/back_link_check.h"
#include "testsupport/failing_allocation.h"
#include "testsupport/log_capture.h"

using namespace streamproject;
using namespace streamtest;

namespace {

using ProjectOutOfMemoryTest = StreamTest;

// A project with no tables and no schemas: its making is the store's own.
class TBareProject : public TKestrovane {
 public:
  TBareProject() : TKestrovane(&GameGroup(), kVersion) {}
  bool BuildSchemas(int /*version*/) override { return true; }
};

// A project whose making memory cuts short leaves no block behind: its
// empty and any objects, made first, stayed where a later member failed.
TEST_F(ProjectOutOfMemoryTest, AProjectCutShortInItsMakingLeavesNoBlockBehind) {
  for (uint64_t depth = 1;; ++depth) {
    SCOPED_TRACE("memory runs out at allocation " + std::to_string(depth));
    const int64_t live = failingalloc::LiveAllocations();
    failingalloc::FailAllocationNumber(depth);
    try {
      TBareProject project;
    } catch (const std::bad_alloc&) {
    }
    failingalloc::Disarm();
    EXPECT_EQ(failingalloc::LiveAllocations(), live);
    if (!failingalloc::HasFailed()) break;
  }
}

// Counted from the request that failed: the one of this number after it
// fails too.
uint64_t g_againAfter = 0;
void FailAgain() { failingalloc::FailAllocationNumber(g_againAfter); }

// The records of the back-link index that name an object the project does
// not hold: after a refused load, which deletes no object, only those of
// objects it let go of.
std::string RecordsOfObjectsLetGo(const TKestrovane& project) {
  std::string records;
  auto id = [](const TObjectId& object) {
    return std::to_string(object.GetTableId()) + ":" + std::to_string(object.GetObjectId());
  };
  for (const TBackLink& record : project.GetBackLinks().Records())
    if (!project.GetObjectByRef(record.source) || !project.GetObjectByRef(record.target))
      records += id(record.source) + " -> " + id(record.target) + "\n";
  return records;
}

// A load refused for memory, where the refusal's letting go runs out of
// memory too, still answers false and lets go of all it read, its index
// whole and naming no object it let go.
TEST_F(ProjectOutOfMemoryTest, ALoadRefusedWhereMemoryIsStillShortLetsGoOfAllItRead) {
  TStreamProject original;
  Populate(original);
  ASSERT_TRUE(original.Save(dir / "plain.kpf", nullptr));
  ASSERT_TRUE(original.Save(dir / "binary.kpx", nullptr));
  for (const char* file : {"plain.kpf", "binary.kpx"}) {
    const std::filesystem::path path = dir / file;
    for (uint64_t again : {1, 2, 3}) {
      SCOPED_TRACE(std::string(file) + ", again at request " + std::to_string(again) + " after");
      g_againAfter = again;
      // Each kind of fault, with the first depth that shows it.
      std::vector<std::string> faults;
      auto note = [&](bool fault, const std::string& what, uint64_t depth) {
        if (!fault) return;
        for (const std::string& noted : faults)
          if (noted.starts_with(what)) return;
        faults.push_back(what + " (first where memory runs out at allocation " + std::to_string(depth) + ")");
      };
      for (uint64_t depth = 1;; ++depth) {
        TStreamProject loaded;
        bool answered = false, threw = false;
        {
          TLogCapture log;
          failingalloc::FailAllocationNumber(depth, FailAgain);
          try {
            answered = loaded.Load(path, "", false, 2, nullptr, nullptr, nullptr);
          } catch (const std::bad_alloc&) {
            threw = true;
          }
          failingalloc::Disarm();
        }
        note(threw, "the failure passed the load's border", depth);
        note(loaded.IsClearing(), "the project stays marked as being cleared", depth);
        note(!RecordsOfObjectsLetGo(loaded).empty(), "the index keeps records naming objects let go", depth);
        note(!BackLinkProblems(loaded).empty(), "the index and the links disagree", depth);
        bool empty = true;
        for (int table : {kLoadings, kScenes, kObjects, kActive}) empty = empty && loaded.GetObjectCount(table) == 0;
        note(!answered && !empty, "a refused load keeps objects it read", depth);
        if (answered) break;
      }
      EXPECT_EQ(faults, std::vector<std::string>());
    }
  }
}

}  // namespace
