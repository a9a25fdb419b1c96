// The matrix on display: its layout with the colours chosen for its words, its number among
// the current MasterWord's matrices, its title and the selected cell. The Matrix View writes
// it; the pages that show something of the displayed matrix read it and follow its signals.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "matrix/MatrixDisplay.h"

namespace qelui {

class DisplayedMatrix : public QObject {
    Q_OBJECT
public:
    explicit DisplayedMatrix(QObject* parent = nullptr);

    // True from the first display of a matrix until "New search".
    bool Filled() const { return filled_; }
    // The matrix's number among the current MasterWord's matrices; 0 while none is shown.
    std::int32_t Number() const { return number_; }
    // The matrix laid out on the grid; Layout().Matrix holds the colours of its words.
    const qel::MatrixDisplay& Layout() const { return layout_; }
    // The title the matrix's pictures and files are named after.
    const QString& Title() const { return title_; }
    // The selected cell of the grid.
    int Column() const { return column_; }
    int Row() const { return row_; }

    // Matrix `number` laid out anew (a display, a refresh or another skip).
    void SetMatrix(std::int32_t number, qel::MatrixDisplay layout);
    // No matrix on display, the cursor back at the first cell.
    void Clear();
    // Word w (1-based) of the displayed matrix takes these colours.
    void SetWordColours(std::int32_t w, std::int32_t cellColour, std::int32_t fontColour);
    void SetCursor(int column, int row);
    void SetTitle(const QString& title);

signals:
    // Another matrix or layout is on display, or none; the cursor follows with cursorMoved.
    void matrixChanged();
    void coloursChanged(std::int32_t word);
    void cursorMoved(int column, int row);
    void titleChanged(const QString& title);

private:
    bool filled_ = false;
    std::int32_t number_ = 0;
    qel::MatrixDisplay layout_;
    QString title_;
    int column_ = 0;
    int row_ = 0;
};

}  // namespace qelui
