#!/usr/bin/env bash
# Starts (up DIR) or ends (down DIR) the tests' crash-upload endpoint on 127.0.0.1.
set -u
cmd=$1; dir=$2
here=$(dirname "$(readlink -f "$0")")
case "$cmd" in
  up)
    mkdir -p "$dir"; rm -f "$dir/port" "$dir/requests.log"
    setsid python3 "$here/upload_server.py" "$dir" </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 1 100); do [ -f "$dir/port" ] && exit 0; sleep 0.05; done
    exit 1 ;;
  down)
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null
    rm -f "$dir/pid" ;;
esac
