/*
 * Builds the About dialog and draws the splash picture in code. The constructor stacks a header (a
 * scaled SplashPicture beside the product name and kVersion), a row of feature icons built from
 * kFeatures, a word-wrapped credits label, a web-page link with a mail button, and an OK button.
 * SetWebpage rewrites the link label and can be called again after construction. WebpageAddress
 * chooses the address the caller passes in, and the link and the mail button both open their
 * targets through OpenDocument.
 */
#include "QEL_About.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "QEL_Basics.h"
#include "QEL_Icons.h"

namespace qelui {

namespace {

// Shown both under the dialog's title and in the splash picture.
constexpr char kVersion[] = "v1.0.8 beta";
constexpr char kMailAddress[] = "mailto:qel@example.org";

// One icon in the feature row: hint becomes its tooltip, while theme, badge and colour go to
// ToolIcon.
struct Feature {
    const char* hint;
    const char* theme;
    const char* badge;
    QRgb colour;
};

// The order here is the left-to-right order of the icons.
constexpr Feature kFeatures[] = {
    {"Toroidal ELS", "", "T", 0x2e6db4},
    {"Toroidal Matrix", "", "M", 0x26a269},
    {"Matrix Selector", "", "S", 0x986a44},
    {"Real-Time Translation", "", "Tr", 0x613583},
    {"Dictionary", "accessories-dictionary", "D", 0xc64600},
    {"Hebrew Calendar", "x-office-calendar", "C", 0x1c71d8},
    {"Michigan-Clairmont", "", "MC", 0xa51d2d},
};

// Rich text for a word-wrapping label whose links open externally.
QString Credits() {
    return QStringLiteral(
        "<p>Hebrew text: Westminster Leningrad Codex (public domain), from the Open Scriptures "
        "Hebrew Bible, CC BY 4.0 &mdash; \"Original work of the Open Scriptures Hebrew Bible "
        "available at <a href=\"https://github.com/openscriptures/morphhb\">"
        "https://github.com/openscriptures/morphhb</a>\".</p>"
        "<p>Koren Torah letter sequence: converted from the Michigan-Claremont research files.</p>"
        "<p>Translations: King James Version, World English Bible, Reina-Valera 1909 "
        "(public domain, from Debian's SWORD modules).</p>"
        "<p>Dictionary: Open Scriptures Hebrew lexicon, CC BY 4.0; Strong's and BDB texts "
        "public domain.</p>");
}

}  // namespace

// Each candidate is trimmed, so a variable or first line holding only whitespace counts as unset
// and falls through to the next source.
QString WebpageAddress(const QString& dataRoot, const QString& fallback) {
    const QString fromEnvironment = qEnvironmentVariable("QEL_WEBPAGE").trimmed();
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    QFile file(QDir(dataRoot).filePath(QStringLiteral("webpage.txt")));
    // A missing or unreadable file falls through silently to the fallback; only the first line is
    // ever read.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty()) return line;
    }
    return fallback;
}

void AboutBox::SetWebpage(const QString& webpage) {
    // The address fills both the href and the visible text, escaped first so characters such as &
    // or a double quote cannot break the anchor markup.
    link_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(webpage.toHtmlEscaped()));
}

AboutBox::AboutBox(const QString& webpage, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // Drops the title bar's context-help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* picture = new QLabel(this);
    // The 244 x 260 splash scaled by a quarter gives exactly 61 x 65, so the aspect ratio is kept
    // with no padding.
    picture->setPixmap(
        SplashPicture().scaled(61, 65, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    header->addWidget(picture);
    auto* titles = new QVBoxLayout;
    auto* product = new QLabel(QStringLiteral("QEL"), this);
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    product->setFont(big);
    titles->addWidget(product);
    titles->addWidget(new QLabel(QString::fromLatin1(kVersion), this));
    header->addLayout(titles, 1);
    layout->addLayout(header);

    auto* features = new QHBoxLayout;
    for (const Feature& feature : kFeatures) {
        auto* icon = new QLabel(this);
        // Icons are rendered at 24 x 24 pixels.
        icon->setPixmap(ToolIcon(QString::fromLatin1(feature.theme),
                                 QString::fromLatin1(feature.badge), QColor(feature.colour))
                            .pixmap(24, 24));
        icon->setToolTip(QString::fromLatin1(feature.hint));
        features->addWidget(icon);
    }
    // The stretch keeps the icons packed to the left.
    features->addStretch(1);
    layout->addLayout(features);

    auto* credits = new QLabel(Credits(), this);
    credits->setWordWrap(true);
    credits->setOpenExternalLinks(true);
    // With word wrap on, this minimum width sets how wide the credits paragraph lays out.
    credits->setMinimumWidth(380);
    layout->addWidget(credits);

    auto* links = new QHBoxLayout;
    auto* link = new QLabel(this);
    // Stored before SetWebpage, which writes through link_.
    link_ = link;
    SetWebpage(webpage);
    link->setObjectName(QStringLiteral("LinkLabel_Webpage"));
    connect(link, &QLabel::linkActivated, this,
            [](const QString& target) { OpenDocument(target); });
    links->addWidget(link);
    auto* mail = new QToolButton(this);
    mail->setObjectName(QStringLiteral("Image_Mail"));
    mail->setIcon(
        ToolIcon(QStringLiteral("mail-send"), QStringLiteral("@"), QColor(0x5e, 0x5c, 0x64)));
    mail->setAutoRaise(true);
    connect(mail, &QToolButton::clicked, this,
            [] { OpenDocument(QString::fromLatin1(kMailAddress)); });
    links->addWidget(mail);
    links->addStretch(1);
    layout->addLayout(links);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // The dialog is fixed at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPixmap SplashPicture() {
    // The pixmap's contents are undefined until painted; the gradient fill below covers every
    // pixel.
    QPixmap pixmap(244, 260);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Vertical gradient over the full height, dark blue at the top to pale at the bottom.
    QLinearGradient sky(0, 0, 0, 260);
    sky.setColorAt(0, QColor(0x1d, 0x3b, 0x6e));
    sky.setColorAt(1, QColor(0xd0, 0xdf, 0xea));
    painter.fillRect(pixmap.rect(), sky);

    // A small letter grid, the program's matrices in miniature.
    QFont hebrew(QStringLiteral("David CLM"));
    hebrew.setPixelSize(16);
    painter.setFont(hebrew);
    const QString letters = QStringLiteral("בראשיתברא אלהיםאתהשמים ואתהארץ");
    // Cells are 20 pixels on a 22-pixel pitch from (22, 120): nine columns span x 22 to 218 and
    // five rows span y 120 to 228, above the caption at y 236.
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 9; ++col) {
            const QRect cell(22 + col * 22, 120 + row * 22, 20, 20);
            // Lit cells are (1,1), (2,3), (3,5) and (4,7), a step of two columns per row, plus
            // (2,4); row 0 would need column -1, so nothing in it is lit.
            const bool lit = (col == row * 2 - 1) || (row == 2 && col == 4);
            painter.fillRect(cell, lit ? QColor(0xff, 0xd7, 0x00) : QColor(255, 255, 255, 200));
            painter.setPen(Qt::black);
            // Column 8 takes index row*9 and column 0 takes row*9+8, so each row reads right to
            // left; the modulo keeps the index inside the string whatever its length.
            const int i = (row * 9 + (8 - col)) % static_cast<int>(letters.size());
            painter.drawText(cell, Qt::AlignCenter, letters.mid(i, 1));
        }
    }
    QFont title = painter.font();
    // An empty family falls back to the default family instead of the grid's Hebrew font.
    title.setFamily(QString());
    title.setPixelSize(54);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 20, 244, 70), Qt::AlignCenter, QStringLiteral("QEL"));
    QFont small = painter.font();
    small.setPixelSize(12);
    small.setBold(false);
    painter.setFont(small);
    painter.drawText(QRect(0, 86, 244, 20), Qt::AlignCenter, QString::fromLatin1(kVersion));
    painter.setPen(QColor(0x1d, 0x3b, 0x6e));
    painter.drawText(QRect(0, 236, 244, 20), Qt::AlignCenter,
                     QStringLiteral("Equidistant letter sequences"));
    return pixmap;
}

}  // namespace qelui
