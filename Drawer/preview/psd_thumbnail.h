// The JPEG thumbnail that Photoshop files (PSD and PSB) keep among their image resources.
#pragma once
#include <cstdint>

#include "Drawer/search/read_source.h"

// Largest thumbnail taken; the file's own size bounds it too.
extern const uint32_t kPsdThumbnailMax;

// Where the JPEG bytes of the first thumbnail resource (id 1036) lie; false when the file has none,
// that resource is not a one-plane JPEG, or its sizes do not fit the file.
bool FindPsdThumbnail(ReadSource& file, uint64_t fileSize, uint64_t& offset, uint32_t& length);
