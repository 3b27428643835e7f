// The decode road shared by every picture reader: the codec for a file's
// extension, then header, buffer and pixels into a picture.
#pragma once

#include <memory>
#include <string_view>

#include "graphicslib/picture_format.h"
#include "graphicslib/picture_mem.h"

// The codec for an extension by its first three letters, any case ("png",
// "web", "jpg", "gif", "pcx"); null for anything else.
std::unique_ptr<TPictureFormat> CreatePictureFormat(std::string_view extension);

// What reading a header does to the sprite it was read for: the alpha bit
// is set, and an undefined transparency becomes the alpha channel.
void MarkHeaderRead(TSprite& sprite);

// Reads the header (the picture's size; the sprite is marked as above),
// makes a 4-byte buffer in the layout and decodes into it. A header past
// what any picture may size (TPictureMEM::kMaxSide, kMaxBytes) or past the
// picture's own size limit sizes no buffer. Failures answer false; decoding
// errors and sizes past the cap are logged with the file name, a size past
// the picture's own limit is left to its owner to say.
bool DecodePicture(TPictureFormat& format, const TPictureInput& input, TPictureMEM& picture,
                   TPixelLayout layout = {});
