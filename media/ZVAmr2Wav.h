#pragma once

#include <optional>
#include <string>

// AMR narrow-band files (voice messages of other users) to 8 kHz 16-bit mono
// WAV files the players take.
class ZVAmr2Wav {
  public:
    // Decodes the frames of the first frame's mode and writes them as WAV
    // (a 48-byte header, then 160 samples per frame); an existing output is
    // overwritten. Returns the number of frames written (at least 1); 0 when
    // the input cannot be read, lacks the "#!AMR\n" magic, starts with a frame
    // of no speech mode (8 to 15) or a cut-off frame, or the output cannot be
    // written; -1 when a path is missing. A cut-off last frame is dropped.
    // Synchronous; streams frame by frame.
    static int convertAmrFile(const std::optional<std::string>& amrPath,
                              const std::optional<std::string>& wavPath);
};
