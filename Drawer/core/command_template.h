// Paths placed into command lines, and the program a command line starts, by the rules of
// CommandLineToArgvW and CreateProcessW.
#pragma once
#include <string>
#include <vector>

struct CommandPlaceholder {
  std::wstring text;  // "{file}", "%1" ...
  std::wstring path;  // what it stands for
  bool remove;        // dropped instead
};

// Replaces every placeholder where it stands, scanning the line once, so that each path lands inside
// exactly one argument: inside an argument the line already quotes it goes in bare (a Windows name
// holds no double quote), and an argument where it stands outside quotes is written again as one
// quoted argument. `any` tells whether a path was placed.
std::wstring PlaceCommandPaths(const std::wstring& line, const std::vector<CommandPlaceholder>& placeholders,
                               bool* any);

// PlaceCommandPaths, then a blank and the quoted path appended when no path was placed: the shell's
// way with an association's command.
std::wstring PlaceOrAppendPath(const std::wstring& command, const std::vector<CommandPlaceholder>& placeholders,
                               const std::wstring& path);
// A file type's open command with "%1" and "%L" standing for the path and "%*" removed.
std::wstring ExpandOpenCommand(const std::wstring& command, const std::wstring& path);

// How program names are looked up: a file that exists, and a bare name found on the search path.
struct ProgramFiles {
  bool (*isFile)(const std::wstring& path);
  std::wstring (*onSearchPath)(const std::wstring& name);  // adds ".exe" when missing; "" when not found
};

// The program CreateProcessW would start for the line: a quoted name, or else the shortest prefix up
// to a blank or tab that names a program, ".exe" added when the name has none. Only full paths
// (drive and root, or UNC) and bare names on the search path count, never the current folder.
// `launchLine` is the line with that name in double quotes when it holds a blank, so the started
// program sees it as one argument. False when nothing is found.
bool ResolveCommandProgram(const std::wstring& line, const ProgramFiles& files, std::wstring* program,
                           std::wstring* launchLine);

// The folders of a PATH value that are full paths; empty and relative entries (".", "bin") would
// search the current folder.
std::wstring FullPathFolders(const std::wstring& searchPath);
