#!/usr/bin/env bash
# Installs what the benchmarks alone need: the ffmpeg command-line tool, the
# reference the media benchmarks run side by side with. Tests never use it.
set -euo pipefail

if command -v ffmpeg > /dev/null 2>&1; then
  exit 0
fi

echo "install-bench-deps: installing ffmpeg"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends ffmpeg
