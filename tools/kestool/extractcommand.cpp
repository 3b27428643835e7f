// kestool extract FILE INDEX [-o OUT]: the entry's original bytes with every
// encoding undone. The picture-header scramble is keyed by the entry's base
// name, which the container does not keep: OUT's base name stands for it.
#include <cstdio>
#include <memory>

#include "baselib/composedfile.h"
#include "baselib/memfile.h"
#include "commands.h"
#include "toolargs.h"

namespace {

// Accepts only 1 to 9 decimal digits, so std::stoi can neither overflow nor throw: "123456789"
// fits an int, while "-1", "+3", " 7" and "1234567890" are refused. Leading zeros pass: "007"
// gives 7.
bool ParseIndex(const std::string& text, int& index) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  index = std::stoi(text);
  return true;
}

}  // namespace

int RunExtract(const TToolArgs& args) {
  if (args.positionals.size() != 2) return UsageError("extract takes FILE and INDEX");
  const std::string& path = args.positionals[0];
  int index = 0;
  if (!ParseIndex(args.positionals[1], index)) return UsageError("INDEX must be a decimal number");
  TComposedFile container;
  if (!container.Open(path, args.ContainerPassword(), -1))
    return Failure(path, "cannot be read as a container (not one, wrong password or damaged)");
  const TComposedEntry* entry = container.GetEntry(index);
  if (!entry)
    return Failure(path, "has no entry " + std::to_string(index) + " (it holds " +
                             std::to_string(container.GetEntryCount()) + ")");
  // Checked before any decoding, because without -o there is no base name to key the
  // picture-header scramble.
  if ((entry->flags & kEntryPictureHeader) && !args.output)
    return Failure(path, "entry " + std::to_string(index) +
                             " has a scrambled picture header, keyed by its base name: name the output with -o");

  const std::string label = path + " entry " + std::to_string(index);
  // An empty key is used only when writing to standard output, which the check above allows only
  // for entries without the picture-header flag.
  const std::string headerKey = args.output ? FileStem(*args.output) : std::string();
  TMemoryFile image;
  if (!container.ReadEntry(image, index, headerKey, label))
    return Failure(path, "entry " + std::to_string(index) + " cannot be decoded");

  std::FILE* out = stdout;
  // The unique_ptr closes the output file on every early return; standard output is never put in
  // it, so it is never closed here.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
  if (args.output) {
    file.reset(std::fopen(args.output->c_str(), "wb"));
    if (!file) return Failure(*args.output, "cannot be created");
    out = file.get();
  }
  const size_t length = static_cast<size_t>(image.GetLength());
  // An empty entry skips fwrite but is still flushed, so a zero-length result counts as written.
  const bool written = (length == 0 || std::fwrite(image.Data(), 1, length, out) == length) && std::fflush(out) == 0;
  if (!written) return Failure(args.output ? *args.output : "<stdout>", "cannot be written");
  // Releasing before fclose lets the close result be checked and stops the deleter from closing
  // the file a second time.
  if (file && std::fclose(file.release()) != 0) return Failure(*args.output, "cannot be written");
  return kExitOk;
}
