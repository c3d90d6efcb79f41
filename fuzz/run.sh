#!/usr/bin/env bash
# Builds the wave-reader fuzzer with clang (libFuzzer, ASan, UBSan) and runs it.
#   fuzz/run.sh [SECONDS] [WORKDIR]
# Findings land in WORKDIR/artifacts; the grown corpus is kept in WORKDIR/corpus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-180}
work=${2:-${TMPDIR:-/tmp}/grim_wave_fuzz}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$work/corpus" "$work/seeds" "$work/artifacts"

"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$here/wave_fuzz.cpp" "$root/kit/dsound/wave.cpp" "$root/kit/dsound/samples.cpp" \
  "$root/kit/dsound/resampler.cpp" -lspeexdsp -o "$work/wave_fuzz"
"$cxx" -std=c++20 -O2 -I"$root" -I"$root/tests/unit/dsound" "$here/make_seeds.cpp" \
  "$root/assets/sound/synth.cpp" "$root/assets/sound/waves.cpp" -o "$work/make_seeds"
"$work/make_seeds" "$work/seeds"

"$work/wave_fuzz" -max_total_time="$seconds" -max_len="${FUZZ_MAX_LEN:-8192}" -dict="$here/wave.dict" \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" "$work/seeds"
