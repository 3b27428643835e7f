// MD5 through nettle's implementation; only the text form is ours.
#include "baselib/md5.h"

#include <nettle/md5.h>

#include <cstdio>

#include "baselib/log.h"

// The context sits on the heap behind a forward-declared type, so the header needs no nettle
// include. It is initialised here, so Update may be called straight away.
TMd5::TMd5() : context_(std::make_unique<md5_ctx>()) { md5_init(context_.get()); }

TMd5::~TMd5() = default;

void TMd5::Update(const void* bytes, size_t count) {
  // An empty piece skips the call, so an empty source given as a null pointer with count zero
  // never reaches nettle.
  if (count > 0) md5_update(context_.get(), count, static_cast<const uint8_t*>(bytes));
}

TMd5::TDigest TMd5::Final() {
  TDigest digest{};
  md5_digest(context_.get(), digest.size(), digest.data());  // also resets the context
  return digest;
}

std::string Md5DigestToHex(const TMd5::TDigest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(digest.size() * 2, '0');
  for (size_t i = 0; i < digest.size(); ++i) {
    // Each byte gives two characters, high nibble first: 0x3A becomes "3a".
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 0x0F];
  }
  return text;
}

std::string Md5HexOfBuffer(const void* bytes, size_t count) {
  TMd5 md5;
  md5.Update(bytes, count);
  return Md5DigestToHex(md5.Final());
}

std::string Md5HexOfFile(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    LOG_ERR("cannot open file (%s) for its MD5 digest", path.c_str());
    return {};
  }
  TMd5 md5;
  char piece[1024];
  size_t count;
  while ((count = std::fread(piece, 1, sizeof piece, file.get())) > 0) md5.Update(piece, count);
  // fread answers 0 both at end of file and on an error, and ferror tells the two apart. A read
  // that fails partway answers empty, not the digest of the bytes read so far.
  if (std::ferror(file.get())) {
    LOG_ERR("cannot read file (%s) for its MD5 digest", path.c_str());
    return {};
  }
  return Md5DigestToHex(md5.Final());
}
