#!/usr/bin/env bash
# Installs what the benchmarks alone need: the ffmpeg command-line tool, the
# reference the media benchmarks run side by side with. Tests never use it.
set -euo pipefail

command -v ffmpeg > /dev/null 2>&1 && exit 0

echo "install-bench-deps: installing ffmpeg"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ffmpeg
