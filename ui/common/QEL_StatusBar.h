// The main window's status bar: seven text panels and the progress gauge kept over panel 3.
// It is also the window's Progress, so long operations report straight into it.
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <array>

#include "corpus/Progress.h"

namespace qelui {

// The panels of the status bar.
enum StatusPanel : int {
    PanelRange = 0,
    PanelLetters = 1,
    PanelStatus = 2,
    PanelInfo = 3,
    PanelStatistics = 4,
    PanelError = 5,
    PanelExtra = 6,
};

// "1:05 left" (or "1:02:03 left"): the time a run needs still, reckoned from the time it took
// to reach position out of maximum; "" during its first second or before it moved.
QString TimeLeftText(std::int64_t elapsedMs, std::int64_t position, std::int64_t maximum);

class StatusBarPanels : public QStatusBar, public qel::Progress {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 7;
    static constexpr int kGaugeHideMs = 3000;

    explicit StatusBarPanels(QWidget* parent = nullptr);

    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString& text);
    QProgressBar* Gauge() const { return gauge_; }

    // Progress: every phase's message goes to the status panel, and a new run clears the
    // error panel. ShowPhase and ProgressStep let pending events run so that the text shows
    // at once and a click on "Abort search" reaches the running loop.
    void ShowPhase(qel::Phase phase, const std::string& message) override;
    void ProgressStart(std::int64_t maximum) override;
    void ProgressStep(std::int64_t position) override;
    // The count so far follows the phase's message in the status panel.
    void ProgressCount(std::int64_t found) override;
    void ProgressDone() override;
    // "Stopping…" in the status panel until the run reports its end.
    void ShowStopping();

private slots:
    void Timer_GaugeTimer();

private:
    std::array<QLabel*, kPanelCount> panels_{};
    QProgressBar* gauge_ = nullptr;
    QTimer* timerGauge_ = nullptr;
    std::int64_t maximum_ = 100;
    QElapsedTimer running_;      // since ProgressStart
    qint64 timeLeftShown_ = 0;   // when the time left was last written
    QString phaseMessage_;       // the status panel's text without the count
    qint64 countShown_ = -1000;  // when the count was last written
    bool stopping_ = false;
};

}  // namespace qelui
