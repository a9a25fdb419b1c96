/*
 * Turns a view's selection into tab- and newline-separated text and adds a Ctrl+C action that puts
 * it on the clipboard. Rows are gathered in a map keyed by each row's path from the root, so they
 * come out in displayed tree order, whatever order the selection model reports them in.
 */
#include "QEL_ItemCopy.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMap>
#include <algorithm>

namespace qelui {

namespace {

// Rows in the order shown: a tree's rows are ordered by their path from the root.
QList<int> PathOf(QModelIndex index) {
    QList<int> path;
    // The third child of the second top-level row gives [1, 2]; QList compares element by element,
    // so a parent's key sorts before its children's.
    for (; index.isValid(); index = index.parent()) path.prepend(index.row());
    return path;
}

}  // namespace

QString SelectedItemsText(const QAbstractItemView& view) {
    QModelIndexList cells;
    if (view.selectionModel() != nullptr) cells = view.selectionModel()->selectedIndexes();
    if (cells.isEmpty() && view.currentIndex().isValid()) cells << view.currentIndex();
    QMap<QList<int>, QMap<int, QString>> rows;
    for (const QModelIndex& cell : cells) {
        // Keying on the column-0 sibling gives all cells of one row the same key; the inner map
        // then orders them by column.
        const QModelIndex first = cell.siblingAtColumn(0);
        rows[PathOf(first)][cell.column()] = cell.data(Qt::DisplayRole).toString();
    }
    QStringList lines;
    for (const auto& row : rows) {
        QStringList texts;
        for (const QString& text : row) texts << text;
        lines << texts.join(QLatin1Char('\t'));
    }
    // Each line ends in a newline, the last included: two rows of two cells give "a\tb\nc\td\n".
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QAction* AddCopyAction(QAbstractItemView* view) {
    auto* copy = new QAction(QStringLiteral("Copy"), view);
    copy->setObjectName(view->objectName() + QStringLiteral("_Copy"));
    copy->setShortcut(QKeySequence::Copy);
    // With this context, Ctrl+C fires only while the focus is in the view or one of its children.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(copy);
    QObject::connect(copy, &QAction::triggered, view, [view] {
        const QString text = SelectedItemsText(*view);
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    });
    return copy;
}

}  // namespace qelui
