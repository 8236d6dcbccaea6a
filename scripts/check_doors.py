#!/usr/bin/env python3
"""The doors to the platform: each call below that takes a user's path or item is made only in the files
listed for it. Prints FILE:LINE for every other use and exits 1 when there is one.
    scripts/check_doors.py [ROOT]   (default: the checkout this script is in)
Only the programs' sources are read (tests may call what they like); comments are ignored."""
import pathlib
import re
import sys

# The doors of each tool.
DRAWER_FILES = ["Drawer/core/file_system.cpp", "Drawer/core/file_copy.cpp"]
DRAWER_SHELL = ["Drawer/core/shell_items.cpp"]
BAR_DOOR = ["tabsbar/shell_items.cpp"]
# Files that touch only the programs' own data (logs, crash dumps, updates, screenshots), no user's path.
OWN_DATA = ["common/crash_dumps.cpp", "common/crash_upload.cpp", "common/hub.cpp", "common/updater.cpp",
            "common/file_digest.cpp", "common/diagnostics.cpp", "tabsbar/bar_log.cpp", "tabsbar/shot_mode.cpp",
            "Drawer/preview/decode_client.cpp"]  # the decode helper's program and pipe
# The platform's picture codecs, run on a user's bytes only inside the decode helper process.
CODECS = ["Drawer/preview/image_decode.cpp"]
# The document reader of the search, built into tools that do not link the drawer's file door.
DOCUMENT_READER = ["Drawer/search/document_read_win.cpp"]

FILE_SYSTEM = DRAWER_FILES + BAR_DOOR + OWN_DATA
ICONS = ["Drawer/window/icon_cache.cpp"] + BAR_DOOR

# call (a name, or a regular expression) -> the files allowed to make it
DOORS = {
    "CreateFileW": FILE_SYSTEM + DOCUMENT_READER,
    "CreateFile2": FILE_SYSTEM,
    "DeleteFileW": FILE_SYSTEM,
    "RemoveDirectoryW": FILE_SYSTEM,
    "CreateDirectoryW": FILE_SYSTEM,
    "MoveFileW": FILE_SYSTEM,
    "MoveFileExW": FILE_SYSTEM,
    "CopyFileW": FILE_SYSTEM,
    "CopyFileExW": FILE_SYSTEM,
    "ReplaceFileW": FILE_SYSTEM,
    "FindFirstFileW": FILE_SYSTEM,
    "FindFirstFileExW": FILE_SYSTEM,
    "GetFileAttributesW": FILE_SYSTEM,
    "GetFileAttributesExW": FILE_SYSTEM,
    "SetFileAttributesW": FILE_SYSTEM,
    "_wfopen": FILE_SYSTEM,
    "SHParseDisplayName": DRAWER_SHELL,
    "SHSimpleIDListFromPath": DRAWER_SHELL,
    "ILCreateFromPathW": DRAWER_SHELL,
    r"->\s*ParseDisplayName": DRAWER_SHELL,
    "SHCreateItemFromParsingName": DRAWER_SHELL + ["Drawer/preview/visual_sources.cpp"],
    "SHFileOperationW": DRAWER_SHELL,
    "CLSID_FileOperation": DRAWER_SHELL,
    "SHOpenFolderAndSelectItems": DRAWER_SHELL,
    "ShellExecuteW": DRAWER_SHELL + BAR_DOOR + ["common/diagnostics.cpp"],
    "ShellExecuteExW": DRAWER_SHELL + BAR_DOOR + ["common/diagnostics.cpp"],
    "GetUIObjectOf": DRAWER_SHELL + ["Drawer/window/shell_menu.cpp"],
    "DoDragDrop": ["Drawer/core/drop_target.cpp"],
    "CLSID_ShellLink": ["Drawer/core/history.cpp"],
    # kinds' icons by a made-up name (SHGFI_USEFILEATTRIBUTES) in the peek
    "SHGetFileInfoW": ICONS + ["Drawer/preview/peek_paint_parts.cpp"],
    "ExtractIconExW": ICONS,
    "ExtractIconW": ICONS,
    "ExtractAssociatedIconW": ICONS,
    "PrivateExtractIconsW": ICONS,
    "SHDefExtractIconW": ICONS,
    "CreateDecoderFromStream": CODECS,
    "CreateDecoderFromFilename": CODECS,
    "CreateDecoderFromFileHandle": CODECS,
    "GdipCreateBitmapFromStream": CODECS,
    "GdipCreateBitmapFromFile": CODECS,
    "GdipLoadImageFromStream": CODECS,
    "GdipLoadImageFromFile": CODECS,
    r"Bitmap::FromStream": CODECS,
    r"Bitmap::FromFile": CODECS,
}

SOURCES = ["Drawer", "tabsbar", "common"]


def code_lines(text):
    """The lines with comments blanked (line numbers kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return [re.sub(r"(^|[^:\"])//.*$", r"\1", line) for line in text.split("\n")]


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    patterns = [(call, re.compile(call if "\\" in call else r"\b" + call + r"\b"), set(allowed))
                for call, allowed in DOORS.items()]
    found = 0
    for folder in SOURCES:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            name = path.relative_to(root).as_posix()
            for number, line in enumerate(code_lines(path.read_text(errors="replace")), 1):
                for call, pattern, allowed in patterns:
                    if name not in allowed and pattern.search(line):
                        print(f"{name}:{number}: {call.replace(chr(92), '')} outside its door: {line.strip()}")
                        found += 1
    if found:
        print(f"check_doors: {found} call(s) outside their doors")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
