#!/usr/bin/env bash
# The drawer program (its test build) under Wine with its data folder on a small disk of its own: a
# drawers.ini save that finds one page free, so that the system writes part of it and returns, is
# logged with the cause (112, the disk is full), and the old file stays whole.
#   caskel_full_disk_test.sh BUILD_DIR [SHOT_DIR]
# shellcheck source=tests/Drawer/caskel_test_lib.sh
. "$(dirname "$0")/../caskel_test_lib.sh" "$@"

save=$((0x8000 + 93))  # kTestHookSaveDrawers

# The disk is a small tmpfs over the data folder; where no mount can be made, the test is skipped.
rm -rf "${data:?}"/*
if ! mount -t tmpfs -o size=512k tmpfs "$data" 2>/dev/null; then
  echo "no tmpfs can be mounted here: skipped"
  exit 77
fi
cleanup() { umount "$data" 2>/dev/null; }
trap cleanup EXIT

# A last query of 12,000 characters: the file is larger than what will be left free.
{
  printf '\xef\xbb\xbf[General]\r\nCount=1\r\nLastQuery='
  head -c 12000 /dev/zero | tr '\0' q
  printf '\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n'
} >"$ini"
printf '\xff\xfe' >"$log"  # the log's page has room for every line of this test

start_caskel
wait_started 1
cp "$ini" "$data/../drawers.ini.before"  # as the drawer wrote it at its start
# Everything but one page is taken: the save's first write gets that page and no more.
dd if=/dev/zero of="$data/filler" bs=4096 2>/dev/null
truncate -s -4096 "$data/filler"
probe post "$save" 0 >/dev/null
wait_log 'ini save failed err=' || fail "no line for the failed save"
logtext | grep -F 'ini save failed err=' | grep -qF 'ini save failed err=112' ||
  fail "the failed save logged $(logtext | grep -F 'ini save failed')"
cmp -s "$ini" "$data/../drawers.ini.before" || fail "the old drawers.ini did not stay whole"
[ -e "$ini.tmp" ] && fail "the failed save left drawers.ini.tmp"
rm -f "$data/filler" "$data/../drawers.ini.before"

echo "failures=$failures"
[ "$failures" -eq 0 ]
