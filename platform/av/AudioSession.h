#pragma once

#include <functional>
#include <mutex>

#include "platform/foundation/Error.h"

namespace av {

// The process's audio session: what the app means to do with sound, where
// output goes and whether it may record.
class AudioSession {
  public:
    enum class Category { Ambient, SoloAmbient, Playback, Record, PlayAndRecord };
    enum class PortOverride { None, Speaker };
    enum class Route { Speaker, Receiver };
    enum class RecordPermission { Undetermined, Denied, Granted };

    static AudioSession& shared();

    // A category change drops an output override, as the platform does.
    bool setCategory(Category category, foundation::Error* error = nullptr);
    Category category() const;
    bool allowsRecording() const;

    bool setActive(bool active, foundation::Error* error = nullptr);
    bool isActive() const;

    // Speaker works in play-and-record only; it fails in other categories.
    bool overrideOutputAudioPort(PortOverride port, foundation::Error* error = nullptr);
    PortOverride outputOverride() const;
    // Play-and-record sounds from the receiver unless overridden; every
    // other category from the speaker.
    Route outputRoute() const;

    RecordPermission recordPermission() const;
    // Asks once; the answer arrives later on the main queue. Once answered,
    // later requests get the same answer.
    void requestRecordPermission(std::function<void(bool granted)> response);
    // What the user answers when asked: granted, unless the setting
    // "record_permission" (ZORVEL_RECORD_PERMISSION) says "denied". Also
    // changes an answer already given.
    void setRecordPermissionAnswer(bool granted);

    // Back to the state at launch (tests).
    void reset();

  private:
    AudioSession();
    mutable std::mutex mutex_;
    Category category_ = Category::SoloAmbient;
    PortOverride override_ = PortOverride::None;
    bool active_ = false;
    RecordPermission permission_ = RecordPermission::Undetermined;
    bool answer_ = true;
};

}  // namespace av
