#!/usr/bin/env bash
# Installs what the benchmarks alone need: the command-line tools the media
# benchmarks run side by side with (ffmpeg, lame, soundstretch). Tests never
# use them.
set -euo pipefail

tools=(ffmpeg lame soundstretch)
missing=()
for tool in "${tools[@]}"; do
  command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-bench-deps: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
