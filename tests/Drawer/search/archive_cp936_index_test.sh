#!/usr/bin/env bash
# The file_index tool under Wine with code page 936 over a ZIP that bsdtar wrote with GBK names and
# no UTF-8 flag ("目录.txt" and "学习.txt", whose bytes are also valid UTF-8 below U+0800): the archive
# index holds them by their Chinese names and a search for 目录 finds the archive.
#   archive_cp936_index_test.sh BUILD_DIR   (run with LANG=zh_CN.UTF-8)
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$1"
tree=$drive_c/cp936_tree
work=$drive_c/cp936_work
src=$(mktemp -d)
rm -rf "$tree" "$work"
mkdir -p "$tree" "$work"
trap 'rm -rf "$tree" "$work" "$src"' EXIT
tool() { (cd "$work" && wine 'T:\file_index.exe' "$@" </dev/null 2>/dev/null | tr -d '\r'); }

printf x >"$src/目录.txt"
printf y >"$src/学习.txt"
(cd "$src" && LC_ALL=C.UTF-8 bsdtar --format zip --options zip:hdrcharset=CP936 -cf "$tree/gbk.zip" 目录.txt 学习.txt)

# The archive's listing in archindex.bin holds the Chinese names; a search for either word finds the
# archive whose listing holds it.
tool 'C:\cp936_tree' >/dev/null
listing=$(grep -a 'gbk.zip' "$work/archindex.bin" | cut -f3 | tr '\037' '\n')
echo "listing: $listing"
[ "$listing" = "$(printf '学习.txt\n目录.txt')" ] || fail "archindex.bin lists '$listing'"
for word in 目录 学习; do
  found=$(tool 'C:\cp936_tree' --query "$word")
  echo "$word: $found"
  [ "$found" = 'C:\cp936_tree\gbk.zip' ] || fail "a search for $word found '$found'"
done

echo "failures=$failures"
[ "$failures" -eq 0 ]
