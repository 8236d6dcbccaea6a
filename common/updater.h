// The update check of the tools: the probe thread, the manifest, the download and its digest check.
#pragma once
#include <windows.h>

#include <string>

#include "common/hex_digest.h"
#include "common/update_manifest.h"

// Starts the update probe unless one runs in this process; silent shows nothing unless an update is found.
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

// WinHTTP time-outs of every update request, in milliseconds.
struct UpdateHttpTimeouts {
  int resolve = 10000;
  int connect = 10000;
  int send = 15000;
  int receive = 30000;
};
extern UpdateHttpTimeouts UpdateTimeouts;

// "<local application data>\Orvella\update", or empty when the folder lookup fails.
std::wstring UpdateFolder();
