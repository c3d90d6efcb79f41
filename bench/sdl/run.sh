#!/usr/bin/env bash
# The saver on the SDL device beside a minimal SDL program, on private Xvfb servers: first scene
# frame, peak memory, processor time of the program and the X server, key to the end of the
# process, and the longest gap between presents early on; sound off and on, min / median / max.
#
# Usage: bench/sdl/run.sh BUILD_DIR [GRIMSAVER] [SECONDS] [RUNS] [WxH ...]
#   BUILD_DIR  a build of the saver: its app/grimsaver-setpath and share/grimsaver/ are used
#   GRIMSAVER  the saver to measure (default BUILD_DIR/app/grimsaver)
#   SECONDS    how long each program runs from its first present (default 10)
#   RUNS       runs of each program per size (default 3)
#   WxH        screen sizes (default 1920x1080 3840x2160)
# After BUILD_DIR the arguments may come in any order: a file is the saver, WxH a size, the
# first number SECONDS and the second RUNS. The minimal program and sdl_bench come from
# BUILD_DIR/bench/sdl, or from this tree's build/ when BUILD_DIR has none.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [GRIMSAVER] [SECONDS] [RUNS] [WxH ...]}" && pwd)
shift
grimsaver=$build/app/grimsaver
seconds=
runs=
sizes=()
for arg in "$@"; do
  if [[ $arg =~ ^[0-9]+x[0-9]+$ ]]; then
    sizes+=("$arg")
  elif [[ $arg =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
    if [ -z "$seconds" ]; then seconds=$arg; else runs=$arg; fi
  elif [ -f "$arg" ]; then
    grimsaver=$(cd "$(dirname "$arg")" && pwd)/$(basename "$arg")
  else
    echo "run.sh: what is '$arg'?" >&2
    exit 2
  fi
done
seconds=${seconds:-10}
runs=${runs:-3}
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)

tools=$build/bench/sdl
if [ ! -x "$tools/sdl_bench" ] || [ ! -x "$tools/minimal_sdl" ]; then
  tools=$(cd "$(dirname "$0")/../.." && pwd)/build/bench/sdl
fi
for f in "$tools/sdl_bench" "$tools/minimal_sdl" "$grimsaver" "$build/app/grimsaver-setpath"; do
  [ -x "$f" ] || { echo "run.sh: $f is missing; build it first" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is missing" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "run.sh: xdotool is missing" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/grimsaver-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime HOME=$work
unset WAYLAND_DISPLAY GRIMSAVER_DEVICE GRIMSAVER_TIME_LIMIT GRIMSAVER_TRACE GRIMSAVER_TRACE_BLT
unset GRIMSAVER_FAULT GRIMSAVER_NO_AUDIO

"$build/app/grimsaver-setpath" "$build/share/grimsaver/"
ini="$XDG_CONFIG_HOME/grimsaver/Unofficial Grimvault Screen Saver.ini"
echo "grimsaver: $grimsaver"
echo "minimal program: $tools/minimal_sdl"
"$tools/sdl_bench" "$tools/minimal_sdl" "$grimsaver" "$ini" "$seconds" "$runs" "${sizes[@]}"
