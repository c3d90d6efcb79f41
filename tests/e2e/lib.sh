# Helpers for the end-to-end tests: the real program on the SDL device under a private Xvfb.
# Each test gets its own display, settings folder, title registry and home; everything it starts
# is stopped by process id when it ends.
#
# Expected in the environment: GRIM_BIN, GRIM_SETPATH, GRIM_SHARE, GRIM_PROBE (may be empty),
# GRIM_ARTEFACTS (folder for pictures a person may want to look at); GRIM_WM, when set, names
# the window manager to run on the display.

set -uo pipefail

SKIP=77
W=800
H=600

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "SKIP: $*" >&2
  exit $SKIP
}
note() { echo "-- $*" >&2; }

need_tools() {
  local t
  for t in Xvfb xdotool import compare convert cmp; do
    command -v "$t" >/dev/null 2>&1 || skip "$t is not installed"
  done
}

# end_run: stops what the run started, newest first, by process id, and removes its folder.
_pids=()
end_run() {
  local p i
  for ((i = ${#_pids[@]} - 1; i >= 0; i--)); do
    p=${_pids[i]}
    kill "$p" 2>/dev/null && sleep 0.2
    kill -9 "$p" 2>/dev/null
  done
  wait 2>/dev/null
  _pids=()
  if [ -n "${WORK:-}" ] && [ -z "${GRIM_KEEP:-}" ]; then rm -rf "$WORK"; fi
  WORK=
}
trap end_run EXIT

# setup_folders: a fresh folder with its own settings, title registry and home, and "Path"
# pointing at the built files.
setup_folders() {
  [ -x "$GRIM_BIN" ] || fail "no program at $GRIM_BIN"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/grimsaver-e2e-XXXXXX")
  mkdir -p "$WORK/config" "$WORK/runtime" "$WORK/home" "$WORK/shots"
  chmod 700 "$WORK/runtime"
  export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/runtime HOME=$WORK/home
  unset WAYLAND_DISPLAY GRIMSAVER_DEVICE GRIMSAVER_SCRIPT GRIMSAVER_TIME_LIMIT GRIMSAVER_UPTIME
  "$GRIM_SETPATH" "$GRIM_SHARE" || fail "cannot write the Path setting"
}

# setup_run [WxH]: setup_folders and a display of that size.
setup_run() {
  need_tools
  local size=${1:-${W}x${H}}
  W=${size%x*}
  H=${size#*x}
  setup_folders
  # Xvfb picks a free display itself and writes its number when it is ready.
  Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -nolisten tcp -noreset \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  _pids+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=:$(head -n1 "$WORK/display")
  [ -z "${GRIM_WM:-}" ] || start_wm "$GRIM_WM"
  [ -z "${GRIM_PLACING:-}" ] || start_placer
}

# start_placer [TITLE=X,Y]...: from now on each window that maps is put elsewhere than it asked
# to be (the one named TITLE at (X, Y)), as a desktop that places windows itself does; with a
# window manager, by asking it. Each placing is logged in $WORK/placed.txt.
start_placer() {
  [ -n "${GRIM_PROBE:-}" ] || skip "the X11 probe was not built"
  : >"$WORK/placed.txt"
  "$GRIM_PROBE" place 140 "$@" >"$WORK/placed.txt" 2>&1 &
  _pids+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    grep -q '^ready$' "$WORK/placed.txt" && return 0
    sleep 0.05
  done
  fail "the placer did not start: $(cat "$WORK/placed.txt")"
}

# wait_placed TITLE: once the placer has put that window somewhere (nothing without a placer).
wait_placed() {
  [ -f "$WORK/placed.txt" ] || return 0
  local i
  for ((i = 0; i < 100; i++)); do
    if grep -qF "placed $1 " "$WORK/placed.txt"; then
      # The window manager and the program have had it moved.
      sleep 0.3
      return 0
    fi
    sleep 0.05
  done
  fail "the window \"$1\" was not placed: $(cat "$WORK/placed.txt")"
}

# start_wm NAME: a window manager on the display, up before the program starts.
start_wm() {
  command -v "$1" >/dev/null 2>&1 || skip "$1 is not installed"
  [ -n "${GRIM_PROBE:-}" ] || skip "the X11 probe was not built"
  local config=()
  [ -f "$(dirname "${BASH_SOURCE[0]}")/$1rc" ] && config=(-f "$(dirname "${BASH_SOURCE[0]}")/$1rc")
  LC_ALL=C "$1" "${config[@]}" >"$WORK/$1.log" 2>&1 </dev/null &
  _pids+=($!)
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$("$GRIM_PROBE" wm)" = yes ] && return 0
    sleep 0.05
  done
  fail "$1 did not take the display: $(cat "$WORK/$1.log")"
}

settings_file() {
  echo "$XDG_CONFIG_HOME/grimsaver/Unofficial Grimvault Screen Saver.ini"
}

# setting KEY VALUE: appends to the store before a run (the store reads the last of a key).
setting() {
  printf '%s=%s\n' "$1" "$2" >>"$(settings_file)"
}

# The password number of a text, as the program computes it (sum of code^2 * position).
passnum() {
  local text=$1 sum=0 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=$(printf '%d' "'${text:i:1}")
    sum=$((sum + c * c * (i + 1)))
  done
  echo "$sum"
}

# start_program ARGS...: the program on the SDL device in the background; its trace in $TRACE.
start_program() {
  # The settings as seeded, for the headless runs to start from (a run may change them).
  [ -d "$WORK/config-seed" ] || cp -a "$XDG_CONFIG_HOME" "$WORK/config-seed"
  TRACE=$WORK/trace-$RANDOM.txt
  # A shell starts background commands with Ctrl-C ignored; the program gets it as from a
  # terminal.
  GRIMSAVER_DEVICE=sdl GRIMSAVER_TRACE=$TRACE env --default-signal=INT "$GRIM_BIN" "$@" \
    >"$WORK/stdout.txt" 2>"$WORK/stderr.txt" </dev/null &
  PROG=$!
  _pids+=($PROG)
}

running() { kill -0 "$PROG" 2>/dev/null; }

# no_core_dump WHAT: the program may leave no core file and may not be traced.
no_core_dump() {
  grep -Eq '^Max core file size +0 +0 ' "/proc/$PROG/limits" ||
    fail "$1 may dump core: $(grep core "/proc/$PROG/limits")"
  # A process that may not be dumped has its /proc entries owned by root.
  [ "$(id -u)" -eq 0 ] || [ "$(stat -c %u "/proc/$PROG")" -eq 0 ] ||
    fail "$1 may be dumped or traced"
}

# wait_exit SECONDS: waits for the program to end; sets CODE (124 when it did not end in time).
wait_exit() {
  local limit=$1 i
  for ((i = 0; i < limit * 20; i++)); do
    if ! running; then
      wait "$PROG"
      CODE=$?
      return 0
    fi
    sleep 0.05
  done
  CODE=124
  return 1
}

# expect_exit SECONDS CODE
expect_exit() {
  wait_exit "$1" || fail "still running after $1 s"
  [ "$CODE" -eq "$2" ] || fail "exit code $CODE, expected $2; stderr: $(cat "$WORK/stderr.txt")"
}

# wait_trace SECONDS PATTERN [N]: waits for N (1) trace lines matching the extended regex.
wait_trace() {
  local limit=$1 pattern=$2 n=${3:-1} i
  for ((i = 0; i < limit * 20; i++)); do
    [ "$(trace_count "$pattern")" -ge "$n" ] && return 0
    running || break
    sleep 0.05
  done
  [ "$(trace_count "$pattern")" -ge "$n" ] && return 0
  fail "not $n trace lines /$pattern/ in $limit s; trace: $(grep -v ' present ' "$TRACE" 2>/dev/null)"
}

trace_count() {
  local n
  n=$(grep -Ec "$1" "$TRACE" 2>/dev/null)
  echo "${n:-0}"
}

# The saver's frames are on the screen.
wait_frames() {
  wait_trace 15 " present n=${1:-5}\$"
  sleep 0.3
}

screenshot() {
  import -window root "$WORK/shots/$1.png" || fail "cannot take a screenshot"
  cp "$WORK/shots/$1.png" "$GRIM_ARTEFACTS/e2e-${GRIM_WM:+$GRIM_WM-}$1.png" 2>/dev/null || true
}

# headless SCRIPT ARGS...: the same program on the headless device at the same screen size;
# snapshots land in $WORK/headless.
headless() {
  local script=$1
  shift
  printf '%b' "$script" >"$WORK/headless-script.txt"
  # A registry of its own, so that the saver on the display does not make it a second saver,
  # and the settings as they were before the real run changed any.
  mkdir -p "$WORK/runtime-headless"
  chmod 700 "$WORK/runtime-headless"
  rm -rf "$WORK/config-headless"
  cp -a "$([ -d "$WORK/config-seed" ] && echo "$WORK/config-seed" || echo "$XDG_CONFIG_HOME")" \
    "$WORK/config-headless"
  XDG_CONFIG_HOME=$WORK/config-headless XDG_RUNTIME_DIR=$WORK/runtime-headless \
    GRIMSAVER_DEVICE=headless GRIMSAVER_SCREEN=${W}x${H} GRIMSAVER_SCRIPT=$WORK/headless-script.txt \
    GRIMSAVER_SNAPSHOTS=$WORK/headless GRIMSAVER_TIME_LIMIT=${HEADLESS_LIMIT:-20000} \
    GRIMSAVER_TRACE=$WORK/headless-trace.txt "$GRIM_BIN" "$@" >/dev/null 2>&1 </dev/null
}

# differing A B [GEOMETRY [GEOMETRY_B]]: how many pixels differ, within the crop when given
# (B cropped at GEOMETRY_B when that is given).
differing() {
  local a=$1 b=$2 geo=${3:-} geo_b=${4:-${3:-}}
  if [ -n "$geo" ]; then
    convert "$a" -crop "$geo" +repage "$WORK/crop-a.png" || fail "cannot crop $a"
    convert "$b" -crop "$geo_b" +repage "$WORK/crop-b.png" || fail "cannot crop $b"
    a=$WORK/crop-a.png
    b=$WORK/crop-b.png
  fi
  local n
  n=$(compare -metric AE "$a" "$b" null: 2>&1 >/dev/null)
  [[ "$n" =~ ^[0-9]+$ ]] || fail "cannot compare $a and $b: $n"
  echo "$n"
}

# same_picture A B GEOMETRY WHAT
same_picture() {
  local n
  n=$(differing "$1" "$2" "$3")
  if [ "$n" -ne 0 ]; then
    convert "$1" "$2" -compose difference -composite \
      "$GRIM_ARTEFACTS/e2e-${GRIM_WM:+$GRIM_WM-}$4-diff.png" \
      2>/dev/null || true
    fail "$4: $n pixels of $3 differ from the headless picture"
  fi
}

# same_window SHOT GEOMETRY HEADLESS HEADLESS_GEOMETRY WHAT: a window on the display shows
# what the headless device drew. Without a window manager it stands where the program put it;
# a window manager may place it elsewhere.
same_window() {
  [ "${2%%+*}" = "${4%%+*}" ] || fail "$5: the window is $2 on the display, $4 headless"
  [ -n "${GRIM_WM:-}" ] || [ "$2" = "$4" ] || fail "$5: the window is at $2, not at $4"
  local n
  n=$(differing "$1" "$3" "$2" "$4")
  if [ "$n" -ne 0 ]; then
    cp "$WORK/crop-a.png" "$GRIM_ARTEFACTS/e2e-${GRIM_WM:+$GRIM_WM-}$5-window.png" 2>/dev/null
    fail "$5: $n pixels of the window differ from the headless picture"
  fi
}

# desktop_box SHOT: where a picture of the headless desktop differs from the bare desktop.
desktop_box() {
  convert -size "${W}x${H}" xc:'#008080' "$WORK/desktop.png" || fail "cannot draw a desktop"
  difference_box "$WORK/desktop.png" "$1"
}

# The rectangle (WxH+X+Y) where two pictures differ.
difference_box() {
  convert "$1" "$2" -compose difference -composite -threshold 0 -format '%@' info:
}

# window_geometry TITLE|ID: WxH+X+Y of the top-level window with that title (or id) on the
# screen, without a window manager's frame.
window_geometry() {
  local id i
  for ((i = 0; i < 50; i++)); do
    if [[ "$1" =~ ^[0-9]+$ ]]; then
      id=$1
    else
      id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
    fi
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window \"$1\" on the display"
  if [ -n "${GRIM_PROBE:-}" ]; then
    # xdotool counts a window manager's frame twice.
    "$GRIM_PROBE" geometry "$id" || fail "no geometry for window $id"
    return
  fi
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# click X Y: the pointer goes there and the left button goes down and up.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.15
  xdotool click 1
}

# The saver's pointer rule drops the first move and compares each later one with the one
# before, so moves are made one at a time, with a pause for the frame loop to see each.
move() {
  xdotool mousemove "$1" "$2"
  sleep 0.25
}

pointer_hidden() {
  [ -n "${GRIM_PROBE:-}" ] || skip "the pointer probe was not built (no Xfixes)"
  [ "$("$GRIM_PROBE" cursor)" = hidden ]
}
