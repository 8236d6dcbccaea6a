// The update check of the tools: the probe thread, the manifest, the download and its digest check.
#pragma once
#include <windows.h>

#include <string>

#include "common/hex_digest.h"
#include "common/update_manifest.h"

// Starts the update probe unless one runs in this process; silent shows nothing unless an update is found.
// A manual check made while a probe runs says so in a box of its own.
void StartUpdateProbeOnce(bool silent);
// True while a probe thread of this process exists.
bool UpdateProbeRunning();
// The version of a downloaded, verified update waiting to be installed; empty when none is ready.
std::wstring GetReadyUpdateVersion();

// Fetches the manifest and compares its digest with InstalledSha; publishes the found update.
UpdateCheckResult CheckUpdateManifest();
// Downloads the found update into the update folder and checks its digest; Ready publishes the path.
UpdateDownloadResult DownloadUpdate();
// Starts the ready update after hashing it once more; false when none is ready, the digest changed or
// the start failed.
bool LaunchReadyUpdate();

// Time-outs of every update request, in milliseconds. `receive` bounds the wait for the response and for
// each piece of its body (a server that stops sending); `manifest` bounds a whole manifest fetch and
// `total` a whole download, from its start.
struct UpdateHttpTimeouts {
  int resolve = 10000;
  int connect = 10000;
  int send = 15000;
  int receive = 30000;
  int manifest = 45000;
  int total = 600000;
};
extern UpdateHttpTimeouts UpdateTimeouts;

// A download larger than this (announced or received) fails before its digest is checked.
extern uint64_t UpdateDownloadLimit;
const uint64_t kUpdateDownloadLimit = 128ull << 20;

// "<local application data>\Orvella\update", or empty when the folder lookup fails.
std::wstring UpdateFolder();
