#!/usr/bin/env bash
# Builds the readers' fuzzers with clang (libFuzzer, ASan, UBSan) and runs each in turn.
#   fuzz/run.sh [SECONDS] [WORKDIR] [TARGET...]
# TARGET: wave (the wave reader), bmp (the bitmap reader and the sheets made from it), store
# (the settings store); all three when none is named. Each runs SECONDS (default 180).
# Per target, findings land in WORKDIR/TARGET/artifacts, the grown corpus in WORKDIR/TARGET/corpus
# and libFuzzer's output in WORKDIR/TARGET/log. Ends 1 when any target found something.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-180}
work=${2:-${TMPDIR:-/tmp}/grim_fuzz}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(wave bmp store)
cxx=${CXX_FUZZ:-clang++}
fuzz_flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
seed_flags=(-std=c++20 -O2)

art_sources=()
for f in "$root"/assets/art/*.cpp; do
  [ "$(basename "$f")" = artgen_main.cpp ] || art_sources+=("$f")
done

# The files a target's fuzzer and its seed writer are built from, its dictionary and input cap.
describe() {
  case "$1" in
    wave)
      sources=(kit/dsound/wave.cpp kit/dsound/samples.cpp kit/dsound/resampler.cpp)
      libs=(-lspeexdsp)
      seed_sources=(assets/sound/synth.cpp assets/sound/waves.cpp)
      seed_include=(-I"$root/tests/unit/dsound")
      max_len=8192
      ;;
    bmp)
      sources=(runtime/picture.cpp runtime/files.cpp runtime/errors.cpp kit/ddraw/ddraw.cpp
        kit/ddraw/blit.cpp kit/ddraw/constants.cpp device/trace.cpp)
      seed_sources=("${art_sources[@]#"$root"/}" assets/forms/pictures.cpp)
      seed_include=(-I"$root/tests/unit/ddraw")
      libs=()
      max_len=20000
      ;;
    store)
      sources=(runtime/store.cpp runtime/files.cpp runtime/text.cpp runtime/errors.cpp
        device/cp1252.cpp)
      seed_sources=("${sources[@]}")
      seed_include=()
      libs=()
      max_len=4096
      ;;
    *)
      echo "unknown target: $1 (wave, bmp, store)" >&2
      exit 2
      ;;
  esac
}

# Scratch files of the fuzzers (the store writes and syncs a file on every input) go to memory.
scratch=$(mktemp -d "${FUZZ_SCRATCH:-/dev/shm}/grim_fuzz.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT

found=0
summary=()
for t in "${targets[@]}"; do
  describe "$t"
  dir="$work/$t"
  mkdir -p "$dir/corpus" "$dir/seeds" "$dir/artifacts"
  (cd "$root" && "$cxx" "${fuzz_flags[@]}" -I"$root" "$here/${t}_fuzz.cpp" "${sources[@]}" \
    "${libs[@]}" -o "$dir/${t}_fuzz")
  (cd "$root" && "$cxx" "${seed_flags[@]}" -I"$root" "${seed_include[@]}" \
    "$here/${t}_seeds.cpp" "${seed_sources[@]}" -o "$dir/${t}_seeds")
  "$dir/${t}_seeds" "$dir/seeds"

  status=0
  TMPDIR="$scratch" "$dir/${t}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=30 -dict="$here/$t.dict" -artifact_prefix="$dir/artifacts/" -print_final_stats=1 \
    "$dir/corpus" "$dir/seeds" >"$dir/log" 2>&1 || status=$?
  grep -E 'INITED|DONE|ERROR|SUMMARY|^stat::|^==' "$dir/log" || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  last=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$dir/log" | tail -1)
  findings=$(find "$dir/artifacts" -type f | wc -l)
  [ "$status" -eq 0 ] && [ "$findings" -eq 0 ] || found=1
  summary+=("$(printf '%-6s %10s inputs  %-22s %s finding(s)' "$t" "${runs:-?}" "$last" "$findings")")
done

echo; printf '%s\n' "${summary[@]}"
exit $found
