// The main window at a small and a large size: the ELS Search page's controls stay in view and
// its search lists take the room; the tool bar's pictures tell the commands apart.
#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "QEL_ElsSearchPage.h"
#include "QEL_Main.h"
#include "QEL_SearchListGrid.h"

using qelui::MainWindow;

namespace {

// The part of `widget` that its ancestors up to the window leave visible, in window
// coordinates.
QRect VisiblePart(const QWidget* widget) {
    // Starts from the widget's own rectangle in window coordinates; each ancestor below the window
    // then cuts it to its own rectangle, so a child pushed past a parent's edge loses that part.
    const QWidget* window = widget->window();
    QRect visible(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != window;
         w = w->parentWidget())
        visible &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    // The window's rectangle clips last: a widget at x 900 and 200 wide in a 1024-wide window
    // keeps 124 pixels.
    return visible & window->rect();
}

bool FullyVisible(const QWidget* widget) {
    // A hidden widget still has a geometry, so visibility is checked first; then the clipped part
    // must equal the whole rectangle.
    return widget->isVisible() &&
           VisiblePart(widget) ==
               QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

int ColumnsWidth(const QTableView* grid) {
    int sum = 0;
    // Adds up the widths of all the model's columns, for the test to compare with the viewport
    // width.
    for (int c = 0; c < grid->model()->columnCount(); ++c) sum += grid->columnWidth(c);
    return sum;
}

}  // namespace

class TestWindowSize : public QObject {
    Q_OBJECT

private:
    // One temporary data root for the whole test object; each window started here sets up its
    // folders in it.
    QTemporaryDir root_;
    // Owns the window under test; cleanup destroys it after each test function, so the next one
    // starts afresh.
    std::unique_ptr<MainWindow> form_;

    MainWindow* StartWindow() {
        form_ = std::make_unique<MainWindow>();
        form_->SetupDataDirectories(root_.path());
        form_->show();
        // The window is ready once its Timer_Init timer stops; the wait lasts up to 2000 ms, and a
        // timeout returns nullptr so the caller's QVERIFY fails.
        auto* init = form_->findChild<QTimer*>(QStringLiteral("Timer_Init"));
        if (!QTest::qWaitFor([init] { return !init->isActive(); }, 2000)) return nullptr;
        return form_.get();
    }

    template <typename T>
    T* Find(const char* name) const {
        T* child = form_->findChild<T*>(QString::fromLatin1(name));
        // qFatal ends the whole run rather than failing one check, so a renamed control stops
        // every test.
        if (child == nullptr) qFatal("no control named %s", name);
        return child;
    }

private slots:
    void cleanup() { form_.reset(); }

    void elsPageFitsTheWindowAndListsTakeTheRoom() {
        QVERIFY(StartWindow() != nullptr);
        // With a book open every control of the page is shown, the add buttons included.
        auto* page = Find<qelui::ElsSearchPage>("TabSheet_ELSSearch");
        // The page and the second add button are brought into the state where every listed control
        // should show.
        page->OnBookOpened();
        Find<QWidget>("JvImgBtn_AddELS2")->show();

        const char* const controls[] = {"GroupBox_ELS",
                                        "Edit_Transliteration",
                                        "JvImgBtn_ClearELS",
                                        "TntEdit_Hebrew",
                                        "Edit_Translation",
                                        "Label_SkipMin",
                                        "Label_SkipMax",
                                        "Label_eELS",
                                        "Label_Odds",
                                        "Label_RFactor",
                                        "ToolButton_Keyboard",
                                        "ToolButton_Dictionary",
                                        "ToolButton_MyDictionary",
                                        "ToolButton_Calendar",
                                        "GroupBox_TS",
                                        "JvStringGrid_TS_Heb",
                                        "JvStringGrid_TS",
                                        "GroupBox_SearchList",
                                        "GroupBox_SearchList2",
                                        "JvStringGrid_sL",
                                        "JvStringGrid_sLHeb",
                                        "JvStringGrid_sL2",
                                        "JvStringGrid_sLHeb2",
                                        "JvImgBtn_AddELS1",
                                        "JvImgBtn_AddELS2",
                                        "ToolBar",
                                        "PageControl"};
        // The two lists' sizes at 1024 x 600, kept for comparison with their sizes at 1600 x 900;
        // the loop must visit the small size first.
        QSize small[2];
        for (const QSize size : {QSize(1024, 600), QSize(1600, 900)}) {
            form_->resize(size);
            // Waits until the window system applies the size; processing events then lets the
            // layouts settle before anything is measured.
            QTRY_COMPARE(form_->size(), size);
            QCoreApplication::processEvents();
            for (const char* name : controls)
                QVERIFY2(FullyVisible(Find<QWidget>(name)),
                         qPrintable(QStringLiteral("%1 cut at %2 x %3")
                                        .arg(QString::fromLatin1(name))
                                        .arg(size.width())
                                        .arg(size.height())));
            QVERIFY(FullyVisible(form_->statusBar()));
            // No scrolling needed at these sizes.
            auto* scroll = Find<QAbstractScrollArea>("ScrollArea_ELSSearch");
            QVERIFY(!scroll->verticalScrollBar()->isVisible());
            QVERIFY(!scroll->horizontalScrollBar()->isVisible());

            const auto* master = Find<qelui::SearchListGrid>("JvStringGrid_sL");
            const auto* slave = Find<qelui::SearchListGrid>("JvStringGrid_sL2");
            // The columns fill the grid; the Hebrew companions keep the lists' height.
            for (const auto* grid : {master, slave}) {
                // Both the summed column widths and the header's length must match the viewport
                // exactly, so no gap or horizontal overflow remains.
                QCOMPARE(ColumnsWidth(grid), grid->viewport()->width());
                QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
            }
            QCOMPARE(Find<QWidget>("JvStringGrid_sLHeb")->height(), master->height());
            QCOMPARE(Find<QWidget>("JvStringGrid_sLHeb2")->height(), slave->height());
            if (size.width() == 1024) {
                small[0] = master->size();
                small[1] = slave->size();
            } else {
                // The larger window's extra room goes to the lists, in both directions.
                for (int i = 0; i < 2; ++i) {
                    const QSize large = (i == 0 ? master : slave)->size();
                    // The window grows by 576 x 300, and each list must take at least 400 of the
                    // added width and 100 of the added height.
                    QVERIFY2(large.width() >= small[i].width() + 400,
                             qPrintable(QStringLiteral("width %1 -> %2")
                                            .arg(small[i].width())
                                            .arg(large.width())));
                    QVERIFY2(large.height() >= small[i].height() + 100,
                             qPrintable(QStringLiteral("height %1 -> %2")
                                            .arg(small[i].height())
                                            .arg(large.height())));
                }
                // A column never drops below its design width as the grid grows.
                QVERIFY(master->columnWidth(0) > 92);
            }
        }
    }

    void toolBarPicturesAreDistinct() {
        QVERIFY(StartWindow() != nullptr);
        QList<QToolButton*> buttons;
        QList<QImage> images;
        for (QToolButton* b : Find<QToolBar>("ToolBar")->findChildren<QToolButton*>()) {
            // The blank buttons have no picture; the bar's own extension arrow is no command.
            if (b->icon().isNull() || !b->objectName().startsWith(QStringLiteral("ToolButton_")))
                continue;
            buttons << b;
            // Each icon is drawn at 24 x 24 and converted to ARGB32, so pixel() reads alpha the
            // same way for every image.
            images << b->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        }
        // Only command buttons that carry a picture are counted, and eleven are expected.
        QCOMPARE(buttons.size(), 11);
        // Two pictures count as distinct when their shapes differ, not only their colours:
        // grey levels over a white ground must differ at a good share of the pixels.
        auto grey = [](const QImage& image, int x, int y) {
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            // Blends the pixel over white: alpha 0 gives 255, an opaque black pixel gives 0, and
            // black at alpha 128 gives 127.
            return (qGray(p) * a + 255 * (255 - a)) / 255;
        };
        for (qsizetype i = 0; i < images.size(); ++i) {
            // A pixmap can come back smaller than asked, while the pixel loops below assume the
            // full 24 x 24.
            QCOMPARE(images[i].size(), QSize(24, 24));
            for (qsizetype j = i + 1; j < images.size(); ++j) {
                int differing = 0;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x)
                        if (std::abs(grey(images[i], x, y) - grey(images[j], x, y)) > 40)
                            ++differing;
                // Every pair must differ by more than 40 grey levels at over 72 of the 576 pixels;
                // the message names both tool tips.
                QVERIFY2(differing > 24 * 24 / 8,
                         qPrintable(buttons[i]->toolTip() + QStringLiteral(" looks like ") +
                                    buttons[j]->toolTip() + QStringLiteral(": ") +
                                    QString::number(differing) + QStringLiteral(" pixels")));
            }
        }
    }
};

QTEST_MAIN(TestWindowSize)
#include "tst_windowsize.moc"
