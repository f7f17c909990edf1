/*
 * Checks two window helpers from the outside. IsFormLoaded is expected to find an existing widget
 * by its object name in any letter case, hidden or not, and to stop finding it once the widget is
 * deleted. The column helpers take a width code: -2 gives a column the wider of its header hint
 * and its contents, -1 its contents only, and a positive number that exact width.
 * AutoSizeListColumn numbers columns from 1 and ignores numbers outside the view. Views without
 * columns, and a null view, are left untouched.
 */
#include "app/ui/windowhelpers.h"
#include "support/uitestmain.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
// The view's own measure of a column's entries (public only on the base class).
int contentsWidth(QAbstractItemView *view, int column)
{
    return view->sizeHintForColumn(column);
}
} // namespace

class TestWindowHelpers : public QObject {
    Q_OBJECT
private slots:
    void isFormLoaded()
    {
        auto *w = new QWidget;
        w->setObjectName(QStringLiteral("fFileDownload"));
        auto *unnamed = new QWidget; // never found by an empty name
        // The widget is never shown, so the lookup must not depend on visibility.
        QVERIFY(w->isHidden());
        // The four spellings differ only in letter case, so each one must match.
        for (const char *name : {"FFILEDOWNLOAD", "ffileDownLoad", "FfileDownLoad", "fFileDownload"})
            QVERIFY2(IsFormLoaded(QString::fromLatin1(name)), name);
        // A prefix of the name does not match; the whole name must.
        QVERIFY(!IsFormLoaded(QStringLiteral("fFileDown")));
        QVERIFY(!IsFormLoaded(QString()));
        delete w;
        delete unnamed;
        QVERIFY(!IsFormLoaded(QStringLiteral("fFileDownload")));
    }

    void autoSizeColumns()
    {
        // A long header over short entries and a short header over a long
        // entry tell "wider of both" from "contents only".
        QTableWidget table(1, 2);
        table.setHorizontalHeaderLabels({QStringLiteral("A rather long header caption"), QStringLiteral("B")});
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
        table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("a very much longer entry in the list")));
        QHeaderView *header = table.horizontalHeader();
        const int headerHint = header->sectionSizeHint(0);
        const int longEntry = contentsWidth(&table, 1);

        // Column 0 takes its header hint, because the long caption is wider than "x". Column 1
        // takes the larger of its long entry and its header.
        AutoSizeListColumns(&table, -2);
        QCOMPARE(table.columnWidth(0), headerHint);
        QCOMPARE(table.columnWidth(1), qMax(longEntry, header->sectionSizeHint(1)));
        // Column numbers here start at 1, so this sizes column 0 to its contents alone.
        AutoSizeListColumn(&table, 1, -1);
        // The header never makes a section narrower than its minimum section size, so a contents
        // width below that minimum comes out at the minimum.
        const int contentsOnly = qMax(contentsWidth(&table, 0), header->minimumSectionSize());
        QCOMPARE(table.columnWidth(0), contentsOnly);
        QVERIFY(table.columnWidth(0) < headerHint);
        AutoSizeListColumn(&table, 2, 123);
        QCOMPARE(table.columnWidth(1), 123);
        // With two columns only 1 and 2 are valid, so 0 and 3 must change nothing.
        for (int column : {0, 3}) {
            AutoSizeListColumn(&table, column, 77);
            QCOMPARE(table.columnWidth(0), contentsOnly);
            QCOMPARE(table.columnWidth(1), 123);
        }

        QTreeWidget tree;
        tree.setHeaderLabels({QStringLiteral("T"), QStringLiteral("U")});
        tree.addTopLevelItem(
            new QTreeWidgetItem({QStringLiteral("a long entry of the tree list"), QStringLiteral("u")}));
        // A narrow starting width makes the growth visible.
        tree.setColumnWidth(0, 10);
        AutoSizeListColumns(&tree, -2);
        QCOMPARE(tree.columnWidth(0), contentsWidth(&tree, 0));
        QVERIFY(tree.columnWidth(0) > 10);
    }

    void autoSizeLeavesOtherViewsAlone()
    {
        QListWidget list;
        list.addItem(QStringLiteral("a long entry of the list"));
        list.setViewMode(QListView::IconMode);
        list.setGridSize(QSize(40, 40));
        // An icon-mode list has no column widths, so its grid size stays 40 by 40, and a null view
        // must not crash.
        AutoSizeListColumns(&list, -2);
        AutoSizeListColumn(&list, 1, 200);
        QCOMPARE(list.gridSize(), QSize(40, 40));
        AutoSizeListColumns(nullptr, -2);
    }
};

VELMORA_UI_TEST_MAIN(TestWindowHelpers)
#include "tst_windowhelpers.moc"
