// The about box and the start-up splash.
#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;

namespace qelui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const QString& webpage, QWidget* parent = nullptr);
    void SetWebpage(const QString& webpage);

private:
    QLabel* link_ = nullptr;
};

// The product's web page: the environment variable QEL_WEBPAGE when set, else the first line
// of "webpage.txt" in the data root when there is one, else `fallback`.
QString WebpageAddress(const QString& dataRoot, const QString& fallback);

// The splash picture, 244 x 260, drawn rather than shipped.
QPixmap SplashPicture();

}  // namespace qelui
