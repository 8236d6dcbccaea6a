// Command-line arguments quoted by the rules CommandLineToArgvW undoes.
#pragma once
#include <string>

// The argument wrapped in double quotes; backslashes before a quote (or the closing quote) doubled and
// each embedded quote escaped, so CommandLineToArgvW gives the text back unchanged.
std::wstring QuoteCommandLineArgument(const std::wstring& argument);
