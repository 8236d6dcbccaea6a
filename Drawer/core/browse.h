// Folder browsing inside the panel and opening what a row or a peek entry shows.
#pragma once
#include <string>
#include <vector>

// Fills out with the listing of a folder or of "::ThisPC" (emptied first).
void ListLocation(const std::wstring& location, std::vector<std::wstring>& out);

void BrowseTo(const std::wstring& location, bool push);
void GoUp();
void GoBack();
void ToggleBrowse();
void RefreshBrowse();
void ActivateBrowseItem(int row);
void ActivateDrawerItem(int row);
void ActivatePeekEntry(int index);
void OpenPeekEntryInBrowser(int index);
void BrowsePeekFolder();
void PeekBack();
void SetAsDrawerFolder(const std::wstring& path);
void OpenParentAndSelect(const std::wstring& path);
