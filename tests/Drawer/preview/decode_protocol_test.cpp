// The picture helper's protocol: requests the helper takes, answers the drawer trusts, why a helper
// ended and the files remembered for ending one.
#include <gtest/gtest.h>

#include <string>

#include "Drawer/preview/decode_protocol.h"

namespace {

// Sets four fields and leaves any other field of the header at its default.
DecodeRequestHeader Request(uint32_t kind, uint32_t w, uint32_t h, uint32_t payload) {
  DecodeRequestHeader r;
  r.kind = kind;
  r.boxWidth = w;
  r.boxHeight = h;
  r.payloadBytes = payload;
  return r;
}

// Each case is written to bytes and read back, so the refusal has to come from the reader. The
// cases sit on both sides of a limit: a file payload of 2 * 32767 bytes passes and 2 * 32768 does
// not, while a bytes payload may reach kDecodePayloadMax itself.
TEST(DecodeProtocol, RequestsOutsideTheBoundsAreRefused) {
  struct Case {
    DecodeRequestHeader header;
    bool ok;
  } cases[] = {
      {Request(kDecodeFileForBox, 260, 700, 40), true},
      {Request(kDecodeBytesForBox, 520, 1400, kDecodePayloadMax), true},
      {Request(kDecodeFileSmall, 1024, 1024, 2 * 32767), true},
      {Request(0, 260, 700, 40), false},
      {Request(4, 260, 700, 40), false},
      {Request(kDecodeFileForBox, 0, 700, 40), false},
      {Request(kDecodeFileForBox, 260, kDecodeBoxMax + 1, 40), false},
      {Request(kDecodeFileForBox, 260, 700, 0), false},
      {Request(kDecodeFileForBox, 260, 700, 41), false},  // half a UTF-16 unit
      {Request(kDecodeFileForBox, 260, 700, 2 * 32768), false},
      {Request(kDecodeBytesForBox, 260, 700, kDecodePayloadMax + 1), false},
  };
  for (const Case& c : cases) {
    unsigned char bytes[kDecodeHeaderBytes];
    WriteDecodeRequest(c.header, bytes);
    DecodeRequestHeader back;
    EXPECT_EQ(ReadDecodeRequest(bytes, sizeof bytes, back), c.ok) << c.header.kind << " " << c.header.payloadBytes;
    if (c.ok) EXPECT_EQ(back.payloadBytes, c.header.payloadBytes);
  }
  // Starts from a request the first case above accepts, so the missing byte, and then the changed
  // one, are the sole reasons for a refusal.
  unsigned char bytes[kDecodeHeaderBytes];
  WriteDecodeRequest(Request(kDecodeFileForBox, 260, 700, 40), bytes);
  DecodeRequestHeader back;
  EXPECT_FALSE(ReadDecodeRequest(bytes, sizeof bytes - 1, back));
  // One flipped bit in the first byte is enough to make a full-length header foreign.
  bytes[0] ^= 1;
  EXPECT_FALSE(ReadDecodeRequest(bytes, sizeof bytes, back));
}

// The helper cannot make the drawer allocate more than a fitted bitmap of the asked box.
TEST(DecodeProtocol, AnAnswerIsTrustedOnlyWithinTheAskedBox) {
  // Both requests outlive the table below, which holds pointers to them. For the 260 wide box a
  // full row is 260 * 4 = 1040 bytes. In the wrapping case 0x40000041 * 4 is 0x100000104, which 32
  // bits cut to 0x104, so a check done in 32 bits would find that stride right.
  const DecodeRequestHeader box = Request(kDecodeFileForBox, 260, 700, 40);
  const DecodeRequestHeader small = Request(kDecodeFileSmall, 96, 96, 40);
  struct Case {
    const DecodeRequestHeader* request;
    uint32_t status, width, height, stride;
    bool ok;
  } cases[] = {
      {&box, kDecodeReplyPicture, 260, 130, 1040, true},
      {&box, kDecodeReplyPicture, 1, 700, 4, true},
      {&box, kDecodeReplyPicture, 261, 130, 1044, false},
      {&box, kDecodeReplyPicture, 260, 701, 1040, false},
      {&box, kDecodeReplyPicture, 260, 130, 1044, false},  // rows longer than the pixels
      {&box, kDecodeReplyPicture, 260, 130, 0x40000410, false},
      {&box, kDecodeReplyPicture, 0, 130, 0, false},
      {&box, kDecodeReplyPicture, 0x40000041, 1, 0x104, false},  // a stride that wraps
      {&small, kDecodeReplyPicture, 96, 96, 384, true},
      {&small, kDecodeReplyPicture, 96, 97, 384, false},
      {&box, kDecodeReplyTooLarge, 0, 0, 0, true},
      {&box, kDecodeReplyNone, 260, 130, 1040, false},  // no picture brings no pixels
      {&box, 4, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    DecodeReplyHeader reply;
    reply.status = c.status;
    // The full size is far beyond the box in each case, the accepted ones included: just the
    // delivered width, height and stride are held to the request.
    reply.fullWidth = 5000;
    reply.fullHeight = 2500;
    reply.width = c.width;
    reply.height = c.height;
    reply.stride = c.stride;
    unsigned char bytes[kDecodeHeaderBytes];
    WriteDecodeReply(reply, bytes);
    DecodeReplyHeader back;
    EXPECT_EQ(ReadDecodeReply(bytes, sizeof bytes, *c.request, back), c.ok) << c.width << "x" << c.height << " " << c.stride;
    // Widened before multiplying, as the product is a 64-bit count: 1040 * 130 gives 135200 bytes.
    // The too-large answer is accepted as well and comes to 0.
    if (c.ok) EXPECT_EQ(DecodeReplyPixelBytes(back), uint64_t(c.stride) * c.height);
    // A refused answer must leave a header that asks for no pixel bytes, so a caller that sizes a
    // buffer from it gets nothing.
    if (!c.ok) EXPECT_EQ(DecodeReplyPixelBytes(back), 0u);
  }
}

// The ready word is matched by content and by length; one byte less than kDecodeReadyBytes is
// refused.
TEST(DecodeProtocol, OnlyTheReadyWordSaysTheHelperIsReady) {
  unsigned char ready[kDecodeReadyBytes];
  WriteDecodeReady(ready);
  EXPECT_TRUE(ReadDecodeReady(ready, sizeof ready));
  EXPECT_FALSE(ReadDecodeReady(ready, sizeof ready - 1));
  // A reply header's first word is not it: a helper that answers before saying so is not trusted.
  unsigned char reply[kDecodeHeaderBytes];
  WriteDecodeReply(DecodeReplyHeader(), reply);
  EXPECT_FALSE(ReadDecodeReady(reply, kDecodeReadyBytes));
}

// The second argument overrides the exit code: kHelperExitMemory reads as memory with false and as
// time with true. A code that is neither of the helper's own two, here the Windows access
// violation status, counts as a crash.
TEST(DecodeProtocol, WhyTheHelperEnded) {
  EXPECT_STREQ(HelperEndWord(ClassifyHelperEnd(kHelperExitMemory, false)), L"memory");
  EXPECT_STREQ(HelperEndWord(ClassifyHelperEnd(kHelperExitTime, false)), L"time");  // the helper's own watch
  EXPECT_STREQ(HelperEndWord(ClassifyHelperEnd(0xC0000005u, false)), L"crash");
  EXPECT_STREQ(HelperEndWord(ClassifyHelperEnd(kHelperExitMemory, true)), L"time");
}

TEST(DecodeProtocol, EndedFilesAreKnownByPathSizeAndTimeAndStayBounded) {
  EndedPictureFiles ended;
  // The same path, size and time twice make one entry, so repeats do not use up the bounded room.
  ended.Remember(L"C:\\a.png", 10, 20);
  ended.Remember(L"C:\\a.png", 10, 20);
  EXPECT_EQ(ended.Count(), 1u);
  EXPECT_TRUE(ended.Holds(L"C:\\a.png", 10, 20));
  EXPECT_FALSE(ended.Holds(L"C:\\a.png", 11, 20));  // rewritten: tried again
  EXPECT_FALSE(ended.Holds(L"C:\\a.png", 10, 21));
  EXPECT_FALSE(ended.Holds(L"C:\\b.png", 10, 20));
  // With a.png already held, these kEndedFilesMax distinct entries are one too many, which pushes
  // out exactly the first one remembered.
  for (uint64_t i = 0; i < kEndedFilesMax; ++i) ended.Remember(L"C:\\n" + std::to_wstring(i), i, i);
  EXPECT_EQ(ended.Count(), kEndedFilesMax);
  EXPECT_FALSE(ended.Holds(L"C:\\a.png", 10, 20));  // the oldest let go
  EXPECT_TRUE(ended.Holds(L"C:\\n" + std::to_wstring(kEndedFilesMax - 1), kEndedFilesMax - 1, kEndedFilesMax - 1));
}

}  // namespace
