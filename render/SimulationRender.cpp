/*
 * Draws a simulation's outcome as one 960 × 380 white picture holding two histograms side by side,
 * and writes it to files. The left histogram shows each trial's best distance and the right one
 * the area of its best matrix, with the plan's D0 and A0 marked in red. PaintDistribution keeps
 * only the trials with a finite best distance, draws a heading with the method, the trial count
 * and the p-value, then gives each half of the picture to PaintHistogram.
 * WriteDistributionPictures writes the PNG first and then, when QEL_HAVE_SVG is defined, draws the
 * same picture again as an SVG.
 */
#include "SimulationRender.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <vector>

#include "MatrixRender.h"

#ifdef QEL_HAVE_SVG
#include <QSvgGenerator>
#endif

namespace qelrender {
namespace {

// The size is fixed and each histogram takes half the width. The values are split into kBins equal
// bins from 0 to the scale's top.
constexpr int kWidth = 960;
constexpr int kHeight = 380;
constexpr int kBins = 20;

// One histogram: the values of the trials that found a matrix, the matrix's own value marked.
void PaintHistogram(QPainter& p, const QRect& area, const QString& title,
                    const std::vector<double>& values, double marked, std::int64_t without) {
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(Qt::black);
    p.drawText(QRect(area.left(), area.top(), area.width(), fm.height()), Qt::AlignHCenter, title);
    // The plot keeps 48 px on the left for the count labels, a title line above it, and three text
    // lines below it: the axis labels, the marker's label and the trial counts.
    const QRect plot = area.adjusted(48, fm.height() + 8, -12, -3 * fm.height() - 6);
    // The scale covers both the values and the marked value, plus 5%. For example, a largest value
    // of 200 with marked = 150 gives top = 210 and bins 10.5 wide. With nothing above zero, top =
    // 1 so that the bin width is never zero.
    double top = marked;
    for (double v : values) top = std::max(top, v);
    top = top <= 0 ? 1 : top * 1.05;
    const double width = top / kBins;
    std::vector<std::int64_t> bins(kBins, 0);
    for (double v : values) {
        // Negative values fall into bin 0, and anything at or past the top falls into the last
        // bin. For example, 199 / 10.5 = 18.95 puts 199 in bin 18.
        const int b = std::clamp(static_cast<int>(v / width), 0, kBins - 1);
        ++bins[static_cast<std::size_t>(b)];
    }
    // At least 1, so an empty list divides nothing by zero. Bar heights are scaled to the fullest
    // bin.
    const std::int64_t most =
        std::max<std::int64_t>(1, *std::max_element(bins.begin(), bins.end()));
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    const double barWidth = static_cast<double>(plot.width()) / kBins;
    for (int b = 0; b < kBins; ++b) {
        const double h = static_cast<double>(bins[static_cast<std::size_t>(b)]) /
                         static_cast<double>(most) * plot.height();
        // Each bar grows up from the plot's bottom edge and is inset 1 px on each side, which
        // leaves 2 px gaps between bars.
        const QRectF bar(plot.left() + b * barWidth + 1, plot.bottom() - h, barWidth - 2, h);
        p.fillRect(bar, QColor(0x70, 0x90, 0xC0));
    }
    p.setPen(Qt::black);
    p.drawText(QRect(0, plot.top() - fm.height() / 2, plot.left() - 4, fm.height()), Qt::AlignRight,
               QString::number(most));
    p.drawText(QRect(0, plot.bottom() - fm.height() / 2, plot.left() - 4, fm.height()),
               Qt::AlignRight, QStringLiteral("0"));
    p.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width() / 2, fm.height()), Qt::AlignLeft,
               QStringLiteral("0"));
    p.drawText(
        QRect(plot.left() + plot.width() / 2, plot.bottom() + 2, plot.width() / 2, fm.height()),
        Qt::AlignRight, QString::number(top, 'f', 0));
    // The matrix on display.
    const double x = plot.left() + marked / top * plot.width();
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    // The label is 200 px wide and centred on the red line.
    p.drawText(QRect(static_cast<int>(x) - 100, plot.bottom() + fm.height() + 2, 200, fm.height()),
               Qt::AlignHCenter, QStringLiteral("matrix: ") + QString::number(marked, 'f', 0));
    p.setPen(Qt::black);
    p.drawText(
        QRect(plot.left(), plot.bottom() + 2 * fm.height() + 4, plot.width(), fm.height()),
        Qt::AlignHCenter,
        QStringLiteral("%1 trials with a matrix, %2 without").arg(values.size()).arg(without));
}

}  // namespace

QSize DistributionSize() {
    return {kWidth, kHeight};
}

void PaintDistribution(QPainter& painter, const qel::SimulationPlan& plan,
                       const qel::SimulationResult& result) {
    painter.fillRect(QRect(0, 0, kWidth, kHeight), Qt::white);
    painter.setFont(TextFont());
    std::vector<double> distances;
    std::vector<double> areas;
    // Only trials with a finite best distance count. An area is kept only when it is finite too,
    // so `areas` never holds more than `distances`.
    for (const qel::TrialRecord& t : result.PerTrial) {
        if (t.BestDistance >= qel::kInfiniteDistance) continue;
        distances.push_back(static_cast<double>(t.BestDistance));
        if (t.BestArea < qel::kInfiniteDistance) areas.push_back(static_cast<double>(t.BestArea));
    }
    // The trials with no matrix, which the distance histogram reports as "without".
    const auto without = static_cast<std::int64_t>(result.PerTrial.size() - distances.size());
    const QFontMetrics fm = painter.fontMetrics();
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(0, 4, kWidth, fm.height()), Qt::AlignHCenter,
        QStringLiteral("%1 Simulation: %2 trials, p-value %3")
            .arg(plan.Options.Method == qel::SimulationMethod::Fast ? QStringLiteral("Fast")
                                                                    : QStringLiteral("Real"))
            .arg(result.Trials)
            .arg(QString::fromStdString(result.PValue)));
    const int top = fm.height() + 12;
    PaintHistogram(painter, QRect(0, top, kWidth / 2, kHeight - top),
                   QStringLiteral("Best distance of each trial"), distances,
                   static_cast<double>(plan.D0), without);
    // This histogram's "without" counts every trial that lacks a finite area, including those with
    // no distance.
    PaintHistogram(painter, QRect(kWidth / 2, top, kWidth / 2, kHeight - top),
                   QStringLiteral("Area of the best matrix"), areas, static_cast<double>(plan.A0),
                   static_cast<std::int64_t>(result.PerTrial.size() - areas.size()));
}

QImage DistributionPicture(const qel::SimulationPlan& plan, const qel::SimulationResult& result) {
    QImage image(DistributionSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintDistribution(painter, plan, result);
    return image;
}

bool WriteDistributionPictures(const qel::SimulationPlan& plan, const qel::SimulationResult& result,
                               const QString& folder, QStringList& written, QString& error) {
    const QString stem = QDir(folder).filePath(QString::fromLatin1(kDistributionStem));
    const QString png = stem + QStringLiteral(".png");
    // The PNG goes first. On failure nothing is listed in `written` and `error` comes from
    // SavePicture.
    if (!SavePicture(DistributionPicture(plan, result), png, error)) return false;
    written << png;
#ifdef QEL_HAVE_SVG
    // The SVG is generated into memory, so the file is touched only once the whole document
    // exists.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(DistributionSize());
    svg.setViewBox(QRect(QPoint(0, 0), DistributionSize()));
    svg.setTitle(QString::fromLatin1(kDistributionStem));
    {
        QPainter painter(&svg);
        PaintDistribution(painter, plan, result);
    }
    buffer.close();
    const QString path = stem + QStringLiteral(".svg");
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit. When the SVG fails, the PNG stays on disk and
    // stays listed in `written`, and the error gives only the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("cannot write ") + path;
        return false;
    }
    written << path;
#endif
    return true;
}

}  // namespace qelrender
