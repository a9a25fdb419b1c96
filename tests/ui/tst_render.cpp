// Pictures drawn off screen: a small matrix checked pixel by pixel against its painting rules,
// the composition helpers, and the picture files with their names.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>
#ifdef QEL_TEST_SVG_RENDER
#include <QSvgRenderer>
#endif

#include "MatrixRender.h"
#include "StatsRender.h"
#include "corpus/FileIO.h"
#include "corpus/RangeSelection.h"
#include "matrix/MatrixDisplay.h"

namespace {

constexpr std::uint8_t kAlef = 0xE0;
constexpr std::int32_t kYellow = 0x00FFFF;
constexpr std::int32_t kGreen = 0x00FF00;
constexpr std::int32_t kPitch = qel::kMatrixCellSize + 1;

// 100 alefs in two verses; a matrix of three words meeting at 55: the MasterWord 45, 55, 65
// (red, white letters), a SlaveWord 55, 56, 57 (yellow) and one at 35, 55 (green, white).
struct Fixture {
    qel::Book book;
    qel::Text text;
    qel::T_MS_MATCHES matrix;
    qel::MatrixParameters params;

    Fixture() {
        book.Letters.assign(101, kAlef);
        book.Letters[0] = 0;
        book.Length = 100;
        book.FinalFlags.assign(101, 0);
        book.WordNumbers.assign(101, 0);
        for (std::int32_t p = 1; p <= 100; ++p) book.WordNumbers[p] = (p - 1) / 4 + 1;
        book.BookList = {"", "Genesis"};
        book.BookCount = 1;
        book.VerseIndex.resize(3);
        book.VerseIndex[1] = {1, 1, 1, 0, 1, 50};
        book.VerseIndex[2] = {1, 1, 2, 0, 51, 50};
        book.VerseCount = 2;
        text = qel::MakeText(book, 1, 100, "");
        matrix.SplitIndex = 1;
        matrix.MatrixSkip = 10;
        matrix.CentrePos = 55;
        matrix.Words.resize(4);
        Set(matrix.Words[1], "M", 45, 10, 3, qel::kRed, qel::kWhite);
        Set(matrix.Words[2], "S", 55, 1, 3, kYellow, qel::kWindowTextColour);
        Set(matrix.Words[3], "T", 35, 20, 2, kGreen, qel::kWhite);
        matrix.WordCount = 3;
        params.Columns = 7;
        params.Rows = 5;
        params.ToroidalMatrix = false;
    }
    static void Set(qel::T_MS_ELS& w, const char* name, std::int32_t start, std::int32_t skip,
                    std::int32_t length, std::int32_t cell, std::int32_t font) {
        w.Translation = name;
        w.TermLetters = std::string(static_cast<std::size_t>(length), static_cast<char>(kAlef));
        w.Start = start;
        w.Skip = skip;
        w.Length = length;
        w.CellColour = cell;
        w.FontColour = font;
    }
    qel::MatrixDisplay Display() const {
        return qel::BuildMatrixDisplay(matrix, 10, params, book, text);
    }
};

std::int32_t Pixel(const QImage& image, int x, int y) {
    return qelrender::FromQColor(image.pixelColor(x, y));
}

bool Near(std::int32_t a, std::int32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// The words meeting in each cell of the fixture's 7 × 5 window: rows hold 32 + 10r .. 38 + 10r
// from the right, so position 55 is cell (3, 2).
std::vector<std::int32_t> CellColours(int col, int row) {
    if (col == 3 && row == 2) return {qel::kRed, kYellow, kGreen};
    if (row == 2 && (col == 1 || col == 2)) return {kYellow};
    if (col == 3 && (row == 1 || row == 3)) return {qel::kRed};
    if (col == 3 && row == 0) return {kGreen};
    return {};
}

}  // namespace

class TestRender : public QObject {
    Q_OBJECT

private slots:
    void matrixPixelsFollowTheRules();
    void gridLinesOffUseTheMatrixColour();
    void composesBitmaps();
    void gridPictureColours();
    void writesPictureFiles();
    void failedWritesKeepTheEarlierPicture();
    void exportedMatrixHasItsParts();
    void svgIsTheExportedPictureAsVectors();
    void simulationSnapshotsAreNumberedBitmaps();
    void legendPicture();
    void reportPicture();
    void statisticsPictureNames();
};

void TestRender::matrixPixelsFollowTheRules() {
    const Fixture f;
    const qel::MatrixDisplay display = f.Display();
    const qel::MatrixViewSettings settings;
    const qelrender::MatrixGridLook look = qelrender::MatrixGridLookFor(settings);
    const QImage image = qelrender::MatrixToBitmap(display, settings, f.book, f.text, look);
    QCOMPARE(image.size(), QSize(7 * kPitch + 1, 5 * kPitch + 1));

    // The letter may only touch its stroke boxes: x from left + 2 to left + 4 + advance, y
    // from top - 1 to top + 1 + line height.
    const int advance =
        QFontMetrics(look.Font).horizontalAdvance(QString::fromUtf8("\xD7\x90"));  // alef
    int outside = 0;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 7; ++col) {
            const std::vector<std::int32_t> colours = CellColours(col, row);
            const int left = col * kPitch + 1;
            const int top = row * kPitch + 1;
            bool sawWhite = false;
            for (int y = top - 1; y <= top + qel::kMatrixCellSize; ++y) {
                for (int x = left - 1; x <= left + qel::kMatrixCellSize; ++x) {
                    const bool line = x < left || y < top || x >= left + qel::kMatrixCellSize ||
                                      y >= top + qel::kMatrixCellSize;
                    std::int32_t expected = qel::kSilver;
                    if (!line && colours.empty()) expected = qel::kDefaultMatrixColour;
                    if (!line && colours.size() == 1) expected = colours[0];
                    if (!line && colours.size() > 1) {
                        // 2 × 2 squares numbered row by row, 9 to a row of 17 pixels.
                        const int t = ((y - top) / 2) * 9 + (x - left) / 2;
                        expected = colours[static_cast<std::size_t>(t) % colours.size()];
                    }
                    const std::int32_t got = Pixel(image, x, y);
                    if (Near(got, qel::kWhite, 40) && expected != qel::kWhite) sawWhite = true;
                    const bool inGlyph = x >= left + 2 && x <= left + 4 + advance && y >= top - 1;
                    if (got != expected && !inGlyph) ++outside;
                }
            }
            // White letters on red, and the halo around the letter of the shared cell.
            if ((col == 3 && row != 4) && colours.size() != 0) {
                QVERIFY2(sawWhite,
                         qPrintable(QStringLiteral("no white in cell %1,%2").arg(col).arg(row)));
            }
        }
    }
    QCOMPARE(outside, 0);

    // Position 33 (grid cell 5, 0) is in word 9 of the text: its letter takes the alternate
    // colour; 38 (cell 0, 0) in word 10 stays window text.
    auto cellHas = [&](int col, int row, std::int32_t colour) {
        for (int y = row * kPitch + 1; y < (row + 1) * kPitch; ++y) {
            for (int x = col * kPitch + 1; x < (col + 1) * kPitch; ++x) {
                if (Near(Pixel(image, x, y), colour, 48)) return true;
            }
        }
        return false;
    };
    QVERIFY(cellHas(5, 0, qel::kAlternateWordColour));
    QVERIFY(!cellHas(0, 0, qel::kAlternateWordColour));
    QVERIFY(cellHas(0, 0, qel::kWindowTextColour));
}

void TestRender::gridLinesOffUseTheMatrixColour() {
    const Fixture f;
    qel::MatrixViewSettings settings;
    settings.GridLines = false;
    settings.HighlightWords = false;
    const QImage image = qelrender::MatrixToBitmap(f.Display(), settings, f.book, f.text,
                                                   qelrender::MatrixGridLookFor(settings));
    // The pitch stays 18: the cells grow by the line they lose.
    QCOMPARE(image.size(), QSize(7 * kPitch + 1, 5 * kPitch + 1));
    QCOMPARE(Pixel(image, 0, 0), qel::kDefaultMatrixColour);
    QCOMPARE(Pixel(image, kPitch, kPitch + 5), qel::kDefaultMatrixColour);
    // No alternate colour with highlighting off.
    for (int y = 1; y < kPitch; ++y) {
        for (int x = 5 * kPitch + 1; x < 6 * kPitch; ++x) {
            QVERIFY(!Near(Pixel(image, x, y), qel::kAlternateWordColour, 48));
        }
    }
}

void TestRender::composesBitmaps() {
    const QFont font = qelrender::TextFont();
    const QImage text =
        qelrender::TextToBitmap(QString(), font, 80, qelrender::TextAlign::Left,
                                qel::kWindowTextColour, qel::kWhite, qel::kSilver, 2.0);
    QCOMPARE(text.width(), 80);
    QCOMPARE(text.height(), qRound(QFontMetrics(font).height() * 2.0));
    QCOMPARE(Pixel(text, 0, 0), qel::kSilver);
    QCOMPARE(Pixel(text, 79, text.height() - 1), qel::kSilver);
    QCOMPARE(Pixel(text, 1, 1), qel::kWhite);

    QImage upper(30, 10, QImage::Format_RGB32);
    upper.fill(Qt::red);
    QImage lower(50, 20, QImage::Format_RGB32);
    lower.fill(Qt::blue);
    const QImage stacked = qelrender::StackBitmaps(upper, kGreen, lower);
    QCOMPARE(stacked.size(), QSize(50, 30));
    QCOMPARE(Pixel(stacked, 29, 9), qel::kRed);
    QCOMPARE(Pixel(stacked, 30, 9), kGreen);
    QCOMPARE(Pixel(stacked, 49, 10), 0xFF0000);

    // The right part is cut at the left part's height.
    const QImage joined = qelrender::JoinBitmaps(upper, 3, kYellow, lower);
    QCOMPARE(joined.size(), QSize(83, 10));
    QCOMPARE(Pixel(joined, 31, 5), kYellow);
    QCOMPARE(Pixel(joined, 33, 5), 0xFF0000);
    QCOMPARE(qelrender::CopyBitmap(joined), joined);
}

void TestRender::gridPictureColours() {
    const Fixture f;
    qelrender::GridContent grid;
    grid.ColumnWidths = {20, 30};
    grid.RowHeights = {10, 10, 10, 10, 10};
    grid.Cells = {{}, {}};
    grid.Colour = 0x101010;
    grid.FontColour = 0x202020;
    grid.Font = qelrender::TextFont();
    grid.FixedFont = grid.Font;
    // Equal header colours fall back to the grid's; word colours fill column 1 of rows 1..3.
    qelrender::GridColours colours{5, 5, 0, 0x333333, qel::kRed, 0x444444};
    const QImage image = qelrender::GridToBitmap(grid, colours, 0, 0, &f.matrix);
    QCOMPARE(image.size(), QSize(20 + 1 + 30 + 1 + 1, 5 * 11 + 1));
    QCOMPARE(Pixel(image, 0, 0), qel::kSilver);
    QCOMPARE(Pixel(image, 5, 5), 0x101010);         // header
    QCOMPARE(Pixel(image, 40, 11 + 5), qel::kRed);  // word 1
    QCOMPARE(Pixel(image, 40, 33 + 5), kGreen);     // word 3
    QCOMPARE(Pixel(image, 5, 11 + 5), 0x444444);    // odd row
    QCOMPARE(Pixel(image, 5, 22 + 5), 0x333333);    // even row
    QCOMPARE(Pixel(image, 40, 44 + 5), 0x333333);   // row 4: beyond the words
    QCOMPARE(qelrender::ColumnsWidth(grid, 1, 0), 0);
}

void TestRender::writesPictureFiles() {
    QTemporaryDir dir;
    QImage picture(33, 21, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QStringList written;
    QString error;
    QVERIFY(qelrender::WritePictureFiles(
        picture, dir.path(), QString(),
        {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")}, written, error));
    QCOMPARE(written.size(), 3);
    for (const QString& ext :
         {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")}) {
        const QString path = dir.filePath(QStringLiteral("untitled.") + ext);
        QCOMPARE(QImageReader(path).size(), QSize(33, 21));
        QVERIFY(!QImage(path).isNull());
    }
    QCOMPARE(QImageReader(dir.filePath(QStringLiteral("untitled.jpg"))).format(),
             QByteArray("jpeg"));

    // A title is a name, never a path. Ordinary titles keep their names; one that had to be
    // cleaned gets a hash of itself, so that titles cleaned alike do not overwrite each other.
    const QString stems[][2] = {{QStringLiteral("M(10) S(-3) "), QStringLiteral("M(10) S(-3)")},
                                {QStringLiteral("_.._evil"), QStringLiteral("_.._evil")},
                                {QStringLiteral("../a/b"), QStringLiteral("_a_b~")},
                                {QStringLiteral("x:y*z?"), QStringLiteral("x_y_z_~")},
                                {QStringLiteral(" . "), QStringLiteral("untitled~")},
                                {QStringLiteral("../../evil"), QStringLiteral("_.._evil~")},
                                {QStringLiteral("..\\..\\evil"), QStringLiteral("_.._evil~")}};
    QSet<QString> names;
    for (const auto& s : stems) {
        const QString stem = qelrender::PictureFileStem(s[0]);
        if (s[1].endsWith(u'~')) {
            QVERIFY2(stem.startsWith(s[1]) && stem.size() == s[1].size() + 8, qPrintable(stem));
        } else {
            QCOMPARE(stem, s[1]);
        }
        names.insert(stem);
    }
    QCOMPARE(names.size(), static_cast<qsizetype>(std::size(stems)));
    // A stem cleans to itself, long ones too (the window cleans a chosen name again).
    for (const QString& title :
         {QStringLiteral("../a/b"), QString(300, u'/'), QString(300, u'x')}) {
        const QString stem = qelrender::PictureFileStem(title);
        QVERIFY(stem.toUtf8().size() <= 240);
        QCOMPARE(qelrender::PictureFileStem(stem), stem);
    }
    QCOMPARE(qelrender::PictureFileStem(QStringLiteral("../a/b")),
             qelrender::PictureFileStem(QStringLiteral("../a/b")));
    written.clear();
    QVERIFY(qelrender::WritePictureFiles(picture, dir.path(), QStringLiteral("a/b"),
                                         {QStringLiteral("png")}, written, error));
    QCOMPARE(QFileInfo(written.value(0)).dir(), QDir(dir.path()));
    QVERIFY(QFileInfo(written.value(0)).fileName().startsWith(QStringLiteral("a_b~")));

    // A file that cannot be written ends the export with its name; the ones before it stay.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("busy.png")));
    written.clear();
    QVERIFY(!qelrender::WritePictureFiles(picture, dir.path(), QStringLiteral("busy"),
                                          {QStringLiteral("jpg"), QStringLiteral("png")}, written,
                                          error));
    QVERIFY2(error.contains(dir.filePath(QStringLiteral("busy.png"))), qPrintable(error));
    QCOMPARE(written, QStringList{dir.filePath(QStringLiteral("busy.jpg"))});
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("busy.jpg"))));
}

void TestRender::failedWritesKeepTheEarlierPicture() {
    const Fixture f;
    QTemporaryDir dir;
    QImage before(33, 21, QImage::Format_RGB32);
    before.fill(Qt::darkCyan);
    QStringList written;
    QString error;
    QVERIFY(qelrender::WritePictureFiles(
        before, dir.path(), QStringLiteral("T"),
        {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")}, written, error));
    const QString svg = dir.filePath(QStringLiteral("T.svg"));
    if (qelrender::SvgAvailable()) {
        QVERIFY(qelrender::SaveMatrixSvg(f.Display(), qel::MatrixViewSettings{}, f.book, f.text,
                                         qelrender::MatrixExportTexts{}, svg, error));
    }
    const auto snapshot = [&dir] {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly)) files.insert(name, file.readAll());
        }
        return files;
    };
    const QMap<QString, QByteArray> earlier = snapshot();

    // The disk fills up 100 bytes into each file: every writer says so, the earlier file
    // stays whole and nothing else is left.
    struct WriteFailure {
        WriteFailure() { qel::SimulateWriteFailure(100, ENOSPC); }
        ~WriteFailure() { qel::SimulateWriteFailure(0, 0); }
    } full;
    QImage after(40, 30, QImage::Format_RGB32);
    after.fill(Qt::red);
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    std::int32_t counter = 0;
    const std::vector<std::pair<QString, std::function<bool()>>> writers = {
        {path("T.jpg"), [&] { return qelrender::SaveJpeg(after, path("T.jpg"), 90, error); }},
        {path("T.png"), [&] { return qelrender::SavePicture(after, path("T.png"), error); }},
        {path("T.bmp"),
         [&] {
             return qelrender::WritePictureFiles(after, dir.path(), QStringLiteral("T"),
                                                 {QStringLiteral("bmp")}, written, error);
         }},
        {path("T.bmp"),
         [&] {
             return !qelrender::WriteSimulationBitmap(after, dir.path(), QStringLiteral("T"), error)
                         .isEmpty();
         }},
        {path("1.bmp"),
         [&] {
             return !qelrender::WriteSimulationSnapshot(after, dir.path(), counter, error)
                         .isEmpty();
         }},
        {svg,
         [&] {
             return qelrender::SaveMatrixSvg(f.Display(), qel::MatrixViewSettings{}, f.book, f.text,
                                             qelrender::MatrixExportTexts{}, svg, error);
         }},
    };
    for (const auto& [file, write] : writers) {
        if (file == svg && !qelrender::SvgAvailable()) continue;
        error.clear();
        QVERIFY2(!write(), qPrintable(file));
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("no space left on the device")), qPrintable(error));
        QCOMPARE(snapshot(), earlier);
    }
}

void TestRender::exportedMatrixHasItsParts() {
    const Fixture f;
    const qel::MatrixDisplay display = f.Display();
    const qel::MatrixViewSettings settings;
    qelrender::MatrixExportTexts texts;
    texts.Title = QString::fromStdString(qel::MatrixTitle(f.matrix));
    texts.Author = QStringLiteral("Matrix found by A. Researcher");
    texts.Skip = 10;
    const QImage picture = qelrender::MatrixExportPicture(display, settings, f.book, f.text, texts);
    const int line = QFontMetrics(texts.TitleFont).height();
    const int band = qRound(line * 2.0);
    // Title over the matrix, the skip over the 60-pixel reference column, the author below.
    QCOMPARE(picture.width(), 7 * kPitch + 1 + 60 + 1 + 1);
    QCOMPARE(picture.height(), band + 5 * kPitch + 1 + band);
    // The picture is its parts put together: each strip and grid as its own bitmap draws it.
    const qelrender::MatrixGridLook look = qelrender::MatrixGridLookFor(settings);
    const QImage matrix = qelrender::MatrixToBitmap(display, settings, f.book, f.text, look);
    const QImage title = qelrender::TextToBitmap(texts.Title, texts.TitleFont, matrix.width(),
                                                 qelrender::TextAlign::Left, qel::kWindowTextColour,
                                                 settings.MatrixColour, qel::kSilver, 2.0);
    const QImage references = qelrender::GridToBitmap(
        qelrender::ReferenceGrid(display, settings, look), {}, 0, 4, nullptr);
    const QImage skip = qelrender::TextToBitmap(
        QStringLiteral("10 (1)"), texts.TitleFont, references.width(), qelrender::TextAlign::Centre,
        qel::kRed, settings.MatrixColour, qel::kSilver, 2.0);
    const QImage upper = qelrender::JoinBitmaps(
        qelrender::StackBitmaps(title, settings.MatrixColour, matrix), 0, qelrender::kButtonFace,
        qelrender::StackBitmaps(skip, qel::kDefaultMatrixColour, references));
    const QImage author = qelrender::TextToBitmap(
        texts.Author, texts.AuthorFont, upper.width(), qelrender::TextAlign::Left,
        qel::kWindowTextColour, settings.MatrixColour, qel::kSilver, 2.0);
    QCOMPARE(picture.convertToFormat(QImage::Format_RGB32),
             qelrender::StackBitmaps(upper, settings.MatrixColour, author)
                 .convertToFormat(QImage::Format_RGB32));

    // No author (an empty line, or the bare "Matrix found by"): no author line.
    for (const QString& none :
         {QString(), QStringLiteral("Matrix found by "), qelrender::MatrixExportTexts().Author}) {
        texts.Author = none;
        const QImage bare =
            qelrender::MatrixExportPicture(display, settings, f.book, f.text, texts);
        QCOMPARE(bare.height(), band + 5 * kPitch + 1);
        QCOMPARE(bare.convertToFormat(QImage::Format_RGB32),
                 upper.convertToFormat(QImage::Format_RGB32));
    }
}

void TestRender::svgIsTheExportedPictureAsVectors() {
    if (!qelrender::SvgAvailable()) QSKIP("this build writes no SVG");
    const Fixture f;
    const qel::MatrixDisplay display = f.Display();
    const qel::MatrixViewSettings settings;
    qelrender::MatrixExportTexts texts;
    texts.Title = QStringLiteral("Moses title");
    texts.Author = QStringLiteral("Matrix found by A. Researcher");
    texts.Skip = 10;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.svg"));
    QString error;
    QVERIFY2(qelrender::SaveMatrixSvg(display, settings, f.book, f.text, texts, path, error),
             qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    // Text stays text: the title, the skip, a row reference and the author line.
    for (const QString& part :
         {texts.Title, QStringLiteral("10 (1)"),
          QString::fromStdString(display.RowReferences[0]).trimmed(), texts.Author})
        QVERIFY2(svg.contains(part), qPrintable(part));
    const QImage picture = qelrender::MatrixExportPicture(display, settings, f.book, f.text, texts);
    QVERIFY(svg.contains(
        QStringLiteral("viewBox=\"0 0 %1 %2\"").arg(picture.width()).arg(picture.height())));
#ifdef QEL_TEST_SVG_RENDER
    // Drawn back, it is the bitmap but for the edges of the letters.
    QImage drawn(picture.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QSvgRenderer renderer(path);
    QPainter painter(&drawn);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.end();
    const QImage bitmap = picture.convertToFormat(QImage::Format_RGB32);
    int differ = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            differ += !Near(Pixel(bitmap, x, y), Pixel(drawn, x, y), 48);
    QVERIFY2(differ * 20 < bitmap.width() * bitmap.height(),
             qPrintable(QStringLiteral("%1 pixels differ").arg(differ)));
#endif

    // Without an author the drawing loses the line, as the bitmaps do.
    texts.Author = qelrender::MatrixExportTexts().Author;
    QVERIFY(qelrender::SaveMatrixSvg(display, settings, f.book, f.text, texts, path, error));
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(again.readAll()).contains(QStringLiteral("Matrix found by")));
}

void TestRender::simulationSnapshotsAreNumberedBitmaps() {
    const Fixture f;
    const QImage picture = qelrender::MatrixExportPicture(
        f.Display(), qel::MatrixViewSettings{}, f.book, f.text, qelrender::MatrixExportTexts{});
    QTemporaryDir dir;
    std::int32_t counter = 0;
    QString error;
    // Each snapshot takes the next number; only BMP files, the picture kept exactly.
    for (const char* name : {"1.bmp", "2.bmp"}) {
        const QString path =
            qelrender::WriteSimulationSnapshot(picture, dir.path(), counter, error);
        QCOMPARE(path, dir.filePath(QString::fromLatin1(name)));
        QCOMPARE(QImageReader(path).format(), QByteArray("bmp"));
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32),
                 picture.convertToFormat(QImage::Format_RGB32));
    }
    QCOMPARE(counter, 2);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("1.bmp"), QStringLiteral("2.bmp")}));

    // A counter carried over from earlier snapshots goes on from there.
    counter = 41;
    QCOMPARE(qelrender::WriteSimulationSnapshot(picture, dir.path(), counter, error),
             dir.filePath(QStringLiteral("42.bmp")));

    // A folder that is not there: nothing written, the error names the file, the number used.
    const QString missing = dir.filePath(QStringLiteral("gone"));
    QVERIFY(qelrender::WriteSimulationSnapshot(picture, missing, counter, error).isEmpty());
    QVERIFY2(error.contains(QDir(missing).filePath(QStringLiteral("43.bmp"))), qPrintable(error));
    QCOMPARE(counter, 43);
}

namespace {

// Legend rows for two words: the MasterWord (red cell) and a SlaveWord (yellow cell).
std::vector<qel::LegendRow> LegendRows() {
    std::vector<qel::LegendRow> rows(3);
    const std::string alef(1, static_cast<char>(kAlef));
    for (std::size_t u = 1; u <= 2; ++u) {
        rows[u].Hebrew = alef + alef;
        rows[u].ColourLetter = alef;
        rows[u].Translation = u == 1 ? "Moses" : "Aaron";
        rows[u].Skip = "12";
        rows[u].Rank = "N/A";
        rows[u].Protocol = "in row";
        rows[u].Distance = u == 1 ? " N/A" : "  3.000";
        rows[u].BookRFactor = " ~ ";
        rows[u].MatrixRFactor = u == 1 ? "N/A" : "  0.421";
    }
    rows[1].CellColour = qel::kRed;
    rows[1].FontColour = qel::kWhite;
    rows[2].CellColour = kYellow;
    rows[2].FontColour = qel::kWindowTextColour;
    return rows;
}

// True when some pixel of the rectangle is clearly red (antialiased text included).
bool HasRed(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
        }
    }
    return false;
}

}  // namespace

// The words grid (130 wide: 110 and 17 plus lines) joined to the figures grid; rows of 22 + 1.
void TestRender::legendPicture() {
    const std::vector<qel::LegendRow> rows = LegendRows();
    qelrender::LegendLook look = qelrender::DefaultLegendLook();
    look.StatsWidths = {174, 48, 48, 60, 72, 84, 200};  // the last wide enough for its heading
    const std::vector<std::int32_t> widths = qelrender::LegendColumnWidths(rows, look);
    QCOMPARE(widths.size(), std::size_t{7});
    QCOMPARE(widths[6], 200);
    std::int32_t stats = 1;
    for (const std::int32_t w : widths) stats += w + 1;
    const QImage picture = qelrender::LegendPicture(rows, look);
    const int words = 110 + 1 + 17 + 1 + 1;
    QCOMPARE(picture.width(), words + stats);
    QCOMPARE(picture.height(), 3 * 23 + 1);

    // Heading row on the matrix colour; the swatches in each word's cell colour.
    QCOMPARE(Pixel(picture, 60, 1), qel::kDefaultMatrixColour);
    QCOMPARE(Pixel(picture, words + 60, 1), qel::kDefaultMatrixColour);
    QCOMPARE(Pixel(picture, 112, 24), qel::kRed);
    QCOMPARE(Pixel(picture, 112, 47), kYellow);
    // Row 1 on the window colour with red text, row 2 on the light 3-D colour in black.
    const QRect translation1(words + 1, 24, 172, 21);
    const QRect translation2(words + 1, 47, 172, 21);
    QCOMPARE(Pixel(picture, words + 150, 25), qel::kWhite);
    QCOMPARE(Pixel(picture, words + 150, 48), 0xE3E3E3);
    QVERIFY(HasRed(picture, translation1));
    QVERIFY(!HasRed(picture, translation2));
    QVERIFY(!HasRed(picture, QRect(words + 1, 1, 172, 21)));
    // Lines between the cells are silver.
    QCOMPARE(Pixel(picture, words + 175, 30), qel::kSilver);
}

// "Matrix Report" over eleven lines, each 216 wide and 1.5 text heights high.
void TestRender::reportPicture() {
    const QFont font = qelrender::ReportFont();
    const int strip = static_cast<int>(std::lround(QFontMetrics(font).height() * 1.5));
    std::vector<std::string> lines(11);
    lines[0] = "Description of the matrix :";
    lines[1] = "7 columns, 5 rows,";
    const QImage picture = qelrender::ReportPicture(lines, font);
    QCOMPARE(picture.width(), 216);
    QCOMPARE(picture.height(), 12 * strip);
    QCOMPARE(Pixel(picture, 200, strip / 2), qel::kDefaultMatrixColour);
    QCOMPARE(Pixel(picture, 200, strip + strip / 2), qel::kWhite);
    // The heading and the first line have text; an empty line is blank.
    auto inked = [&picture, strip](int row) {
        for (int y = row * strip; y < (row + 1) * strip; ++y)
            for (int x = 0; x < 150; ++x)
                if (picture.pixelColor(x, y).lightness() < 100) return true;
        return false;
    };
    QVERIFY(inked(0));
    QVERIFY(inked(1));
    QVERIFY(!inked(4));
    // Fewer lines than eleven: the rest are blank, the size stays.
    QCOMPARE(qelrender::ReportPicture({"x"}, font).size(), picture.size());
}

// "<title> Stats" / "<title> Analysis"; in a simulation the report advances the counter and the
// legend takes it as it stands, both BMP only.
void TestRender::statisticsPictureNames() {
    QCOMPARE(qelrender::LegendFileStem(QStringLiteral("Moses(3)")),
             QStringLiteral("Moses(3) Stats"));
    QCOMPARE(qelrender::ReportFileStem(QStringLiteral("a/b")),
             qelrender::PictureFileStem(QStringLiteral("a/b")) + QStringLiteral(" Analysis"));
    std::int32_t counter = 6;
    QCOMPARE(qelrender::SimulationReportStem(counter), QStringLiteral("7 Analysis"));
    QCOMPARE(counter, 7);
    QCOMPARE(qelrender::SimulationLegendStem(counter), QStringLiteral("7 Stats"));
    QCOMPARE(counter, 7);

    QTemporaryDir dir;
    QString error;
    const QImage picture = qelrender::ReportPicture({}, qelrender::ReportFont());
    const QString path = qelrender::WriteSimulationBitmap(
        picture, dir.path(), qelrender::SimulationReportStem(counter), error);
    QCOMPARE(path, dir.filePath(QStringLiteral("8 Analysis.bmp")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             QStringList{QStringLiteral("8 Analysis.bmp")});
    QCOMPARE(QImage(path).size(), picture.size());
    const QString missing = dir.filePath(QStringLiteral("gone"));
    QVERIFY(qelrender::WriteSimulationBitmap(picture, missing, QStringLiteral("8 Stats"), error)
                .isEmpty());
    QVERIFY2(error.contains(QStringLiteral("8 Stats.bmp")), qPrintable(error));
}

QTEST_MAIN(TestRender)
#include "tst_render.moc"
