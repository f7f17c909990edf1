// The harvest list's widgets through their controls: the count label, the
// menu "清除(&C)" with its input boxes and question, the list's pop-up, the
// export button, and the hand-off into a loaded and a not-yet-loaded
// download window.
#include "app/codecs.h"
#include "app/settings.h"
#include "app/ui/windowhelpers.h"
#include "queue/downloadlist.h"
#include "queue/savelocation.h"
#include "queue/ui/ffiledownload.h"
#include "search/ui/harvestpanel.h"
#include "support/messagerecorder.h"
#include "support/testfiles.h"
#include "support/uitestmain.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <memory>

namespace {

// Titles in row order, so one QCOMPARE checks both which rows are left and their order; an empty
// list gives an empty QStringList.
QStringList titles(const HarvestList &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i).title;
    return out;
}

// Four rows; the second was handed over already.
void fill(HarvestList &list)
{
    // The first two titles both contain "abc" in different case, which the title-filter rows of
    // removalCommands rely on. Rows 0 and 3 are "article" and rows 1 and 2 are "PDF".
    list.加入LV1("Alpha ABC", "http://h/1", "article");
    list.加入LV1("beta abc", "http://h/2", "PDF");
    list.加入LV1("Gamma", "http://h/3", "PDF");
    list.加入LV1("Delta", "http://h/4", "article");
    // Row 1, "beta abc", is the only succeeded row. It is the one "menu清除分析成功项" removes, and its
    // status column reads "成功" in listAndCountLabel.
    list.setStatus(1, HarvestText::Succeeded);
}

// A URL the list lacks yields "<missing>" instead of dereferencing an empty ItemRef, so a failed
// lookup shows up as a string mismatch.
QString nameOf(const DownloadList &list, const QString &url)
{
    const ItemRef item = list.find(url);
    return item ? item->name : QStringLiteral("<missing>");
}

} // namespace

// init gives each slot a fresh TempHome and default settings; cleanup removes any download window
// and the home, so no test sees another's files, flags or fFileDownload.
class TestHarvestPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        // Resets flags such as UseOriginalFileName, which handOffLoadsTheDownloadWindowHidden
        // turns on.
        Program() = ProgramValues();
    }
    void cleanup()
    {
        // Deleting a null pointer does nothing, so tests that never load the window need no check.
        // Without this, the !instance() check at the start of the hand-off test could fail.
        delete fFileDownload::instance();
        // Serves scripted HTTP responses to tests on a local port. Each accepted socket gets a
        // Connection record. onReadyRead parses one request head, records it and takes the
        // response from the route for its exact path, or a 404 when there is none. startResponse
        // then arms a single-shot timer that drives sendNext through the head and each body piece
        // in turn; generated pieces are streamed by pump as the socket drains. finish closes the
        // connection or re-arms it for another request. The ScriptedResponse builders edit the
        // header list and body pieces that this path sends.
        home.reset();
    }

    void listAndCountLabel()
    {
        HarvestPanel p;
        p.show();
        QCOMPARE(p.Label1->text(), QStringLiteral("0"));
        QCOMPARE(p.findChild<QLabel *>("Label1"), p.Label1);
        QCOMPARE(p.findChild<QTreeView *>("ListView1"), p.ListView1);
        QCOMPARE(p.Command7->text(), QStringLiteral("导出数据..."));
        QVERIFY(p.ListView1->uniformRowHeights());
        QCOMPARE(p.ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QStringList headers;
        for (int c = 0; c < p.ListView1->header()->count(); ++c)
            headers << p.ListView1->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"标题", "类型", "分析状态"}));

        fill(p.list());
        QVERIFY(!p.list().加入LV1("other title", "http://h/3", "article")); // listed already
        QCOMPARE(p.Label1->text(), QStringLiteral("4"));
        QCOMPARE(p.list().at(2).title, QStringLiteral("Gamma"));
        // Row 0 was added as "article" but its type column shows "htm". Row 1's status column
        // reflects the setStatus call in fill.
        QCOMPARE(p.ListView1->model()->index(0, 1).data().toString(), QStringLiteral("htm"));
        QCOMPARE(p.ListView1->model()->index(1, 2).data().toString(), QStringLiteral("成功"));
    }

    // Each command of the menu on the four rows of fill(): the rows left,
    // the count label, and what was asked.
    void removalCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("inputs"); // a null entry cancels the box
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("asked");

        // prompt is what each input box shows and question is the clear-all confirmation; asked
        // lists the texts that must have been shown.
        const QString prompt = QStringLiteral("请指定字符：");
        const QString question = QStringLiteral("您确定要清空辛辛苦苦搜索的列表数据吗？");
        const QStringList all{"Alpha ABC", "beta abc", "Gamma", "Delta"};
        // Rows 0 and 2 are selected, so rows 1 and 3 remain.
        QTest::newRow("selected rows") << "menu清除选中项" << QList<int>{0, 2} << QStringList() << true
                                       << QStringList{"beta abc", "Delta"} << QStringList();
        QTest::newRow("every row selected")
            << "menu清除选中项" << QList<int>{0, 1, 2, 3} << QStringList() << true << QStringList() << QStringList();
        QTest::newRow("nothing selected")
            << "menu清除选中项" << QList<int>{} << QStringList() << true << all << QStringList();
        // "aBc" matches "Alpha ABC" and "beta abc" regardless of case. The inverse command with
        // "ABC" keeps exactly those two.
        QTest::newRow("title contains, any case") << "menu清除标题含指定字符项" << QList<int>{} << QStringList{"aBc"}
                                                  << true << QStringList{"Gamma", "Delta"} << QStringList{prompt};
        QTest::newRow("title does not contain") << "menu清除标题不含指定字符项" << QList<int>{} << QStringList{"ABC"}
                                                << true << QStringList{"Alpha ABC", "beta abc"} << QStringList{prompt};
        // Both a cancelled box and an empty string leave all four rows, yet the prompt was still
        // shown; an empty filter does not count as matching every title.
        QTest::newRow("filter cancelled") << "menu清除标题不含指定字符项" << QList<int>{} << QStringList{QString()}
                                          << true << all << QStringList{prompt};
        QTest::newRow("filter empty") << "menu清除标题含指定字符项" << QList<int>{} << QStringList{""} << true << all
                                      << QStringList{prompt};
        // Only row 1 is marked succeeded, so only it goes, and nothing is asked.
        QTest::newRow("succeeded rows") << "menu清除分析成功项" << QList<int>{} << QStringList() << true
                                        << QStringList{"Alpha ABC", "Gamma", "Delta"} << QStringList();
        // The question is recorded whether the answer is yes or no; only yes empties the list.
        QTest::newRow("clear all, yes") << "menu清除全部" << QList<int>{} << QStringList() << true << QStringList()
                                        << QStringList{question};
        QTest::newRow("clear all, no") << "menu清除全部" << QList<int>{} << QStringList() << false << all
                                       << QStringList{question};
    }
    void removalCommands()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, inputs);
        QFETCH(bool, answer);
        QFETCH(QStringList, left);
        QFETCH(QStringList, asked);
        MessageRecorder recorder;
        recorder.inputs = inputs;
        // One queued answer; only clear-all asks a question.
        recorder.answers = {answer};
        HarvestPanel p;
        p.show();
        fill(p.list());
        // The rows are selected through the view's selection model with the list's own indexes,
        // which is what the selection command reads.
        for (int row : selected)
            p.ListView1->selectionModel()->select(p.list().index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QAction *command = p.menuAction(action);
        QVERIFY(command);
        // Confirms the command belongs to menu清除.
        QCOMPARE(command->parent(), p.menu清除);
        command->trigger();
        QCOMPARE(titles(p.list()), left);
        QCOMPARE(p.Label1->text(), QString::number(left.size()));
        // Prompts come before message texts; each case produces at most one of them.
        QCOMPARE(recorder.prompts + recorder.texts(), asked);
        QVERIFY(p.ListView1->isVisible());
        for (int i = 0; i < p.list().count(); ++i) // the index follows the rows that are left
            QCOMPARE(p.list().indexOfUrl(p.list().at(i).url), i);
    }

    // The four commands other than clear-all are triggered on an empty, unshown panel. Two inputs
    // are queued, yet no box or message appears.
    void menuOnAnEmptyListAsksNothing()
    {
        MessageRecorder recorder;
        recorder.inputs = {"a", "a"};
        HarvestPanel p;
        for (const char *name :
             {"menu清除选中项", "menu清除标题含指定字符项", "menu清除标题不含指定字符项", "menu清除分析成功项"})
            p.menuAction(QString::fromUtf8(name))->trigger();
        QVERIFY(recorder.prompts.isEmpty());
        QVERIFY(recorder.messages.isEmpty());
        QCOMPARE(p.Label1->text(), QStringLiteral("0"));
    }

    void menuHasTheFiveCommandsAndIsTheListsPopup()
    {
        HarvestPanel p;
        p.show();
        QCOMPARE(p.menu清除->title(), QStringLiteral("清除(&C)"));
        QStringList captions;
        // Separators are skipped, so where they sit in the menu does not affect the comparison.
        for (QAction *a : p.menu清除->actions())
            if (!a->isSeparator())
                captions << a->objectName() + ":" + a->text();
        QCOMPARE(captions, (QStringList{"menu清除选中项:清除选中项", "menu清除标题含指定字符项:清除标题含指定字符项",
                                        "menu清除标题不含指定字符项:清除标题不含指定字符项",
                                        "menu清除分析成功项:清除分析成功项", "menu清除全部:清空全部"}));

        fill(p.list());
        p.ListView1->selectionModel()->select(p.list().index(3, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mousePress(p.ListView1->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        // Polls, because the pop-up can appear after the press has been handled.
        QTRY_VERIFY(p.menu清除->isVisible());
        // The right press opens the menu without changing the selection it acts on.
        QCOMPARE(p.selectedRows(), QList<int>{3});
        p.menu清除->hide();
        // A left press at the same point does not reopen the menu.
        QTest::mousePress(p.ListView1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!p.menu清除->isVisible());
    }

    void exportWritesTheListAndReportsTheSize()
    {
        MessageRecorder recorder;
        HarvestPanel p;
        p.list().加入LV1(QStringLiteral("肿瘤免疫\r\n研究"), "http://h/a.pdf", "PDF");
        p.list().加入LV1(QStringLiteral("细胞"), "http://h/a", "article");
        // Only the second row is marked succeeded, which is why only its expected line has bytes
        // after the bracketed type.
        p.list().setStatus(1, HarvestText::Succeeded);
        const QString path = home->path() + "/列表.txt";
        writeFile(path, QByteArray(5000, 'x')); // replaced
        int asked = 0;
        // The panel asks chooseExportFile for the path; asked counts how often that happens.
        p.chooseExportFile = [&] {
            ++asked;
            return path;
        };
        p.Command7->click();
        QCOMPARE(asked, 1);
        // Titles without their line breaks, GBK, CR LF after every line.
        const QByteArray expected = QByteArray("\xD6\xD7\xC1\xF6\xC3\xE2\xD2\xDF\xD1\xD0\xBE\xBF"
                                               "-\xA1\xBEPDF\xA1\xBF\r\n"
                                               "\xCF\xB8\xB0\xFB"
                                               "-\xA1\xBEhtm\xA1\xBF\xB3\xC9\xB9\xA6\r\n");
        QCOMPARE(readFile(path), expected);
        // The new file is 22 + 18 = 40 bytes, reported as 0.0KB; the 5000 bytes it replaced would
        // not round to that.
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("保存文件完毕：0.0KB")});
        QCOMPARE(recorder.messages.first().kind, Msg::Kind::Information);
    }

    void exportGuardsAndFailures()
    {
        MessageRecorder recorder;
        HarvestPanel p;
        // A null answer cancels the export.
        QString answer;
        int asked = 0;
        p.chooseExportFile = [&] {
            ++asked;
            return answer;
        };
        p.Command7->click(); // empty list: no dialog
        QCOMPARE(asked, 0);

        p.list().加入LV1("t", "http://h/t", "PDF");
        p.Command7->click(); // dialog cancelled
        QCOMPARE(asked, 1);
        answer = home->path() + "/missing/folder/x.txt"; // cannot be written
        p.Command7->click();
        QCOMPARE(asked, 2);
        QVERIFY(!QFileInfo::exists(answer));
        // Neither the cancelled export nor the failed write shows any message.
        QVERIFY(recorder.messages.isEmpty());
    }

    // The first hand-off loads the download window without showing it; rows
    // are named by title or by the URL's own name, in the chosen folder; a
    // URL listed already changes nothing; 显示下载窗口 brings the window up.
    void handOffLoadsTheDownloadWindowHidden()
    {
        QVERIFY(!fFileDownload::instance());
        显示下载窗口(true); // nothing loaded: nothing happens
        QVERIFY(!fFileDownload::instance());
        QVERIFY(!IsFormLoaded("fFileDownload"));

        // The save-location dialog's OK, as the analysis runs it first.
        const QString folder = home->path() + "/save/";
        QStringList history;
        // Sets the folder for the rows handed off below; its trailing "/" is kept as given, as
        // pdf->folder shows.
        QVERIFY(acceptSaveLocation(folder, false, history));
        // The title's spaces and line breaks are removed: "  肿瘤\r\n免疫 \n" becomes "肿瘤免疫".
        QVERIFY(加入下载列表("http://h/articles/PMC1/", QStringLiteral("  肿瘤\r\n免疫 \n"), "htm"));
        fFileDownload *w = fFileDownload::instance();
        QVERIFY(w);
        QVERIFY(IsFormLoaded("fFileDownload"));
        QVERIFY(!w->isVisible());
        // Because the window deletes itself on close, closing it makes instance() null, as the
        // next test relies on.
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));

        // With this flag the name comes from the URL: file.pdf gives "file" without its extension,
        // and ".../PMC9/pdf/" gives "PMC9".
        Program().UseOriginalFileName = true;
        QVERIFY(加入下载列表("http://h/files/file.pdf", "Some title", "PDF"));
        QVERIFY(加入下载列表("http://h/articles/PMC9/pdf/", "Some title", "PDF")); // nothing after the last "/"
        // A URL that is already listed is refused even with a different title and type; the count
        // stays 3 and the name stays "file".
        QVERIFY(!加入下载列表("http://h/files/file.pdf", "Other", "htm"));
        QCOMPARE(fFileDownload::instance(), w);

        const DownloadList &list = w->list();
        QCOMPARE(list.count(), 3);
        QCOMPARE(nameOf(list, "http://h/articles/PMC1/"), QStringLiteral("肿瘤免疫"));
        QCOMPARE(nameOf(list, "http://h/files/file.pdf"), QStringLiteral("file"));
        QCOMPARE(nameOf(list, "http://h/articles/PMC9/pdf/"), QStringLiteral("PMC9"));
        const ItemRef pdf = list.find("http://h/files/file.pdf");
        QCOMPARE(pdf->type, QStringLiteral("PDF"));
        QCOMPARE(pdf->folder, folder);
        QCOMPARE(pdf->state, Waiting);
        QVERIFY(pdf->size.isEmpty() && pdf->percent.isEmpty() && pdf->referer.isEmpty());
        QCOMPARE(w->Label1->text(), QStringLiteral("3条"));
        QVERIFY(!w->isVisible());

        // Minimized and then hidden, so the call below must both show the window and restore it.
        w->showMinimized();
        w->hide();
        显示下载窗口(true);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
    }

    // A window the user opened takes the rows; once it is closed the next
    // hand-off loads a fresh one with an empty list.
    void handOffIntoALoadedWindow()
    {
        MessageRecorder recorder;
        QStringList history;
        QVERIFY(acceptSaveLocation(home->path() + "/save", false, history));
        // A window built directly becomes instance(), so later hand-offs go into it.
        auto *opened = new fFileDownload;
        opened->setAttribute(Qt::WA_DeleteOnClose);
        opened->show();
        QCOMPARE(fFileDownload::instance(), opened);
        QVERIFY(加入下载列表("http://h/1.pdf", "One", "PDF"));
        QCOMPARE(opened->list().count(), 1);
        QCOMPARE(nameOf(opened->list(), "http://h/1.pdf"), QStringLiteral("One"));
        // With false, a window that is already visible stays as it is.
        显示下载窗口(false);
        QVERIFY(opened->isVisible());

        // The QPointer becomes null once the closed window is actually deleted.
        const QPointer<fFileDownload> alive(opened);
        QVERIFY(opened->close());
        // instance() is already null after close, while the object itself is only deleted later.
        QVERIFY(!fFileDownload::instance());
        QVERIFY(加入下载列表("http://h/2.pdf", "Two", "PDF"));
        fFileDownload *fresh = fFileDownload::instance();
        QVERIFY(fresh && fresh != opened);
        // The fresh window holds only the new row; the closed window's row is not carried over.
        QCOMPARE(fresh->list().count(), 1);
        QVERIFY(!fresh->isVisible());
        QTRY_VERIFY(!alive); // the closed one goes on its own
    }
};

VELMORA_UI_TEST_MAIN(TestHarvestPanel)
#include "tst_harvestpanel.moc"
