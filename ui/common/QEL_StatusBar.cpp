/*
 * Builds a status bar of seven framed panels, one of them hosting a progress gauge, and turns
 * search progress into panel texts. Callers run ProgressStart, then ProgressStep and ProgressCount
 * as work advances, then ProgressDone, whose timer hides the gauge after kGaugeHideMs. Time-left
 * and count updates are throttled against an elapsed timer started in ProgressStart. ShowPhase and
 * ProgressStep pump the event loop so the panels repaint while long work runs.
 */
#include "QEL_StatusBar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QResizeEvent>
#include <algorithm>

namespace qelui {

namespace {

// A panel's starting text, minimum width and sample text, used to size it to the desktop font.
struct PanelLayout {
    const char* text;
    int width;
    const char* sample;  // the widest text the panel usually shows
};

// Entry i sets up panel i; the constructor treats panel 2 as the stretching one and panel 3 as the
// gauge's.
constexpr std::array<PanelLayout, StatusBarPanels::kPanelCount> kPanels{{
    {"Book", 60, "Selection"},
    {"Letters", 50, "0000000"},
    {"Status", 175, "Loading book(s)..."},
    {"", 120, ""},
    {"Statistics N/A", 200, "Statistics loaded"},
    {"No error", 100, "00 min 00.000 s"},
    {"", 50, "0:00:00 left"},  // the time a long run needs still
}};

// Panel 3 keeps the gauge over its whole area, whatever size the panel gets.
class GaugePanel : public QLabel {
public:
    using QLabel::QLabel;
    // Set by the constructor once the gauge exists; until then resizes leave it alone.
    QWidget* gauge = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (gauge != nullptr) gauge->setGeometry(rect());
    }
};

// Progress values can exceed the int range of QProgressBar; scale them down together.
int ScaledValue(std::int64_t value, std::int64_t maximum) {
    // Maxima up to a million pass through, clamped to 0..maximum; larger ones map onto
    // 0..1,000,000, so 5,000,000,000 of 10,000,000,000 becomes 500,000.
    if (maximum <= 1'000'000) return static_cast<int>(std::clamp<std::int64_t>(value, 0, maximum));
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, maximum) * 1'000'000 / maximum);
}

}  // namespace

QString TimeLeftText(std::int64_t elapsedMs, std::int64_t position, std::int64_t maximum) {
    // Less than a second of timing, or nothing done yet, gives no estimate and an empty text.
    if (elapsedMs < 1000 || position <= 0 || maximum <= 0) return {};
    const std::int64_t done = std::min(position, maximum);
    // Remaining seconds are elapsed seconds × what is left ÷ what is done, rounded; 30,000 ms at
    // 250 of 1000 gives 30 × 750 / 250 = 90 s, shown as "1:30 left".
    const std::int64_t left = static_cast<std::int64_t>(static_cast<double>(elapsedMs) / 1000.0 *
                                                            static_cast<double>(maximum - done) /
                                                            static_cast<double>(done) +
                                                        0.5);
    const std::int64_t h = left / 3600;
    const std::int64_t m = left / 60 % 60;
    const std::int64_t s = left % 60;
    // Hours appear only when there is at least one; 3725 s gives "1:02:05".
    const QString clock = h > 0 ? QStringLiteral("%1:%2:%3")
                                      .arg(h)
                                      .arg(m, 2, 10, QLatin1Char('0'))
                                      .arg(s, 2, 10, QLatin1Char('0'))
                                : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return clock + QStringLiteral(" left");
}

StatusBarPanels::StatusBarPanels(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    setSizeGripEnabled(true);
    for (int i = 0; i < kPanelCount; ++i) {
        // Panel 3 is a GaugePanel so that any resize keeps the gauge filling it.
        QLabel* panel = (i == 3) ? new GaugePanel(this) : new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusBar_Panel%1").arg(i));
        panel->setText(QString::fromLatin1(kPanels[static_cast<std::size_t>(i)].text));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Panel 2 carries the longest messages and takes the room the others leave; the
        // others keep their width, widened where the desktop font needs more room.
        const PanelLayout& layout = kPanels[static_cast<std::size_t>(i)];
        const int needed =
            panel->fontMetrics().horizontalAdvance(QString::fromLatin1(layout.sample)) + 12;
        if (i == 2) {
            panel->setMinimumWidth(std::max(layout.width, needed));
            // The Ignored policy keeps a long message's size hint from widening the bar; the
            // stretch of 1 below gives this panel the room the others leave.
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            panel->setFixedWidth(std::max(layout.width, needed));
        }
        addPermanentWidget(panel, i == 2 ? 1 : 0);
        panels_[static_cast<std::size_t>(i)] = panel;
    }
    auto* gaugePanel = static_cast<GaugePanel*>(panels_[3]);
    // As the panel's child, the gauge draws inside that panel.
    gauge_ = new QProgressBar(gaugePanel);
    gauge_->setObjectName(QStringLiteral("Gauge"));
    gauge_->setTextVisible(false);
    gauge_->setRange(0, 100);
    gauge_->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; background: palette(button); }"
                       "QProgressBar::chunk { background: #0000ff; }"));
    // The gauge stays hidden until ProgressStart.
    gauge_->hide();
    gaugePanel->gauge = gauge_;

    timerGauge_ = new QTimer(this);
    timerGauge_->setObjectName(QStringLiteral("Timer_Gauge"));
    // The handler stops the timer, so each start hides the gauge once.
    timerGauge_->setInterval(kGaugeHideMs);
    connect(timerGauge_, &QTimer::timeout, this, &StatusBarPanels::Timer_GaugeTimer);
}

QString StatusBarPanels::PanelText(int panel) const {
    if (panel < 0 || panel >= kPanelCount) return {};
    return panels_[static_cast<std::size_t>(panel)]->text();
}

void StatusBarPanels::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= kPanelCount) return;
    QLabel* label = panels_[static_cast<std::size_t>(panel)];
    label->setText(text);
    // A narrow window cuts a long text; the whole of it is one hover away.
    label->setToolTip(text);
}

void StatusBarPanels::ShowPhase(qel::Phase phase, const std::string& message) {
    // A new search clears any earlier error text.
    if (phase == qel::Phase::Searching) SetPanelText(PanelError, QStringLiteral("No error"));
    if (phase == qel::Phase::Finished || phase == qel::Phase::Canceled ||
        phase == qel::Phase::Failed)
        SetPanelText(PanelExtra, QString());
    // Any phase ends the stopping state, so counts show again.
    stopping_ = false;
    phaseMessage_ = QString::fromStdString(message);
    SetPanelText(PanelStatus, phaseMessage_);
    // Pumping events here repaints the status even when the caller holds the GUI thread for long
    // work.
    QCoreApplication::processEvents();
}

void StatusBarPanels::ProgressCount(std::int64_t found) {
    // After ShowStopping, counts are dropped so that "Stopping…" stays in view.
    if (stopping_ || found < 0) return;
    const qint64 elapsed = running_.isValid() ? running_.elapsed() : 0;
    // Counts show at most every 250 ms of elapsed time.
    if (elapsed - countShown_ < 250) return;
    countShown_ = elapsed;
    SetPanelText(PanelStatus, phaseMessage_ + QStringLiteral("  ") +
                                  QLocale::system().toString(static_cast<qlonglong>(found)) +
                                  QStringLiteral(" found"));
}

void StatusBarPanels::ShowStopping() {
    stopping_ = true;
    SetPanelText(PanelStatus, QStringLiteral("Stopping\u2026"));
}

void StatusBarPanels::ProgressStart(std::int64_t maximum) {
    timerGauge_->stop();
    // The maximum is at least 1, so the gauge's range is never empty.
    maximum_ = std::max<std::int64_t>(maximum, 1);
    // The range is the maximum itself up to a million, and 1,000,000 above that, matching the
    // ScaledValue steps.
    gauge_->setRange(0, ScaledValue(maximum_, maximum_));
    gauge_->setValue(0);
    gauge_->setGeometry(panels_[3]->rect());
    gauge_->show();
    running_.start();
    timeLeftShown_ = 0;
    // Starting 1000 ms back lets the first count pass the 250 ms test at once; time-left first
    // shows after 500 ms.
    countShown_ = -1000;
    SetPanelText(PanelExtra, QString());
}

void StatusBarPanels::ProgressStep(std::int64_t position) {
    gauge_->setValue(ScaledValue(position, maximum_));
    const qint64 elapsed = running_.isValid() ? running_.elapsed() : 0;
    // The time-left text updates at most every 500 ms; the gauge updates on every step.
    if (elapsed - timeLeftShown_ >= 500) {
        timeLeftShown_ = elapsed;
        SetPanelText(PanelExtra, TimeLeftText(elapsed, position, maximum_));
    }
    QCoreApplication::processEvents();
}

void StatusBarPanels::ProgressDone() {
    // The gauge is filled to its end and stays visible until the timer hides it.
    gauge_->setValue(gauge_->maximum());
    SetPanelText(PanelExtra, QString());
    timerGauge_->start();
}

void StatusBarPanels::Timer_GaugeTimer() {
    timerGauge_->stop();
    gauge_->hide();
}

}  // namespace qelui
