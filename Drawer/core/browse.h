// Folder browsing inside the panel and opening what a row or a peek entry shows.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A folder listing stops after this many entries (the rest is logged as cut).
const size_t kListingMax = 50000;
// How long the panel waits for a network folder before it shows it empty.
const unsigned kNetworkListWaitMs = 1500;

// Fills out with the listing of a folder or of "::ThisPC" (emptied first): folders first, then
// names in natural order; hidden and system entries left out.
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

// Hands an item to the shell: on success counts the open and retracts the panel; on failure logs
// "open failed err=N path=..." and leaves the panel as it is. True when the shell took it.
bool OpenItem(const std::wstring& path);
