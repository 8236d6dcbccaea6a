/*
 * Builds one PowerShell script from three paths with two layers of quoting: each path becomes a
 * PowerShell literal, then the whole script becomes one command-line argument. Reading undoes the
 * layers from the outside in, so the argument quoting has to come last.
 */
#include "common/diagnostics_script.h"

#include "common/command_line_quote.h"

namespace {

bool EndsSingleQuotedString(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

}  // namespace

std::wstring PowerShellLiteral(const std::wstring& text) {
  std::wstring out = L"'";
  for (wchar_t c : text) {
    out.push_back(c);
    // The folder D:\it's becomes 'D:\it''s'.
    if (EndsSingleQuotedString(c)) out.push_back(c);
  }
  out.push_back(L'\'');
  return out;
}

std::wstring BuildDiagnosticsCommandLine(const std::wstring& exeFolder, const std::wstring& crashFolder,
                                         const std::wstring& zipPath) {
  std::wstring exe = PowerShellLiteral(exeFolder);
  std::wstring crash = PowerShellLiteral(crashFolder);
  // @(...) keeps $f an array even for a single file, so += appends to it instead of joining
  // strings. With no files, Compress-Archive is skipped.
  std::wstring script =
      L"$f=@(Get-ChildItem -LiteralPath " + exe +
      L" -Filter *.log -File -ErrorAction SilentlyContinue | ForEach-Object { $_.FullName }); "
      L"if (Test-Path -LiteralPath " + crash + L") { $f+=@(Get-ChildItem -LiteralPath " + crash +
      L" -Filter *.dmp -File -ErrorAction SilentlyContinue | ForEach-Object { $_.FullName }) }; "
      L"if ($f.Count -gt 0) { Compress-Archive -LiteralPath $f -DestinationPath " + PowerShellLiteral(zipPath) +
      L" -Force; Write-Output $LASTEXITCODE }";
  std::wstring line = L"-NoProfile -Command " + QuoteCommandLineArgument(script);
  if (line.size() + 1 > kDiagnosticsCommandLineUnits) return std::wstring();
  return line;
}
