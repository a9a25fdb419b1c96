// The about box and the start-up splash.
#pragma once

#include <QDialog>
#include <QPixmap>

namespace qelui {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const QString& webpage, QWidget* parent = nullptr);
};

// The splash picture, 244 x 260, drawn rather than shipped.
QPixmap SplashPicture();

}  // namespace qelui
