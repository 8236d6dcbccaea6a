#!/usr/bin/env bash
# Starts (up DIR [SCRIPT]) or ends (down DIR) a test server on 127.0.0.1: the crash-upload endpoint, or
# the server script named.
set -u
cmd=$1; dir=$2; script=${3:-upload_server.py}
here=$(dirname "$(readlink -f "$0")")
case "$cmd" in
  up)
    mkdir -p "$dir"; rm -f "$dir/port" "$dir/requests.log"
    setsid python3 "$here/$script" "$dir" </dev/null >"$dir/server.log" 2>&1 &
    echo $! >"$dir/pid"
    for _ in $(seq 1 100); do [ -f "$dir/port" ] && exit 0; sleep 0.05; done
    exit 1 ;;
  down)
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null
    rm -f "$dir/pid" ;;
esac
