/*
 * Answers the questions of the kind rules from the running system: the installed WIC decoders, the
 * registry's shell handlers and a file's first bytes. ClassifyPreviewKind bundles these answers as
 * a pointer and two callbacks and leaves the decision to ClassifyPreviewKindWith. The extension
 * list and the handler answers live in function statics until the process ends, so a decoder or
 * handler installed later goes unnoticed. The handler map has no lock, so its callers must stay on
 * one thread.
 */
#include "Drawer/preview/preview_kind.h"

#include <windows.h>
#include <wincodec.h>

#include <map>

#include "Drawer/core/access_time.h"
#include "Drawer/core/file_types.h"
#include "Drawer/preview/image_decode.h"
#include "Drawer/preview/preview_kind_rules.h"
#include "Drawer/preview/preview_rules.h"

namespace {

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// Without a factory or an enumerator the list stays as it came, so the base extensions still work.
void AppendInstalledDecoders(std::vector<std::wstring>& list) {
  IWICImagingFactory* factory = SharedWicFactory();
  if (!factory) return;
  IEnumUnknown* components = nullptr;
  if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &components)) ||
      !components) {
    return;
  }
  IUnknown* unknown = nullptr;
  ULONG got = 0;
  // One component per round, released and cleared before the next; the cap of 512 ends the loop
  // even if the enumerator never does.
  for (int guard = 0; guard < 512 && components->Next(1, &unknown, &got) == S_OK && unknown; ++guard) {
    IWICBitmapDecoderInfo* info = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(&info))) && info) {
      UINT length = 0;
      // The first call passes no buffer and only learns the length, the second fills the text.
      if (SUCCEEDED(info->GetFileExtensions(0, nullptr, &length)) && length >= 1 && length <= 1999) {
        std::wstring text(length, L'\0');
        UINT actual = 0;
        if (SUCCEEDED(info->GetFileExtensions(length, text.data(), &actual))) {
          // Cut at the terminator, which would otherwise stick to the last extension and keep it
          // from ever matching.
          text.resize(wcsnlen(text.c_str(), length));
          AppendDecoderExtensions(text, list);
        }
      }
      info->Release();
    }
    unknown->Release();
    unknown = nullptr;
  }
  components->Release();
}

bool KeyOpens(const std::wstring& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Either key is enough; only its existence is tested, not whether the handler behind it loads.
bool HasHandlerUnder(const std::wstring& name) {
  return KeyOpens(name + L"\\shellex\\{e357fccd-a995-4576-b01f-234630154e96}") ||
         KeyOpens(name + L"\\shellex\\{bb2e617c-0920-11d1-9a0b-00c04fc2d6c1}");
}

bool ThumbnailHandlerAnswer(const std::wstring& extension) { return HasShellThumbnailHandler(extension); }

}  // namespace

const std::vector<std::wstring>& ImageExtensionList() {
  static const std::vector<std::wstring> list = [] {
    std::vector<std::wstring> l;
    for (const wchar_t* e : kBaseImageExtensions) l.push_back(e);
    AppendInstalledDecoders(l);
    return l;
  }();
  return list;
}

bool HasShellThumbnailHandler(const std::wstring& extension) {
  static std::map<std::wstring, bool> answers;
  // Folded first, so "PNG" and "png" share one kept answer; a negative answer is kept as well.
  std::wstring ext = LowerAscii(extension);
  auto it = answers.find(ext);
  if (it != answers.end()) return it->second;
  bool answer = false;
  if (!IsThumbnailExcluded(ext) && !ext.empty()) {
    std::wstring dotted = L"." + ext;
    wchar_t progId[256] = {};
    // One character is held back for the terminator. A longer ProgID makes the read fail and
    // counts as none.
    DWORD bytes = sizeof(progId) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, dotted.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, progId, &bytes) !=
        ERROR_SUCCESS) {
      progId[0] = 0;
    }
    progId[255] = 0;
    // A handler can be registered under the extension itself or under its ProgID.
    answer = HasHandlerUnder(dotted) || (progId[0] && HasHandlerUnder(progId));
  }
  answers[ext] = answer;
  return answer;
}

bool IsZipBasedCdr(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  if (dot == std::wstring::npos) return false;
  std::wstring ext = LowerAscii(path.substr(dot + 1));
  if (ext != L"cdr" && ext != L"cdrx") return false;
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  unsigned char head[4] = {};
  DWORD got = 0;
  // These four bytes are the signature of a ZIP local file header; a shorter file fails on the
  // count.
  bool zip = ReadFile(file, head, 4, &got, nullptr) && got == 4 && head[0] == 0x50 && head[1] == 0x4B &&
             head[2] == 0x03 && head[3] == 0x04;
  CloseHandle(file);
  return zip;
}

int32_t ClassifyPreviewKind(const std::wstring& path) {
  PreviewKindSources sources;
  sources.imageExtensions = &ImageExtensionList();
  sources.hasThumbnailHandler = ThumbnailHandlerAnswer;
  sources.isZipBasedCdr = IsZipBasedCdr;
  return ClassifyPreviewKindWith(path, sources);
}
