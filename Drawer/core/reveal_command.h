// Command lines of the file-manager hand-over, built from paths in one pass with every path quoted.
#pragma once
#include <string>

// RevealTemplate with "{file}" and "{dir}" replaced in one pass, each path inside exactly one
// argument: bare inside an argument the template quotes, the whole argument quoted otherwise.
std::wstring ExpandRevealTemplate(const std::wstring& templ, const std::wstring& file, const std::wstring& dir);
// A folder handler command with "%1" replaced by the path as in ExpandRevealTemplate, "%*" removed,
// and the quoted path appended when there was no "%1".
std::wstring ExpandFolderHandler(const std::wstring& handler, const std::wstring& path);
// The first token of a command line, without its quotes; empty for a blank line.
std::wstring FirstCommandToken(const std::wstring& line);
// The folder "{dir}" stands for: the parent, or the drive root itself for an item directly in it.
std::wstring RevealFolderOf(const std::wstring& path);
