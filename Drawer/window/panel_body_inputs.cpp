/*
 * Holds the single definition of the globals the body painter reads; only IndexRunning is atomic,
 * the others are plain variables without a lock.
 */
#include "Drawer/window/panel_body_inputs.h"

std::atomic<bool> IndexRunning{false};
IndexProgressRecord IndexProgress;
ContentProgressRecord ContentProgress;
uint32_t LastProgressTick = 0;
std::vector<std::wstring> RowLabels;
std::unordered_set<std::wstring> ArchiveHitSet;
std::unordered_set<std::wstring> BodyHitSet;
std::wstring PeekFolder;
PeekStateRecord PeekState;
std::vector<std::wstring> PeekEntries;
std::vector<std::wstring> PeekBackStack;
bool FilesDraggedOver = false;
