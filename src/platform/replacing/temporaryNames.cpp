// The naming rule's forms, the random numbers past the first ones, and the
// creation of a locked temporary at a free name of the rule.
#include "platform/replacing/temporaryNames.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/unfinishedFiles.h"

namespace platform {

namespace {

// Random numbers are below this (nine digits) and a save tries this many of
// them before it gives up: it finds them all taken only where nearly a
// billion names of the rule are.
constexpr unsigned kRandomNumbers = 1000000000;
constexpr unsigned kRandomNumbersTried = 32;
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kSuffixLength = sizeof kTemporarySuffix - 1;

constexpr size_t DecimalDigits(unsigned number) { return number < 10 ? 1 : 1 + DecimalDigits(number / 10); }
// Hex digits of the hash that tells long names with the same cut apart.
constexpr size_t kHashDigits = 16;

// A form leaves room for numbers of so many digits in a directory entry,
// which sets the longest name it keeps whole; a longer name is cut, with a
// hash of the whole, or was kept whole.
enum class TLongName { kCutBetweenCharacters, kCutAtTheByte, kWhole };
struct TNamingForm {
  size_t numberDigits;
  TLongName longName;
};
constexpr TNamingForm kNamingForms[] = {
    {DecimalDigits(kRandomNumbers - 1), TLongName::kCutBetweenCharacters},
    // Numbers up to 9999, tried in turn.
    {4, TLongName::kCutBetweenCharacters},
    {4, TLongName::kCutAtTheByte},
    // For as long as a temporary with a one-digit number fit.
    {1, TLongName::kWhole},
};

// FNV-1a, 64 bits: the whole long name in a few characters.
uint64_t NameHash(const std::string& name) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// A long name's first `cut` bytes, less the start of a character that the
// cut would split (at most three bytes of it), since some file systems take
// only names of valid UTF-8.
size_t CutBetweenCharacters(const std::string& name, size_t cut) {
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back) --cut;
  return cut;
}

// What the temporaries of `name` in `form` start with, up to their number.
// The "~" before a long name's number keeps its temporaries from reading as
// those of another name, whose number always follows a ".".
std::string TemporaryStem(const std::string& name, const TNamingForm& form) {
  if (form.longName == TLongName::kWhole || name.size() + 2 + form.numberDigits + kSuffixLength <= NAME_MAX)
    return "." + name + ".";
  char hash[kHashDigits + 1];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(NameHash(name)));
  size_t cut = NAME_MAX - (3 + kHashDigits + form.numberDigits + kSuffixLength);
  if (form.longName == TLongName::kCutBetweenCharacters) cut = CutBetweenCharacters(name, cut);
  return "." + name.substr(0, cut) + "~" + hash + "~";
}

std::string TemporaryFileName(const std::string& name, unsigned number) {
  return TemporaryStem(name, kNamingForms[0]) + std::to_string(number) + kTemporarySuffix;
}

// Random bits from the kernel's device, for where its call gives none (an
// old kernel, a sandbox that filters the call).
bool RandomBitsFromTheDevice(uint64_t& bits) {
  const int device = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (device < 0) return false;
  const bool read = ::read(device, &bits, sizeof bits) == static_cast<ssize_t>(sizeof bits);
  const int error = errno;
  ::close(device);
  errno = error;
  return read;
}

// A number below kRandomNumbers that no one can foresee; false with errno
// where the system gives none.
bool RandomNumber(unsigned& number) {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != static_cast<ssize_t>(sizeof bits) && !RandomBitsFromTheDevice(bits))
    return false;
  number = static_cast<unsigned>(bits % kRandomNumbers);
  return true;
}

}  // namespace

std::vector<std::string> TemporaryStems(const std::string& name) {
  std::vector<std::string> stems;
  for (const TNamingForm& form : kNamingForms) {
    std::string stem = TemporaryStem(name, form);
    if (stem.size() + 1 + kSuffixLength <= NAME_MAX && std::find(stems.begin(), stems.end(), stem) == stems.end())
      stems.push_back(std::move(stem));
  }
  return stems;
}

std::vector<std::string> TemporaryNamesInTurn(const std::string& name) {
  std::vector<std::string> names;
  for (const std::string& stem : TemporaryStems(name))
    for (unsigned number = 0; number < kTemporaryNumbersInTurn; ++number)
      names.push_back(stem + std::to_string(number) + kTemporarySuffix);
  return names;
}

bool IsTemporaryFileName(const std::string& candidate, const std::vector<std::string>& stems) {
  if (candidate.size() <= kSuffixLength ||
      candidate.compare(candidate.size() - kSuffixLength, kSuffixLength, kTemporarySuffix) != 0)
    return false;
  for (const std::string& stem : stems) {
    if (candidate.size() <= stem.size() + kSuffixLength || candidate.compare(0, stem.size(), stem) != 0) continue;
    const std::string number = candidate.substr(stem.size(), candidate.size() - stem.size() - kSuffixLength);
    if (number.find_first_not_of("0123456789") == std::string::npos) return true;
  }
  return false;
}

int MakeAtANameOfTheRule(int directory, const std::string& name, TUnfinishedFile& unfinished, std::string& made,
                         const std::function<int(const std::string& candidate)>& make, TOnceMade onceMade) {
  for (unsigned attempt = 0; attempt < kTemporaryNumbersInTurn + kRandomNumbersTried; ++attempt) {
    unsigned number = attempt;
    if (attempt >= kTemporaryNumbersInTurn && !RandomNumber(number)) return errno ? errno : EIO;
    const std::string candidate = TemporaryFileName(name, number);
    unfinished.Reserve(directory, candidate);
    const int error = make(candidate);
    if (error == 0) {
      if (onceMade == TOnceMade::kNoted) unfinished.Created();
      made = candidate;
      return 0;
    }
    unfinished.Forget();
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// A name that a cleaner opened in between (it holds the lock, or removed
// the file already) is passed over. The temporary is noted only once it is
// locked: a cleaner that came first may have freed the name for another
// writer already, whose file an end must not remove. The lock is shared:
// it keeps out the cleaners' exclusive one all the same, and once the file
// holds its target's name, another save's backup of it shares it and is a
// link, which this save's backup tells from an older file.
int CreateLockedTemporary(int directory, const std::string& name, mode_t mode, std::string& created,
                          TUnfinishedFile& unfinished, TOnceMade onceMade) {
  int locked = -1;
  const int error = MakeAtANameOfTheRule(directory, name, unfinished, created, [&](const std::string& candidate) {
    const int fd = ::openat(directory, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    struct stat status {};
    if ((::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK) && ::fstat(fd, &status) == 0 &&
        status.st_nlink > 0) {
      locked = fd;
      return 0;
    }
    ::close(fd);  // the cleaner's now
    return EEXIST;
  }, onceMade);
  errno = error;
  return locked;
}

}  // namespace platform
