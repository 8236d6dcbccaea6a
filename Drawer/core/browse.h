// Folder browsing inside the panel and opening what a row or a peek entry shows.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A folder listing keeps the first this many entries of its order (the cut is logged and shown), of
// at most kListingReadMax names read.
const size_t kListingMax = 50000;
const size_t kListingReadMax = 1000000;
// The bound in force: kListingMax (tests lower it).
extern size_t ListingKeep;
// How long the panel waits for a network folder before it shows it empty.
const unsigned kNetworkListWaitMs = 1500;

// Fills out with the listing of a folder or of "::ThisPC" (emptied first): folders first, then
// names in natural order; hidden and system entries left out. True when the listing was cut.
bool ListLocation(const std::wstring& location, std::vector<std::wstring>& out);

// Benchmarks time a folder listing by stage: called as each stage ends (null: not called).
enum ListingStage { kListingRead, kListingOrder, kListingPaths };
extern void (*ListingStageDone)(int stage);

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
