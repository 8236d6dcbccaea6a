// Test stand-in for powershell.exe: does the archive step of the diagnostics script and nothing else.
// From "-Command <script>" it reads each "Get-ChildItem -LiteralPath '<folder>' -Filter <pattern>" and the
// "-DestinationPath '<zip>'" literal (PowerShell single-quoted rules: a doubled quote character stands
// for itself, any of ' and U+2018 to U+201B ends the literal), collects the matching files and, when there
// are any, writes them as stored entries under their file names into the ZIP (replacing it), printing 0.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// An opening quote may be closed by a different character of the set, because both ends are tested
// only through this function.
bool IsQuote(wchar_t c) { return c == L'\'' || (c >= 0x2018 && c <= 0x201B); }

// The literal that starts at script[at] (a quote); `at` moves past it.
bool ReadLiteral(const std::wstring& script, size_t* at, std::wstring* out) {
  // A position that is not on a quote fails with `at` unchanged, and wmain then ends with exit
  // code 1.
  if (*at >= script.size() || !IsQuote(script[*at])) return false;
  ++*at;
  out->clear();
  while (*at < script.size()) {
    wchar_t c = script[*at];
    if (IsQuote(c)) {
      // Looks one character ahead before closing: 'a''b' yields a'b, since the two middle quotes
      // count as one character. In a mixed pair the first is kept.
      if (*at + 1 < script.size() && IsQuote(script[*at + 1])) {
        out->push_back(c);
        *at += 2;
        continue;
      }
      ++*at;
      return true;
    }
    out->push_back(c);
    ++*at;
  }
  // The text ran out before a closing quote, so `out` holds only a partial literal that must not
  // be used.
  return false;
}

// Does not move the caller's position. At "*.log; next" it yields "*.log"; with no delimiter left
// it takes the rest of the text.
std::wstring WordAt(const std::wstring& script, size_t at) {
  size_t end = script.find_first_of(L" ;)}", at);
  return script.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
}

// The reflected CRC-32 that ZIP uses, computed bit by bit without a table; empty data gives 0.
uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is mixed
    // in only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// ZIP fields are little-endian: 0x0800 goes out as 00 08. Bits above the low 16 are dropped.
void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The first call measures and the second fills; passing the length explicitly keeps a terminator
// out of the count.
std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// Appends, so the caller hands in an empty string. Sharing write access lets a file be read that
// another process still has open for writing.
bool ReadWhole(const std::wstring& path, std::string* out) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(f, buffer, sizeof(buffer), &read, nullptr) && read > 0) out->append(buffer, read);
  CloseHandle(f);
  return true;
}

struct Entry {
  std::wstring name;
  std::wstring path;
};

// The whole archive is assembled in memory and the target is created last, so an input that cannot
// be opened leaves an existing ZIP as it was.
bool WriteZip(const std::wstring& zip, const std::vector<Entry>& entries) {
  std::string body, central;
  for (const Entry& e : entries) {
    std::string data;
    if (!ReadWhole(e.path, &data)) return false;
    std::string name = Utf8(e.name);
    // The offset must be taken before this entry's header is appended. After a first entry with a
    // 5-byte name and 10 bytes of data, the second starts at 30 + 5 + 10 = 45.
    uint32_t crc = Crc32(data), offset = static_cast<uint32_t>(body.size());
    Put32(&body, 0x04034b50);
    Put16(&body, 20);
    Put16(&body, 0x0800);  // UTF-8 names
    Put16(&body, 0);       // stored
    Put32(&body, 0);       // time and date
    Put32(&body, crc);
    Put32(&body, static_cast<uint32_t>(data.size()));
    Put32(&body, static_cast<uint32_t>(data.size()));
    Put16(&body, static_cast<uint32_t>(name.size()));
    Put16(&body, 0);
    body += name + data;
    Put32(&central, 0x02014b50);
    Put16(&central, 20);
    Put16(&central, 20);
    Put16(&central, 0x0800);
    Put16(&central, 0);
    Put32(&central, 0);
    Put32(&central, crc);
    Put32(&central, static_cast<uint32_t>(data.size()));
    Put32(&central, static_cast<uint32_t>(data.size()));
    Put16(&central, static_cast<uint32_t>(name.size()));
    Put32(&central, 0);  // extra and comment lengths
    Put32(&central, 0);  // disk, internal attributes
    Put32(&central, 0);  // external attributes
    Put32(&central, offset);
    central += name;
  }
  // The central directory follows the local entries directly, which is why the end record gives
  // body.size() as its offset.
  std::string out = body + central;
  Put32(&out, 0x06054b50);
  Put32(&out, 0);
  Put16(&out, static_cast<uint32_t>(entries.size()));
  Put16(&out, static_cast<uint32_t>(entries.size()));
  Put32(&out, static_cast<uint32_t>(central.size()));
  Put32(&out, static_cast<uint32_t>(body.size()));
  Put16(&out, 0);
  HANDLE f = CreateFileW(zip.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(f, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) && written == out.size();
  CloseHandle(f);
  return ok;
}

}  // namespace

int wmain() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring script;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::wstring(argv[i]) == L"-Command") script = argv[i + 1];
  }
  if (script.empty()) return 1;

  std::vector<Entry> files;
  std::wstring zip;
  const std::wstring kList = L"Get-ChildItem -LiteralPath ";
  const std::wstring kDestination = L"-DestinationPath ";
  // Moves on one character at a time until a marker matches; a literal that was read is skipped
  // whole, so its text is not searched for markers.
  for (size_t at = 0; at < script.size();) {
    if (script.compare(at, kList.size(), kList) == 0) {
      at += kList.size();
      std::wstring folder;
      if (!ReadLiteral(script, &at, &folder)) return 1;
      const std::wstring kFilter = L" -Filter ";
      if (script.compare(at, kFilter.size(), kFilter) != 0) return 1;
      at += kFilter.size();
      std::wstring pattern = WordAt(script, at);
      WIN32_FIND_DATAW found;
      HANDLE find = FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
      if (find != INVALID_HANDLE_VALUE) {
        do {
          if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            files.push_back(Entry{found.cFileName, folder + L"\\" + found.cFileName});
          }
        } while (FindNextFileW(find, &found));
        FindClose(find);
      }
    } else if (script.compare(at, kDestination.size(), kDestination) == 0) {
      at += kDestination.size();
      if (!ReadLiteral(script, &at, &zip)) return 1;
    } else {
      ++at;
    }
  }
  // Finding no files counts as success, but prints nothing and leaves the ZIP alone; the 0 is
  // printed only once an archive was written.
  if (files.empty()) return 0;
  if (zip.empty() || !WriteZip(zip, files)) return 1;
  printf("0\n");
  return 0;
}
