#!/usr/bin/env bash
# Installs the program and its files under a prefix and points the "Path" setting at them: the
# program reads its files only from there.  Usage: scripts/install.sh BUILD_DIR PREFIX [--if-missing]
set -euo pipefail
build=${1:?build folder}
prefix=${2:?prefix}
shift 2
cmake --install "$build" --prefix "$prefix" >/dev/null
"$prefix/bin/grimsaver-setpath" "$@" "$prefix/share/grimsaver/"
