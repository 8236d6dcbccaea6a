// The texts of the peek popup's faces and captions, written in Chinese and turned into the user's
// language by the `localize` the caller passes (Localize in the program).
#pragma once
#include <cstdint>
#include <string>

using PeekLocalize = const wchar_t* (*)(const wchar_t* text);

// The archive face: its title, the caption "%d 项 · %s" of entry count and file size, the line of an
// archive without entries and the line under the rows ("↓ 还有 N 项").
std::wstring ArchiveFaceTitle(PeekLocalize localize);
std::wstring ArchiveCaption(int32_t entryCount, uint64_t fileSize, PeekLocalize localize);
std::wstring ArchiveEmptyText(PeekLocalize localize);
std::wstring ArchiveMoreText(int32_t rest, PeekLocalize localize);

// The card's text when a preview of `kind` (PreviewKindValue) gave no picture; `tooLarge` when the
// picture was too large to decode.
std::wstring PeekFailureText(int32_t kind, PeekLocalize localize, bool tooLarge = false,
                             bool helperEnded = false);
