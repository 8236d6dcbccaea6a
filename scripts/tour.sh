#!/usr/bin/env bash
# A tour for the eyes: installs the suite in a prefix of its own at each DPI and UI language, puts a
# desktop of every kind and nine drawers in place, starts the drawer's test build, opens each drawer,
# browse, This PC, each search view and one peek of each kind, and writes one contact sheet per DPI and
# language: build/tour/sheet-<dpi>-<lang>.png (each frame kept beside it in build/tour/<dpi>-<lang>/).
#   scripts/tour.sh [DPI...]        (default 96 144 192; TOUR_LANGS="en zh" by default)
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
out=$root/build/tour
dpis=${*:-96 144 192}
langs=${TOUR_LANGS:-en zh}
scripts/build.sh programs >/dev/null || exit 1
cmake --build build/win --target CaskelTestBuild caskel_probe >/dev/null || exit 1
mkdir -p "$out"

# The desktop: one or more files of every kind the drawers sort, Chinese names among them.
make_desktop() {
  local desk=$1 docs=tests/Drawer/search/documents prev=tests/Drawer/preview/documents
  mkdir -p "$desk/Project notes/inner" "$desk/照片" "$desk/A folder with a rather long name for its row"
  cp "$prev/page.docx" "$desk/Quarterly report.docx"
  cp "$prev/sheet.xlsx" "$desk/预算 2026.xlsx"
  cp "$prev/slide.pptx" "$desk/Launch slides.pptx"
  cp "$docs/manual-gs.pdf" "$desk/User manual.pdf"
  cp "$docs/letter.rtf" "$desk/letter.rtf"
  printf 'Meeting notes\r\nAgenda: budget, hiring, launch date.\r\n会议记录：预算、招聘、发布日期。\r\n' >"$desk/notes.txt"
  printf 'int main() { return 0; }\n' >"$desk/main.cpp"
  cp "$prev/thumb.jpg" "$desk/holiday.jpg"
  convert -size 640x400 gradient:'#3070c0-#f0c040' "$desk/sunset.png" 2>/dev/null
  convert -size 300x300 xc:'#40a040' -fill white -draw 'circle 150,150 150,40' "$desk/风景.bmp" 2>/dev/null
  cp "$prev/names.zip" "$desk/Archive of names.zip"
  head -c 4000 /dev/zero >"$desk/song.mp3"
  head -c 8000 /dev/zero >"$desk/clip.mp4"
  head -c 2048 /dev/zero >"$desk/setup.exe"
  head -c 512 /dev/zero >"$desk/data.bin"
  printf 'x' >"$desk/a file whose name goes on and on well past what the row can hold.dat"
  printf '[InternetShortcut]\r\nURL=http://127.0.0.1/\r\n' >"$desk/Home page.url"
  printf 'a' >"$desk/Project notes/a.txt"
  printf 'b' >"$desk/Project notes/inner/b.txt"
  cp "$desk/sunset.png" "$desk/照片/sunset copy.png"
  (cd "$desk/Project notes" && tar cf "$desk/backup.tar" . 2>/dev/null)
}

# Nine drawers, named in the UI language.
write_ini() {
  local ini=$1 lang=$2 names i
  if [ "$lang" = zh ]; then
    names=(收件箱 文档 图片 音视频 压缩包 应用 快捷方式 文件夹 其他)
  else
    names=(Inbox Documents Images "Audio & video" Archives Programs Shortcuts Folders Other)
  fi
  {
    printf '[General]\r\nCount=9\r\n'
    for i in 0 1 2 3 4 5 6 7 8; do printf '[D%d]\r\nName=%s\r\nCat=%d\r\n' "$i" "${names[$i]}" $((i - 1)); done
  } | iconv -f UTF-8 -t UTF-16 >"$ini"
}

tour_one() {
  local dpi=$1 lang=$2 dir=$out/$1-$2 frames=$out/$1-$2/frames
  local locale=en_US.UTF-8
  [ "$lang" = zh ] && locale=zh_CN.UTF-8
  echo "== tour at $dpi dpi, $lang"
  export LANG=$locale LC_ALL=$locale
  tests/wine/testenv up "$dir/env" "$root/build/win/bin" || return 1
  # shellcheck disable=SC1091
  . "$dir/env/env.sh"
  rm -rf "$frames"; mkdir -p "$frames"
  local user drive_c desk data
  user=$(whoami); drive_c=$WINEPREFIX/drive_c
  desk=$drive_c/users/$user/Desktop; data=$drive_c/users/$user/AppData/Roaming/Caskel
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  make_desktop "$desk"
  mkdir -p "$data"; write_ini "$data/drawers.ini" "$lang"
  probe() { wine 'T:\caskel_probe.exe' "$@" </dev/null 2>/dev/null | tr -d '\r'; }
  # The right part of the screen, where the strip, the drawer and its peek lie.
  shot() { sleep "${2:-0.6}"; import -window root -crop 820x800+460+0 +repage "$frames/$1.png" 2>/dev/null; }
  xdotool mousemove 100 100
  # Orvella installs and starts both tools; the drawer's test build then replaces the installed one.
  wine 'T:\Orvella.exe' /silent </dev/null >/dev/null 2>&1
  # The installed drawer is up before the test build replaces it (a later start would replace the test build).
  for _ in $(seq 1 300); do
    iconv -f UTF-16LE -t UTF-8 "$data/log.txt" 2>/dev/null | grep -q 'warm start' && break
    sleep 0.1
  done
  wine 'T:\testbin\Caskel.exe' </dev/null >/dev/null 2>&1 &
  probe wait tabs=9 ms=30000 >/dev/null || { echo "the drawer did not start with nine tabs"; }
  sleep 2
  shot 00-start
  local t
  for t in 0 1 2 3 4 5 6 7 8; do probe opentab "$t" >/dev/null; shot "$(printf 'tab%d' "$t")"; done
  # One peek of each kind: the first row of each drawer whose rows have a preview.
  local kinds="2:picture 3:media 4:archive 7:folder"
  for k in $kinds; do
    t=${k%%:*}
    probe opentab "$t" >/dev/null
    probe peekrow 0 >/dev/null
    probe waitpeek caption=1 ms=8000 >/dev/null
    shot "peek-$t-${k#*:}" 1
  done
  probe opentab 1 >/dev/null
  local r
  for r in 0 1 2 3 4 5 6 7; do
    probe peekrow "$r" >/dev/null
    probe waitpeek caption=1 ms=8000 >/dev/null
    shot "peek-1-row$r" 1
  done
  # As a user goes: browse into a folder, up to This PC, into the Desktop from there; there the full-disk
  # search with a query and its content toggle; then the filter of a drawer with a query.
  click() { local x y; read -r x y <<<"$(probe point "$@")"; [ -n "${x:-}" ] || return 1
    xdotool mousemove "$x" "$y"; sleep 0.2; xdotool click --repeat "${repeat:-1}" --delay 60 1; sleep 0.6; }
  probe opentab 7 >/dev/null
  if repeat=2 click row 0 1; then
    shot browse 1
    if click toolbar 4; then
      shot thispc 1
      if repeat=2 click row 1 1 && click search 1; then
        xdotool type --delay 40 "note"; xdotool key Return
        shot search-fulldisk 3
        if click search 2; then
          local q
          q=$(probe state | sed -n 's/.* query=\([0-9]*\) .*/\1/p')
          if [ "${q:-0}" -eq 0 ] && click search 3; then xdotool type --delay 40 "budget"; xdotool key Return; fi
          shot search-content 4
        fi
        xdotool key Escape
      fi
    fi
  fi
  xdotool mousemove 100 100
  probe wait drawer=out ms=5000 >/dev/null
  probe opentab 1 >/dev/null
  if click search 3; then
    xdotool type --delay 40 "re"; shot search-filter
    xdotool key BackSpace BackSpace Return
  fi
  xdotool mousemove 100 100
  probe close >/dev/null
  montage "$frames"/*.png -tile 6x -geometry 410x400+4+4 -label '%t' -pointsize 14 \
    "$out/sheet-$dpi-$lang.png" 2>/dev/null
  echo "sheet: $out/sheet-$dpi-$lang.png"
  tests/wine/testenv down "$dir/env"
}

for dpi in $dpis; do
  for lang in $langs; do
    (tour_one "$dpi" "$lang")
  done
done
