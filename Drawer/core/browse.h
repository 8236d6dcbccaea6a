// Folder browsing inside the panel and opening what a row or a peek entry shows.
#pragma once
#include <string>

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
