// The PowerShell command line of the diagnostics export (no system calls).
#pragma once
#include <string>

// A single-quoted PowerShell literal; every character that ends such a string (' and U+2018 to U+201B)
// is doubled.
std::wstring PowerShellLiteral(const std::wstring& text);

// The command line has to fit a buffer of this many units, its terminator included.
const size_t kDiagnosticsCommandLineUnits = 2048;

// "-NoProfile -Command \"<script>\"": the *.log files of the exe folder and the *.dmp files of the crash
// folder, compressed to the ZIP. Empty when the result would not fit kDiagnosticsCommandLineUnits.
std::wstring BuildDiagnosticsCommandLine(const std::wstring& exeFolder, const std::wstring& crashFolder,
                                         const std::wstring& zipPath);
