// The pure rules of a drop: where a copy may go and the free name it takes there.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// "name (2).ext", "name (3).ext" ... : the first candidate `exists` rejects, "" after `limit` tries.
// Blanks at the end of the stem go before " (n)".
std::wstring FreeCopyName(const std::wstring& name, bool (*exists)(const std::wstring& name, void* context),
                          void* context, int limit);

// The name a copy is written under beside its destination until it is whole: ".caskel-copy-P-N.part"
// for process P and its Nth copy. The drawer's scans, browsing and the index never list it.
std::wstring CopyTemporaryName(unsigned long process, unsigned long serial);
// True for a name CopyTemporaryName gives.
bool IsCopyTemporaryName(const wchar_t* name, size_t length);

// The record of the copies begun and not finished: the full path of each temporary name, one a line
// in UTF-8, each line ended by CR LF.
std::string FormatCopyRecord(const std::vector<std::wstring>& temporaries);
// The paths a record holds: at most kCopyRecordEntriesMax of them, each an absolute drive or share path
// without "." or ".." parts whose last part IsCopyTemporaryName; any other line is skipped.
std::vector<std::wstring> ParseCopyRecord(const char* bytes, size_t count);
const size_t kCopyRecordEntriesMax = 4096;
const size_t kCopyRecordBytesMax = 4u << 20;

// An absolute drive or share path in its full form, with each name as it is (a final dot or blank kept):
// "/" as "\\", repeated separators as one, "." and ".." parts resolved (never above the root). Empty for
// any other path.
std::wstring NormalAbsolutePath(const std::wstring& path);

// True when `path` is `folder` or lies below it, comparing whole components and ignoring case; both
// take either separator and may end in one.
bool PathAtOrBelow(const std::wstring& path, const std::wstring& folder);
