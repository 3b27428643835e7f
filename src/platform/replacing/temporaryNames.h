// The names of a replacing write's temporaries: ".NAME.N.tmp" beside the
// target, where a name too long for that gives a cut of itself and a hash
// of the whole (".CUT~HASH~N.tmp"); N counts from 0 for a few numbers and
// is random (up to nine digits) past them, so that names of the rule that
// another user took in a shared directory cannot keep a save from its
// temporary. Each temporary is noted for an end (unfinishedFiles.h) from
// before it is made, and carries a lock for as long as it is written, which
// tells the cleanup of abandoned temporaries (abandonedTemporaries.h) that
// its writer lives.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

class TUnfinishedFile;

// The numbers that a target's temporaries take in turn before random ones:
// the ones that a save running alone takes, and that a cleanup which cannot
// list its directory tries by name.
constexpr unsigned kTemporaryNumbersInTurn = 4;

// What the temporaries of `name` start with up to their number, in every
// form the rule has had, the one used now first: the cleanup knows them
// all, since a temporary that an earlier run abandoned has the form of its
// time. A form that gives the name no temporary that fits is left out.
std::vector<std::string> TemporaryStems(const std::string& name);
// The names of the numbers in turn of every stem of `name`: the ones that
// can be tried where the directory cannot be listed.
std::vector<std::string> TemporaryNamesInTurn(const std::string& name);
// Whether `candidate` is a temporary of one of `stems`.
bool IsTemporaryFileName(const std::string& candidate, const std::vector<std::string>& stems);

// What a file made at a name of the rule is to an end once it is there:
// noted, so that an end removes it (a file being written, whose version is
// elsewhere too); or still in the window of its making, so that an end
// waits for it and leaves it (a copy that is to take a name as soon as it is
// whole, where the version it holds is nowhere else that an end keeps).
enum class TOnceMade { kNoted, kWaitedFor };

// Makes a file at a free temporary name of the rule for `name` in
// `directory`: the first numbers in turn, then random ones. `make` answers
// 0 when it made a file at the name it is given, EEXIST for a name that is
// taken (or that it passed over), else the errno that ends the search. Each
// name is reserved in `unfinished` from before `make`, and the file noted
// once it is there as `onceMade` says. 0 with the name in `made`, or the
// errno.
int MakeAtANameOfTheRule(int directory, const std::string& name, TUnfinishedFile& unfinished, std::string& made,
                         const std::function<int(const std::string& candidate)>& make,
                         TOnceMade onceMade = TOnceMade::kNoted);

// Creates a file of `mode` at a free temporary name of the rule for `name`
// and locks it, noted in `unfinished` once it is locked as `onceMade` says.
// Answers the descriptor (open for reading and writing, close-on-exec), or
// -1 with errno. Where the file system has no locks the file is written
// unlocked: no cleaner can lock it there either.
int CreateLockedTemporary(int directory, const std::string& name, mode_t mode, std::string& created,
                          TUnfinishedFile& unfinished, TOnceMade onceMade = TOnceMade::kNoted);

}  // namespace platform
