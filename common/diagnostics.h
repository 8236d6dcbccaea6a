// The diagnostics export: the tool's logs and the crash dumps packed into a ZIP on the desktop.
#pragma once
#include <string>

// Runs PowerShell (by its full system path) and waits for it up to 30 s; reports nothing to the user.
void ExportDiagnostics();

// The ZIP path for the desktop folder and the local time, "<desktop>\<tool>-Diag-YYYYMMDD-HHMM.zip" (the
// localized form); empty when it does not fit 260 units.
std::wstring DiagnosticsZipPath(const std::wstring& desktop);
