/*
 * Turns paths into shell item ID lists and gives those to the shell for selecting, recycling and
 * data objects, while the two open functions pass names to ShellExecuteW. ExactItemIdList is the
 * base: it makes a list for one path and, for file-system paths, keeps it only if it reads back as
 * that path. ShellItemsOf does this for a whole selection and adds the shortcut check. The caller
 * owns the lists it gets and frees them with FreeShellItems, after the last use of any child ID,
 * because those point into the lists.
 */
#include "Drawer/core/shell_items.h"

#include <shellapi.h>
#include <shobjidl.h>

#include "Drawer/core/action_errors.h"
#include "Drawer/core/command_launch.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/shell_link_file.h"
#include "common/long_path.h"

namespace {

// The size test comes first because the characters at 0 to 2 are read. Names starting with \\? or
// \\. do not count, so ExactItemIdList sends them down the parsing-name branch without the
// read-back.
bool IsFileSystemPath(const std::wstring& path) {
  bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
  bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.';
  return drive || share;
}

// Whether the list stands for exactly `path`: the shell's file-system path of it, read back.
bool HoldsExactly(PCIDLIST_ABSOLUTE list, const std::wstring& path) {
  // Large enough for the longest path Windows allows, so a long name is not refused for want of
  // room. The resize then cuts the string at its terminator.
  std::wstring back(32768, L'\0');
  if (!SHGetPathFromIDListEx(list, &back[0], static_cast<DWORD>(back.size()), GPFIDL_DEFAULT)) return false;
  back.resize(wcslen(back.c_str()));
  // Ordinal and ignoring case: a difference in case still counts as the same item, a lost final
  // dot does not.
  return CompareStringOrdinal(back.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL;
}

void LogRefusal(const wchar_t* what, DWORD error, const std::wstring& path) {
  AppendLogLine(std::wstring(what) + L" failed err=" + std::to_wstring(error) + L" path=" + path);
}

// The names ending in a dot or a blank, in the form the older file operation reaches them by.
std::wstring OperationNames(const std::vector<std::wstring>& targets) {
  std::wstring from;
  for (const std::wstring& t : targets) {
    // pFrom takes names that each end in a zero, with one more zero after the last: A and B become
    // A, 0, B, 0, 0.
    from += ExactPathForm(t);
    from.push_back(L'\0');
  }
  from.push_back(L'\0');
  return from;
}

// The operation engine; false where it is not implemented.
bool DeleteWithFileOperation(const std::vector<PIDLIST_ABSOLUTE>& lists, HRESULT* result) {
  IFileOperation* op = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&op));
  if (FAILED(hr) || !op) {
    *result = hr;
    return false;
  }
  // FOF_ALLOWUNDO is what sends the items to the bin. FOF_WANTNUKEWARNING still warns, despite
  // FOF_NOCONFIRMATION, when an item would be destroyed instead.
  hr = op->SetOperationFlags(FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI | FOF_WANTNUKEWARNING);
  for (size_t i = 0; SUCCEEDED(hr) && i < lists.size(); ++i) {
    IShellItem* item = nullptr;
    hr = SHCreateItemFromIDList(lists[i], IID_PPV_ARGS(&item));
    if (SUCCEEDED(hr)) {
      hr = op->DeleteItem(item, nullptr);
      item->Release();
    }
  }
  if (SUCCEEDED(hr)) hr = op->PerformOperations();
  // PerformOperations can succeed although part of the work was cancelled, so the abort flag is
  // asked for separately and turned into a failure.
  BOOL aborted = FALSE;
  if (SUCCEEDED(hr) && SUCCEEDED(op->GetAnyOperationsAborted(&aborted)) && aborted) hr = E_ABORT;
  op->Release();
  *result = hr;
  // Any other failure counts as handled, so the caller does not run the older operation over items
  // this one may already have moved.
  return hr != E_NOTIMPL;
}

}  // namespace

DWORD ExactItemIdList(const std::wstring& path, PIDLIST_ABSOLUTE* list) {
  *list = nullptr;
  if (path.empty()) return ERROR_INVALID_NAME;
  if (!IsFileSystemPath(path)) {
    // A virtual location is known by its parsing name only.
    HRESULT hr = SHParseDisplayName(path.c_str(), nullptr, list, 0, nullptr);
    return SUCCEEDED(hr) && *list ? 0 : ERROR_FILE_NOT_FOUND;
  }
  // The shell parses a name that ends in "." or " " as its look-alike without them: such a name gets a
  // list made from the name as it stands, and either is taken only when it reads back as the name.
  PIDLIST_ABSOLUTE made = nullptr;
  if (!HasPartEndingInDotOrBlank(path.c_str())) {
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &made, 0, nullptr))) made = nullptr;
  } else if (PathAttributes(path) != INVALID_FILE_ATTRIBUTES) {
    made = SHSimpleIDListFromPath(path.c_str());
  } else {
    return ERROR_FILE_NOT_FOUND;
  }
  if (!made) return ERROR_FILE_NOT_FOUND;
  if (!HoldsExactly(made, path)) {
    ILFree(made);
    return kErrorNameNotExact;
  }
  *list = made;
  return 0;
}

DWORD ShellItemsOf(const std::vector<std::wstring>& paths, std::vector<PIDLIST_ABSOLUTE>* lists,
                   std::wstring* refused) {
  lists->clear();
  for (const std::wstring& p : paths) {
    // The shortcut check runs before the shell is given the path at all.
    DWORD error = IsShellLinkPath(p) ? ShellLinkRefusal(p) : 0;
    PIDLIST_ABSOLUTE list = nullptr;
    if (!error) error = ExactItemIdList(p, &list);
    if (error) {
      // Frees the lists made so far, so a refusal leaves the caller an empty vector and nothing to
      // release.
      FreeShellItems(lists);
      *refused = p;
      return error;
    }
    lists->push_back(list);
  }
  return 0;
}

void FreeShellItems(std::vector<PIDLIST_ABSOLUTE>* lists) {
  for (PIDLIST_ABSOLUTE list : *lists) ILFree(list);
  lists->clear();
}

IShellItem* ExactShellItem(const std::wstring& path) {
  PIDLIST_ABSOLUTE list = nullptr;
  if (ExactItemIdList(path, &list) != 0) return nullptr;
  IShellItem* item = nullptr;
  if (FAILED(SHCreateItemFromIDList(list, IID_PPV_ARGS(&item)))) item = nullptr;
  ILFree(list);
  return item;
}

// Through the item array, else through the items' common parent.
IDataObject* ShellDataObject(const std::vector<PIDLIST_ABSOLUTE>& lists) {
  if (lists.empty()) return nullptr;
  IDataObject* data = nullptr;
  IShellItemArray* items = nullptr;
  if (SUCCEEDED(SHCreateShellItemArrayFromIDLists(static_cast<UINT>(lists.size()),
                                                  const_cast<PCIDLIST_ABSOLUTE_ARRAY>(
                                                      reinterpret_cast<const PCIDLIST_ABSOLUTE*>(lists.data())),
                                                  &items))) {
    if (FAILED(items->BindToHandler(nullptr, BHID_DataObject, IID_IDataObject, reinterpret_cast<void**>(&data)))) {
      data = nullptr;
    }
    items->Release();
  }
  if (data) return data;
  IShellFolder* parent = nullptr;
  PCUITEMID_CHILD first = nullptr;
  if (FAILED(SHBindToParent(lists[0], IID_IShellFolder, reinterpret_cast<void**>(&parent), &first))) return nullptr;
  std::vector<PCUITEMID_CHILD> children;
  PIDLIST_ABSOLUTE folder = ILClone(lists[0]);
  if (folder) {
    ILRemoveLastID(folder);
    for (PIDLIST_ABSOLUTE list : lists) {
      PIDLIST_ABSOLUTE up = ILClone(list);
      if (!up) continue;
      ILRemoveLastID(up);
      // GetUIObjectOf reads each child ID relative to one folder, so only items with the same
      // parent as the first can be passed along.
      if (ILIsEqual(up, folder)) children.push_back(ILFindLastID(list));
      ILFree(up);
    }
    ILFree(folder);
  }
  if (FAILED(parent->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(), IID_IDataObject,
                                   nullptr, reinterpret_cast<void**>(&data)))) {
    data = nullptr;
  }
  parent->Release();
  return data;
}

DWORD ShellOpen(HWND owner, const std::wstring& path) {
  if (IsShellLinkPath(path)) {
    if (DWORD refused = ShellLinkRefusal(path)) return refused;
  }
  bool inexact = HasPartEndingInDotOrBlank(path.c_str());
  if (ShellWouldRewriteName(path)) {
    // The type's own command is given the name in the form that reaches it exactly.
    DWORD code = OpenWithTypeCommand(inexact ? ExactPathForm(path) : path);
    // For an inexact name a missing association means that no command could be given the exact
    // form, so the name is reported as the cause.
    return inexact && code == SE_ERR_NOASSOC ? kErrorNameNotExact : code;
  }
  INT_PTR code = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success and an error code otherwise; the handle type
  // is only historical.
  return code > 32 ? 0 : static_cast<DWORD>(code);
}

DWORD ShellOpenFolder(HWND owner, const std::wstring& folder) {
  // Such a name is refused before the shell sees it, since the shell could open the folder without
  // the final dot or blank.
  DWORD error = HasPartEndingInDotOrBlank(folder.c_str()) ? kErrorNameNotExact : 0;
  if (!error) {
    INT_PTR code = reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (code <= 32) error = static_cast<DWORD>(code);
  }
  if (error) LogRefusal(L"open folder", error, folder);
  return error;
}

DWORD ShellSelectItems(const std::vector<std::wstring>& paths) {
  std::vector<PIDLIST_ABSOLUTE> lists;
  std::wstring refused;
  DWORD error = ShellItemsOf(paths, &lists, &refused);
  if (error) {
    LogRefusal(L"reveal", error, refused);
    return error;
  }
  if (lists.empty()) return 0;
  // This value stands when ILClone returns null and the block below is skipped.
  HRESULT hr = E_OUTOFMEMORY;
  PIDLIST_ABSOLUTE folder = ILClone(lists[0]);
  if (folder) {
    ILRemoveLastID(folder);
    std::vector<PCUITEMID_CHILD> children;
    // Only the last ID of each list is passed, read relative to the first item's parent, so all
    // paths must lie in that one folder.
    for (PIDLIST_ABSOLUTE list : lists) children.push_back(ILFindLastID(list));
    hr = SHOpenFolderAndSelectItems(folder, static_cast<UINT>(children.size()), children.data(), 0);
    ILFree(folder);
  }
  FreeShellItems(&lists);
  if (FAILED(hr)) {
    LogRefusal(L"reveal", static_cast<DWORD>(hr), paths[0]);
    return static_cast<DWORD>(hr);
  }
  return 0;
}

// ShellItemsOf runs first for both ways of deleting, so one refused name stops the whole request
// before anything is moved.
DWORD DeleteToRecycleBin(HWND window, const std::vector<std::wstring>& targets) {
  std::vector<PIDLIST_ABSOLUTE> lists;
  std::wstring refused;
  DWORD error = ShellItemsOf(targets, &lists, &refused);
  if (error) {
    LogRefusal(L"delete", error, refused);
    return error;
  }
  HRESULT hr = S_OK;
  bool engine = DeleteWithFileOperation(lists, &hr);
  // Both ways are done with the lists here: the engine has finished, and the fallback works from
  // names.
  FreeShellItems(&lists);
  if (engine) {
    wchar_t line[80];
    wsprintfW(line, L"delete hr=0x%08lX items=%u", static_cast<unsigned long>(hr), static_cast<unsigned>(targets.size()));
    AppendLogLine(line);
    return SUCCEEDED(hr) ? 0 : static_cast<DWORD>(hr);
  }
  std::wstring from = OperationNames(targets);
  SHFILEOPSTRUCTW op = {};
  op.hwnd = window;
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
  // Where this older operation is the only one (Wine), its bin takes no long form and would ask about
  // each such name in a window of its own: the warning is kept for the usual names only.
  bool longForm = false;
  for (const std::wstring& t : targets) longForm = longForm || HasPartEndingInDotOrBlank(t.c_str());
  if (!longForm) op.fFlags |= FOF_WANTNUKEWARNING;
  int rc = SHFileOperationW(&op);
  wchar_t line[96];
  wsprintfW(line, L"delete fallback rc=%d aborted=%d items=%u", rc, op.fAnyOperationsAborted ? 1 : 0,
            static_cast<unsigned>(targets.size()));
  AppendLogLine(line);
  // A nonzero rc is passed on as it is; SHFileOperationW has codes of its own that are not all
  // system errors. A zero rc with the abort flag set becomes ERROR_CANCELLED.
  return rc != 0 ? static_cast<DWORD>(rc) : op.fAnyOperationsAborted ? ERROR_CANCELLED : 0;
}
