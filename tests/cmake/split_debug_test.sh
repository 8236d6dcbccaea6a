#!/usr/bin/env bash
# The shipped programs carry no debug information: it sits beside each in <name>.debug, which the
# program's debug link names.
#   split_debug_test.sh OBJDUMP OBJCOPY BINDIR PROGRAM...
set -u
objdump=$1 objcopy=$2 bin=$3
shift 3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
for name in "$@"; do
  exe="$bin/$name.exe" debug="$bin/$name.debug"
  sections=$("$objdump" -h "$exe") || { echo "$name.exe: unreadable"; fail=1; continue; }
  if grep -q ' \.debug_' <<<"$sections"; then echo "$name.exe still carries debug sections"; fail=1; fi
  rm -f "$scratch/link"
  "$objcopy" --dump-section .gnu_debuglink="$scratch/link" "$exe" "$scratch/copy.exe" 2>/dev/null
  # The link is the file name, NUL-ended, then a checksum.
  if [ "$(head -c $((${#name} + 6)) "$scratch/link" 2>/dev/null)" != "$name.debug" ]; then
    echo "$name.exe has no debug link to $name.debug"
    fail=1
  fi
  if [ ! -f "$debug" ] || ! "$objdump" -h "$debug" | grep -q ' \.debug_info'; then
    echo "$name.debug missing or without .debug_info"
    fail=1
  fi
done
exit $fail
