// The drawer's own protocol with its picture helper process: fixed little-endian headers, and the
// checks the drawer applies to every answer before it allocates anything for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What a request asks for.
enum DecodeRequestKind : uint32_t {
  kDecodeFileForBox = 1,   // a file's picture fitted into the box
  kDecodeBytesForBox = 2,  // a picture held in memory fitted into the box
  kDecodeFileSmall = 3,    // a file's picture of at most boxWidth pixels on its long side
};

enum DecodeReplyStatus : uint32_t {
  kDecodeReplyPicture = 0,
  kDecodeReplyNone = 1,        // no decoder reads it
  kDecodeReplyUnreadable = 2,  // the file could not be read
  kDecodeReplyTooLarge = 3,    // its decode would pass the budget
};

const uint32_t kDecodeRequestMagic = 0x5144434Bu;  // "KCDQ"
const uint32_t kDecodeReplyMagic = 0x5244434Bu;    // "KCDR"
const size_t kDecodeHeaderBytes = 32;
// The helper's first word on the pipe, once it can decode.
const uint32_t kDecodeReadyMagic = 0x4844434Bu;  // "KCDH"
const size_t kDecodeReadyBytes = 4;
// The largest payload a request carries: a path of 32,767 UTF-16 units, or embedded picture bytes.
const uint32_t kDecodePayloadMax = 64u << 20;
// The largest box a request may name.
const uint32_t kDecodeBoxMax = 8192;

struct DecodeRequestHeader {
  uint32_t kind = 0;
  uint32_t boxWidth = 0;
  uint32_t boxHeight = 0;
  uint32_t payloadBytes = 0;
};

struct DecodeReplyHeader {
  uint32_t status = kDecodeReplyNone;
  uint32_t fullWidth = 0;  // the picture's own oriented size (file requests)
  uint32_t fullHeight = 0;
  uint32_t width = 0;  // the bitmap that follows: width × height pixels of 4 bytes, rows of `stride`
  uint32_t height = 0;
  uint32_t stride = 0;
};

void WriteDecodeRequest(const DecodeRequestHeader& header, unsigned char out[kDecodeHeaderBytes]);
// False for anything but a well-formed request of a known kind within the bounds.
bool ReadDecodeRequest(const unsigned char* data, size_t size, DecodeRequestHeader& header);

void WriteDecodeReady(unsigned char out[kDecodeReadyBytes]);
bool ReadDecodeReady(const unsigned char* data, size_t size);

void WriteDecodeReply(const DecodeReplyHeader& header, unsigned char out[kDecodeHeaderBytes]);
// The answer to `request`, checked: a picture's bitmap no wider or taller than the asked box (the
// long side for a small picture), rows of exactly 4 bytes a pixel. False for anything else; then the
// reply is not trusted at all.
bool ReadDecodeReply(const unsigned char* data, size_t size, const DecodeRequestHeader& request,
                     DecodeReplyHeader& reply);
// The bytes of pixels that follow a checked reply.
uint64_t DecodeReplyPixelBytes(const DecodeReplyHeader& reply);

// Why a helper ended, from its exit code and whether the drawer ended it for taking too long.
enum DecodeHelperEnd { kHelperEndCrash, kHelperEndMemory, kHelperEndTime };
const uint32_t kHelperExitMemory = 0xCA5E0001u;  // the helper's own watch ended it for its commit
const uint32_t kHelperExitTime = 0xCA5E0002u;    // ... for its processor time
DecodeHelperEnd ClassifyHelperEnd(uint32_t exitCode, bool endedForTime);
const wchar_t* HelperEndWord(DecodeHelperEnd end);  // "memory", "time", "crash"

// The files whose decode ended the helper, remembered by path, size and write time (until the
// drawer restarts, at most kEndedFilesMax of them, the oldest let go first).
const size_t kEndedFilesMax = 256;
class EndedPictureFiles {
 public:
  void Remember(const std::wstring& path, uint64_t size, uint64_t writeTime);
  bool Holds(const std::wstring& path, uint64_t size, uint64_t writeTime) const;
  size_t Count() const { return count_; }

 private:
  struct Entry {
    std::wstring path;
    uint64_t size = 0;
    uint64_t writeTime = 0;
  };
  Entry entries_[kEndedFilesMax];
  size_t count_ = 0;
  size_t next_ = 0;
};
