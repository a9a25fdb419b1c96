// The picture of a simulation's outcome: how the monkey texts' best matrices are spread in
// distance and in area, with the simulated matrix's own value marked.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "simulation/Simulation.h"

class QPainter;

namespace qelrender {

// The picture's size, and the picture itself drawn off screen.
QSize DistributionSize();
void PaintDistribution(QPainter& painter, const qel::SimulationPlan& plan,
                       const qel::SimulationResult& result);
QImage DistributionPicture(const qel::SimulationPlan& plan, const qel::SimulationResult& result);

// The picture written as folder/"Simulation Distribution".png and, where the build has SVG,
// .svg. The paths written go into `written`; false with error naming a file that failed.
inline constexpr const char* kDistributionStem = "Simulation Distribution";
bool WriteDistributionPictures(const qel::SimulationPlan& plan, const qel::SimulationResult& result,
                               const QString& folder, QStringList& written, QString& error);

}  // namespace qelrender
