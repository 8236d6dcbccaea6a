#include "Drawer/preview/decode_protocol.h"

namespace {

void Put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

void WriteDecodeReady(unsigned char out[kDecodeReadyBytes]) { Put32(out, kDecodeReadyMagic); }

bool ReadDecodeReady(const unsigned char* data, size_t size) {
  return data && size == kDecodeReadyBytes && Get32(data) == kDecodeReadyMagic;
}

void WriteDecodeRequest(const DecodeRequestHeader& header, unsigned char out[kDecodeHeaderBytes]) {
  for (size_t i = 0; i < kDecodeHeaderBytes; ++i) out[i] = 0;
  Put32(out, kDecodeRequestMagic);
  Put32(out + 4, header.kind);
  Put32(out + 8, header.boxWidth);
  Put32(out + 12, header.boxHeight);
  Put32(out + 16, header.payloadBytes);
}

bool ReadDecodeRequest(const unsigned char* data, size_t size, DecodeRequestHeader& header) {
  header = DecodeRequestHeader();
  if (!data || size != kDecodeHeaderBytes || Get32(data) != kDecodeRequestMagic) return false;
  DecodeRequestHeader h;
  h.kind = Get32(data + 4);
  h.boxWidth = Get32(data + 8);
  h.boxHeight = Get32(data + 12);
  h.payloadBytes = Get32(data + 16);
  if (h.kind < kDecodeFileForBox || h.kind > kDecodeFileSmall) return false;
  if (h.boxWidth == 0 || h.boxHeight == 0 || h.boxWidth > kDecodeBoxMax || h.boxHeight > kDecodeBoxMax) return false;
  if (h.payloadBytes == 0 || h.payloadBytes > kDecodePayloadMax) return false;
  // A path is whole UTF-16 units, at most 32,767 of them.
  if (h.kind != kDecodeBytesForBox && (h.payloadBytes % 2 != 0 || h.payloadBytes > 2 * 32767)) return false;
  header = h;
  return true;
}

void WriteDecodeReply(const DecodeReplyHeader& header, unsigned char out[kDecodeHeaderBytes]) {
  for (size_t i = 0; i < kDecodeHeaderBytes; ++i) out[i] = 0;
  Put32(out, kDecodeReplyMagic);
  Put32(out + 4, header.status);
  Put32(out + 8, header.fullWidth);
  Put32(out + 12, header.fullHeight);
  Put32(out + 16, header.width);
  Put32(out + 20, header.height);
  Put32(out + 24, header.stride);
}

bool ReadDecodeReply(const unsigned char* data, size_t size, const DecodeRequestHeader& request,
                     DecodeReplyHeader& reply) {
  reply = DecodeReplyHeader();
  if (!data || size != kDecodeHeaderBytes || Get32(data) != kDecodeReplyMagic) return false;
  DecodeReplyHeader r;
  r.status = Get32(data + 4);
  r.fullWidth = Get32(data + 8);
  r.fullHeight = Get32(data + 12);
  r.width = Get32(data + 16);
  r.height = Get32(data + 20);
  r.stride = Get32(data + 24);
  if (r.status > kDecodeReplyTooLarge) return false;
  if (r.status != kDecodeReplyPicture) {
    if (r.width || r.height || r.stride) return false;
    r.fullWidth = r.fullHeight = 0;
    reply = r;
    return true;
  }
  uint32_t maxWidth = request.boxWidth, maxHeight = request.kind == kDecodeFileSmall ? request.boxWidth : request.boxHeight;
  if (r.width == 0 || r.height == 0 || r.width > maxWidth || r.height > maxHeight || r.width > kDecodeBoxMax ||
      r.height > kDecodeBoxMax || r.stride != r.width * 4) {
    return false;
  }
  reply = r;
  return true;
}

uint64_t DecodeReplyPixelBytes(const DecodeReplyHeader& reply) {
  return reply.status == kDecodeReplyPicture ? static_cast<uint64_t>(reply.stride) * reply.height : 0;
}

DecodeHelperEnd ClassifyHelperEnd(uint32_t exitCode, bool endedForTime) {
  if (endedForTime || exitCode == kHelperExitTime) return kHelperEndTime;
  return exitCode == kHelperExitMemory ? kHelperEndMemory : kHelperEndCrash;
}

const wchar_t* HelperEndWord(DecodeHelperEnd end) {
  switch (end) {
    case kHelperEndMemory: return L"memory";
    case kHelperEndTime: return L"time";
    default: return L"crash";
  }
}

void EndedPictureFiles::Remember(const std::wstring& path, uint64_t size, uint64_t writeTime) {
  if (Holds(path, size, writeTime)) return;
  entries_[next_] = Entry{path, size, writeTime};
  next_ = (next_ + 1) % kEndedFilesMax;
  if (count_ < kEndedFilesMax) ++count_;
}

bool EndedPictureFiles::Holds(const std::wstring& path, uint64_t size, uint64_t writeTime) const {
  for (size_t i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.size == size && e.writeTime == writeTime && e.path == path) return true;
  }
  return false;
}
