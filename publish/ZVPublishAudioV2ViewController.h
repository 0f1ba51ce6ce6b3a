#pragma once

#include <memory>
#include <string>

#include "publish/ZVPublishAudioViewController.h"

namespace av {
class ExportSession;
}

// The "录制CALL" screen: one clip recorded in parts. Each press of the record
// button starts or ends a part; every finished part is joined after the
// parts before it into one M4A on a worker thread. While a join runs the
// record button is disabled, and "发送" or play wait for it, so the clip
// handed over always holds the last part. Hands the clip to the same
// delegate as the single recording screen. Main thread only.
class ZVPublishAudioV2ViewController : public ZVPublishAudioViewController {
  public:
    ZVPublishAudioV2ViewController();

    void viewWillDisappear(bool animated) override;

    void startRecordAction() override;
    void pauseRecordAction() override;
    void playAction() override;
    void publishAction() override;
    void cancelAction() override;

    const std::shared_ptr<ui::Button>& buttonRecord() const { return buttonRecord_; }
    const std::string& preRecordingFilePath() const { return preRecordingFilePath_; }
    const std::string& exportFilePath() const { return exportFilePath_; }
    bool isJoining() const { return joining_ != nullptr; }

  protected:
    const std::string& playbackFilePath() const override { return preRecordingFilePath_; }
    double clockOffset() const override;
    void setupView() override;
    void updateView() override;
    void makeFilePaths() override;

  private:
    void joinPart();
    void joinFinished(bool completed);
    void dropPart();

    std::string preRecordingFilePath_;
    std::string exportFilePath_;
    std::shared_ptr<ui::Button> buttonRecord_;
    // The total of the parts the clip so far holds.
    double joinedInterval_ = 0;
    std::shared_ptr<av::ExportSession> joining_;
    bool publishAfterJoin_ = false;
    bool playAfterJoin_ = false;
};
