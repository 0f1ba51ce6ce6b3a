#!/bin/sh
# Makes the two sample clips of the profile screen's "视频编辑" entry in
# resources/samples: square 240 × 240 H.264 clips of two seconds at 15 frames
# a second with a quiet AAC tone, a few tens of kilobytes each. Deterministic
# for one FFmpeg build.
#
#   scripts/make-sample-clips.sh resources/samples
set -e
out=${1:-resources/samples}
mkdir -p "$out"
clip() { # name, lavfi video source, tone frequency
    ffmpeg -v error -y -f lavfi -i "$2" -f lavfi -i "sine=frequency=$3:sample_rate=22050" \
        -t 2 -r 15 -c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -g 30 \
        -bitexact -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
        -c:a aac -b:a 24k -ac 1 -af volume=0.2 -movflags +faststart "$out/$1.mp4"
}
clip sample_clip1 "testsrc2=size=240x240:rate=15" 440
clip sample_clip2 "mandelbrot=size=240x240:rate=15" 660
