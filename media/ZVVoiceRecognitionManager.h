#pragma once

// PLACEHOLDER: the speech-recognition service: the launch-time registration only; no task queue
// or recognition.
class ZVVoiceRecognitionManager {
  public:
    // Configures the speech client once at launch: log level -1, no console
    // log, logs in the scratch cache folder, and the client made with the
    // service's application id (the setting "speech_app_id"). Never fails
    // visibly.
    static void registerIFly();
};
