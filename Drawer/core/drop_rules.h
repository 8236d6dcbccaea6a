// The pure rules of a drop: where a copy may go and the free name it takes there.
#pragma once
#include <string>

// "name (2).ext", "name (3).ext" ... : the first candidate `exists` rejects, "" after `limit` tries.
// Blanks at the end of the stem go before " (n)".
std::wstring FreeCopyName(const std::wstring& name, bool (*exists)(const std::wstring& name, void* context),
                          void* context, int limit);

// True when `path` is `folder` or lies below it, comparing whole components and ignoring case; both
// take either separator and may end in one.
bool PathAtOrBelow(const std::wstring& path, const std::wstring& folder);
