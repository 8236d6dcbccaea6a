// Starting command lines as process creation does, and opening a file through its type's command.
#pragma once
#include <windows.h>

#include <string>

// The program of a command line (ResolveCommandProgram over the file system and PATH, never the
// current folder) and the line to start it with.
bool FindLaunchProgram(const std::wstring& line, std::wstring* program, std::wstring* launchLine);
// Starts the program with the line and does not wait: 0 and the process id, or the error.
DWORD StartProgram(const std::wstring& program, const std::wstring& launchLine, DWORD* pid);

// True when the shell would open another file than the one named: it expands environment
// variables in the name (Wine does so whatever it is asked), and drops a last dot or blank of a part of
// the path whatever form it is given.
bool ShellWouldRewriteName(const std::wstring& path);
// Opens the file with its type's open command, the path as exactly one argument: 0, or
// SE_ERR_NOASSOC when the type has no command, or the error of the start.
DWORD OpenWithTypeCommand(const std::wstring& path);
