/*
 * Exercises DownloadList, an item model of download rows, and the free functions that read or
 * change it. Rows are reached through ItemRef handles. A handle follows its row as other rows are
 * removed or reordered, and it goes dead when its own row is removed. Keys must be unique and
 * non-empty. The counting helpers and 确定是需要下载 are checked against mixed states and types. Batches
 * opened with beginBatch are expected to collapse many row edits into one dataChanged per run of
 * adjacent rows, sent at the outermost endBatch.
 */
#include "queue/downloadlist.h"
#include "support/testfiles.h"
#include "support/testhome.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QSignalSpy>

class TestDownloadList : public QObject {
    Q_OBJECT
private slots:
    void columnsAndHeaders()
    {
        DownloadList list;
        // QAbstractItemModelTester checks the model's consistency on every change it signals and
        // reports any breach as a test failure.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(list.columnCount(), 6);
        QStringList headers;
        for (int c = 0; c < 6; ++c)
            headers << list.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"名称", "类型", "文件大小", "已下载数", "百分比", "保存路径"}));
        QVERIFY(list.add("http://a/1.pdf", "one", "PDF", "/tmp/x"));
        const QModelIndex name = list.index(0, DownloadList::ColName);
        QCOMPARE(name.data().toString(), QString("one"));
        QCOMPARE(list.index(0, DownloadList::ColType).data().toString(), QString("PDF"));
        QCOMPARE(list.index(0, DownloadList::ColFolder).data().toString(), QString("/tmp/x"));
        // A new row starts as Waiting, and StateRole gives the state as an int.
        QCOMPARE(name.data(DownloadList::StateRole).toInt(), int(Waiting));
        // The state icon beside the name is the windows' business (the download
        // window's tests check it); the engine shows none of its own.
        QVERIFY(!name.data(Qt::DecorationRole).isValid());
        // Labels are never edited in place.
        QVERIFY(!(list.flags(name) & Qt::ItemIsEditable));
        QVERIFY(list.flags(name) & Qt::ItemIsSelectable);
    }

    void addRefusesASecondItemWithTheSameKey()
    {
        DownloadList list;
        QSignalSpy counts(&list, &DownloadList::countChanged);
        QVERIFY(list.add("u1", "a", "pdf", "/f"));
        ItemRef first = list.at(0);
        // The arguments are size, received and percent, in that order, as the checks below read
        // them back.
        list.setProgress(first, "10", "5", "50%");
        // A second row with the same key is refused, and the first row keeps its name, type and
        // progress. An empty key is refused as well.
        QVERIFY(!list.add("u1", "b", "htm", "/g"));
        QVERIFY(!list.add("", "c", "htm", "/g"));
        QCOMPARE(list.count(), 1);
        QCOMPARE(first->name, QString("a"));
        QCOMPARE(first->type, QString("pdf"));
        QCOMPARE(first->percent, QString("50%"));
        QCOMPARE(CountLabelText(list), QString("1条"));
        // Only the one successful add changed the count, so countChanged fired once.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(list.find("u1"), first);
        QCOMPARE(list.indexOfKey("u1"), 0);
        QVERIFY(!list.find("u2"));
    }

    // Keys are URLs joined by '|'. In every row the chosen URL is the first entry, even when that
    // entry is empty. Rotation swaps two entries and moves the last of three to the front, so
    // "u1|u2|u3" becomes "u3|u1|u2". Keys with one or four entries come back unchanged.
    void urlChoiceAndRotation_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("rotated");
        QTest::newRow("one") << "u1"
                             << "u1"
                             << "u1";
        QTest::newRow("two") << "u1|u2"
                             << "u1"
                             << "u2|u1";
        QTest::newRow("three") << "u1|u2|u3"
                               << "u1"
                               << "u3|u1|u2";
        QTest::newRow("four") << "u1|u2|u3|u4"
                              << "u1"
                              << "u1|u2|u3|u4";
        QTest::newRow("empty first") << "|u2"
                                     << ""
                                     << "u2|";
    }
    void urlChoiceAndRotation()
    {
        QFETCH(QString, key);
        QFETCH(QString, chosen);
        QFETCH(QString, rotated);
        QCOMPARE(选择url(key), chosen);
        QCOMPARE(对调url(key), rotated);
    }

    void countsFollowEveryChange()
    {
        DownloadList list;
        // An empty list counts all zeros and already counts as finished for 检测是否下载列表完毕.
        QCOMPARE(StatusCountsText(list), QString("总数:0 正在下载:0 等待:0 已完成:0 失败:0"));
        QVERIFY(检测是否下载列表完毕(list));
        for (int i = 0; i < 6; ++i)
            list.add(QString("u%1").arg(i), QString("n%1").arg(i), i < 2 ? "htm" : "pdf", "/f");
        QCOMPARE(统计未下载项数目(list), 6);
        QCOMPARE(CountErrorsAndPages(list), 2); // two htm rows
        list.setState(list.at(0), Finished);
        list.setState(list.at(2), Failed);
        list.setState(list.at(3), Downloading);
        list.setState(list.at(4), Finished);
        list.set(list.at(5), DownloadList::Type, "XML"); // xml is not a web page here
        list.setState(list.at(5), Failed);
        // Row 3 is downloading and row 1 waiting; rows 0 and 4 are finished and rows 2 and 5
        // failed. The finished htm row 0 is still counted by CountErrorsAndPages below.
        QCOMPARE(StatusCountsText(list), QString("总数:6 正在下载:1 等待:1 已完成:2 失败:2"));
        QCOMPARE(CountErrorsAndPages(list), 4); // htm x2 + failed pdf + failed xml
        // Row 1 is still waiting and row 3 still downloading, so the list is not done.
        QVERIFY(!检测是否下载列表完毕(list));

        // A waiting row marked "等待重新下载" and a skipped row are not "not yet started".
        list.set(list.at(1), DownloadList::Size, StatusWord::WaitingAgain);
        list.setProgress(list.at(4), "9", "9", StatusWord::ExistsSkipped);
        // Rows 1 and 4 drop out. The other four rows are counted whatever their state, the
        // finished row 0 included.
        QCOMPARE(统计未下载项数目(list), 4);

        list.set(list.at(0), DownloadList::Type, "pdf"); // finished pdf: no longer counted
        // What remains counted is the htm row 1 and the failed rows 2 and 5.
        QCOMPARE(CountErrorsAndPages(list), 3);
        list.setState(list.at(1), Finished);
        list.setState(list.at(3), Failed);
        // Every row is now either Finished or Failed.
        QVERIFY(检测是否下载列表完毕(list));

        // Rows 2, 3 and 5 are Failed, so removeIf returns 3.
        QCOMPARE(list.removeIf([](const DownloadItem &i) { return i.state == Failed; }), 3);
        QCOMPARE(StatusCountsText(list), QString("总数:3 正在下载:0 等待:0 已完成:3 失败:0"));
        // Only the finished htm row 1 is still counted.
        QCOMPARE(CountErrorsAndPages(list), 1);
    }

    void removedRowsAreNotWrittenAndPositionsFollow()
    {
        DownloadList list;
        for (int i = 0; i < 5; ++i)
            list.add(QString("u%1").arg(i), QString("n%1").arg(i), "pdf", "/f");
        ItemRef gone = list.at(1);
        ItemRef last = list.at(4);
        list.removeIf([](const DownloadItem &i) { return i.key == "u1" || i.key == "u3"; });
        // Removing the row kills its handle. Writes through a dead handle return false and leave
        // its fields as they were.
        QVERIFY(!gone->alive());
        QVERIFY(!list.setState(gone, Failed));
        QVERIFY(!list.set(gone, DownloadList::Size, "1"));
        QCOMPARE(gone->state, Waiting);
        // Rows u0, u2 and u4 remain, so the last handle now reports position 2.
        QCOMPARE(last->row(), 2);
        QCOMPARE(list.at(2), last);
        QCOMPARE(list.indexOfKey("u4"), 2);
        QVERIFY(!list.find("u1"));
        QCOMPARE(list.stateCount(Waiting), 3);
        // A removed key can be added again.
        QVERIFY(list.add("u1", "again", "pdf", "/f"));
    }

    void keyChangesKeepKeysUnique()
    {
        DownloadList list;
        list.add("a|b", "x", "pdf", "/f");
        list.add("c", "y", "pdf", "/f");
        ItemRef first = list.at(0);
        // Setting the key through set re-indexes the row: the rotated key is found and the old key
        // is not.
        QVERIFY(list.set(first, DownloadList::Key, 对调url(first->key)));
        QCOMPARE(first->key, QString("b|a"));
        QCOMPARE(list.find("b|a"), first);
        QVERIFY(!list.find("a|b"));
        // A key already held by another row is refused, and the row keeps its own key.
        QVERIFY(!list.set(first, DownloadList::Key, "c"));
        QCOMPARE(first->key, QString("b|a"));
    }

    void reorderMovesRowsAndSelectionTogether()
    {
        DownloadList list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < 4; ++i)
            list.add(QString("u%1").arg(i), QString("n%1").arg(i), "pdf", "/f");
        QPersistentModelIndex p(list.index(1, 0));
        QVERIFY(!list.reorder({0, 1, 2}));    // wrong length
        QVERIFY(!list.reorder({0, 1, 1, 3})); // not a permutation
        // For each new position, reorder takes the old row to place there. Here {3, 1, 0, 2} puts
        // u3 first, u2 last and u0 at position 2, while old row 1 stays at 1.
        QVERIFY(list.reorder({3, 1, 0, 2}));
        QCOMPARE(list.at(0)->key, QString("u3"));
        QCOMPARE(list.at(3)->key, QString("u2"));
        QCOMPARE(list.indexOfKey("u0"), 2);
        QCOMPARE(p.row(), 1);
        // Swapping the first two rows moves u1, and the persistent index with it, to row 0.
        QVERIFY(list.reorder({1, 0, 2, 3}));
        QCOMPARE(p.row(), 0);
        QCOMPARE(list.at(p.row())->key, QString("u1"));
    }

    void batchAnnouncesChangesOnce()
    {
        DownloadList list;
        for (int i = 0; i < 10; ++i)
            list.add(QString("u%1").arg(i), "n", "pdf", "/f");
        QSignalSpy changed(&list, &DownloadList::dataChanged);
        list.beginBatch();
        for (int i = 2; i < 8; ++i)
            list.setState(list.at(i), Failed);
        // Six edits of rows 2 to 7 send nothing until endBatch, then one signal covering that
        // range.
        QCOMPARE(changed.count(), 0);
        list.endBatch();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(changed[0][1].toModelIndex().row(), 7);
    }

    // Changes spread over the list are announced as their runs of adjacent
    // rows, in order, each row once; the unchanged rows between are not
    // covered, and positions past the end after a removal are dropped.
    void batchAnnouncesRunsOfChangedRows()
    {
        DownloadList list;
        for (int i = 0; i < 12; ++i)
            list.add(QString("u%1").arg(i), "n", "pdf", "/f");
        QSignalSpy changed(&list, &DownloadList::dataChanged);
        list.beginBatch();
        // The edited rows are 1, 2, 3, 6, 9 and 11, with row 9 edited twice. Row 2 is edited again
        // below, and row 10 inside the nested batch.
        for (int row : {9, 1, 2, 3, 9, 6, 11})
            list.setState(list.at(row), row % 2 ? Failed : Finished);
        list.set(list.at(2), DownloadList::Name, "renamed");
        list.beginBatch(); // nested: still one announcement at the outer end
        list.setProgress(list.at(10), "1", "1", "100%");
        list.endBatch();
        QCOMPARE(changed.count(), 0);
        // Removing u11 leaves its position past the end, so that position is not announced. Rows 9
        // and 10 join into one run.
        list.removeIf([](const DownloadItem &item) { return item.key == "u11"; });
        list.endBatch();
        QList<QPair<int, int>> runs;
        for (const QList<QVariant> &signal : changed) {
            runs << qMakePair(signal[0].toModelIndex().row(), signal[1].toModelIndex().row());
            QCOMPARE(signal[0].toModelIndex().column(), 0);
            // Every run spans all the columns, from 0 to the last.
            QCOMPARE(signal[1].toModelIndex().column(), int(DownloadList::ColumnCount) - 1);
        }
        QCOMPARE(runs, (QList<QPair<int, int>>{{1, 3}, {6, 6}, {9, 10}}));
    }

    void existingFileIsSkippedOnlyWithSkipOption()
    {
        TempHome home;
        const QString folder = home.folder("save");
        // Known sizes of 5 and 7 bytes let the checks see that size and received are taken from
        // the file.
        writeFile(folder + "/paper.pdf", "12345");
        writeFile(folder + "/noext", "1234567");
        DownloadList list;
        // Folders with and without a trailing slash name the same file.
        list.add("u1", "paper", "pdf", folder + "/");
        list.add("u2", "noext", "", folder);
        list.add("u3", "absent", "pdf", folder + "/");

        // Without the skip option, an existing file never stops a download, and the row stays as
        // it was.
        QVERIFY(确定是需要下载(list, list.at(0), false)); // overwrite / rename: never stops here
        QCOMPARE(list.at(0)->state, Waiting);

        QVERIFY(!确定是需要下载(list, list.at(0), true));
        // With the skip option the row is marked Finished, and both its size and received take the
        // file's byte count.
        QCOMPARE(list.at(0)->state, Finished);
        QCOMPARE(list.at(0)->size, QString("5"));
        QCOMPARE(list.at(0)->received, QString("5"));
        QCOMPARE(list.at(0)->percent, StatusWord::ExistsSkipped);

        // An empty type names the file without the final dot.
        QVERIFY(!确定是需要下载(list, list.at(1), true));
        QCOMPARE(list.at(1)->size, QString("7"));
        // No file exists for this row, so it still needs downloading.
        QVERIFY(确定是需要下载(list, list.at(2), true));
        // Both skipped rows are no longer counted, which leaves only the absent row.
        QCOMPARE(统计未下载项数目(list), 1);
    }
};

VELMORA_TEST_MAIN(TestDownloadList)
#include "tst_downloadlist.moc"
