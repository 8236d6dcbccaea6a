// The IFD structure of a TIFF, walked before any codec sees the file: the platform's metadata
// reader trusts it and reads past the end of the bytes or loops for good on a damaged one.
#pragma once
#include <cstddef>

// The most IFDs (the chain and the EXIF, GPS, interoperability and sub-IFDs it points to) a TIFF
// may have and still be handed to a codec.
const size_t kTiffIfdMax = 1024;

// True when the bytes are a TIFF whose IFD chain ends within kTiffIfdMax IFDs without coming back
// to one it has met, and every IFD, with the value area of each of its entries, lies inside the
// bytes. False for anything else.
bool TiffStructureIsSound(const unsigned char* data, size_t size);
