// The Matrix View's row references beside the grid.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "matrix/MatrixDisplay.h"

namespace qelui {

// The one-column reference grid beside the matrix, scrolled with it.
class ReferenceColumn : public QWidget {
    Q_OBJECT
public:
    explicit ReferenceColumn(QWidget* parent = nullptr);
    void SetRows(const std::vector<std::string>* references, std::int32_t pitch,
                 std::int32_t colour, bool gridLines);
    void Align(int topRow, int selectedRow);
    int TopRow() const { return topRow_; }
    int Row() const { return row_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::vector<std::string>* references_ = nullptr;
    std::int32_t pitch_ = qel::kMatrixCellSize + 1;
    std::int32_t colour_ = qel::kDefaultMatrixColour;
    bool gridLines_ = true;
    int topRow_ = 0;
    int row_ = 0;
};

}  // namespace qelui
