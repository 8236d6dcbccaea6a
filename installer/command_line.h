// The installer's command line and the texts it builds (no system calls).
#pragma once
#include <cstdint>
#include <string>

// The argument text of a full command line: the program path (quoted or not) removed with the blanks
// and control characters after it.
std::wstring ArgumentText(const std::wstring& commandLine);

struct InstallerSwitches {
  bool uninstall = false;
  bool silent = false;
};

// Case-sensitive substring search for the switches anywhere in the argument text.
InstallerSwitches ReadSwitches(const std::wstring& arguments);

// A double quote, the folder, "\", the file name, a double quote.
std::wstring QuotedProgramPath(const std::wstring& folder, const std::wstring& fileName);

// The program path a command line starts with: the quoted text, or everything up to the first blank.
std::wstring CommandLineProgram(const std::wstring& commandLine);

// Two paths of one file as Windows compares them: letters in either case, "/" and "\" alike.
bool SameProgramPath(const std::wstring& a, const std::wstring& b);
