// The download window driven through its controls: what it shows when it
// opens, how its controls reach the scheduler, the menu, the pop-up
// preparation, the closing question and the settings it stores, and one row
// fetched end to end in each mode.
#include "app/paths.h"
#include "app/settings.h"
#include "app/ui/foption.h"
#include "queue/listcommands.h"
#include "queue/scheduler.h"
#include "queue/ui/ffiledownload.h"
#include "queue/ui/folderhistory.h"
#include "support/httptestserver.h"
#include "support/messagerecorder.h"
#include "support/uitestmain.h"
#include "support/widgettests.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>

#include <memory>

namespace K = SettingKeys;

namespace {

// Sends a real left mouse click to the push button that control finds under this name, so the
// button's own mouse handling and clicked signal run rather than a slot being called directly.
void click(QWidget *window, const char *button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// The entries of a menu as "objectName:caption", "-" for a separator and
// submenus as "name:caption[entry,entry]".
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            out << QStringLiteral("-");
            continue;
        }
        QString text = a->objectName() + QLatin1Char(':') + a->text();
        // Submenus recurse, so a submenu holding two actions yields "m:Sub[a:A,b:B]". This lets
        // one flat string list capture the whole menu tree, including its order and separators.
        if (a->menu())
            text += QLatin1Char('[') + entries(a->menu()).join(QLatin1Char(',')) + QLatin1Char(']');
        out << text;
    }
    return out;
}

} // namespace

// Each test builds its own fFileDownload. The window reads its settings when it is constructed, so
// every stored choice a test needs is saved before the window is created.
class TestFileDownload : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;

private slots:
    void init()
    {
        // A fresh temporary home for every test, so values saved by one test, such as DownloadMode
        // or Threads, are never read by the next. Program() is also reset to a default-constructed
        // ProgramValues.
        home = std::make_unique<TempHome>();
        Program() = ProgramValues();
    }
    // Resetting the pointer destroys the TempHome once each test ends.
    void cleanup() { home.reset(); }

    // With nothing stored, the window opens in mode 2 with three threads and an interval of 0. The
    // same-name choice is rename and every option box is unticked. timer1 already runs while the
    // scheduler itself is idle.
    void opensWithTheDefaults()
    {
        fFileDownload w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("文件下载-Velmora"));
        QCOMPARE(control<QLabel>(&w, "Label7")->text(), QStringLiteral("下载方式：2"));
        QComboBox *threads = control<QComboBox>(&w, "Combo1");
        QVERIFY(threads->isEnabled());
        QCOMPARE(threads->currentText(), QStringLiteral("3"));
        QCOMPARE(w.scheduler().threadCount(), 3);
        QComboBox *interval = control<QComboBox>(&w, "Combo2");
        // 601 entries because the interval box lists every value from 0 through 600 inclusive, and
        // item 600 reads "600".
        QCOMPARE(interval->count(), 601);
        QCOMPARE(interval->itemText(600), QStringLiteral("600"));
        QCOMPARE(interval->currentText(), QStringLiteral("0"));
        QComboBox *choices = control<QComboBox>(&w, "Combo4");
        QCOMPARE(choices->count(), 3);
        QCOMPARE(choices->currentIndex(), 0);
        QVERIFY(control<QRadioButton>(&w, "Option3")->isChecked());
        QCOMPARE(control<QRadioButton>(&w, "Option3")->text(), QStringLiteral("重命名"));
        QCOMPARE(w.session().sameName, DuplicateNamePolicy::Rename);
        for (const char *box : {"Check3", "Check4", "Check5", "Check6"})
            QVERIFY2(!control<QCheckBox>(&w, box)->isChecked(), box);
        QVERIFY(!control<QLabel>(&w, "Shape1")->isVisible());
        QCOMPARE(control<QLabel>(&w, "Label1")->text(), QStringLiteral("0条"));
        QCOMPARE(w.ListView3->toolTip(), QStringLiteral("双击鼠标：下载当前项或者打开文件"));
        QCOMPARE(w.ListView3->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!w.menuAction(QStringLiteral("menu自动定位到下载项"))->isChecked());
        QVERIFY(w.scheduler().timer1().isActive());
        QVERIFY(!w.scheduler().isRunning());
        // Only Panel[1] to Panel[4] are checked for being parented to the status bar; Panel[0] is
        // not examined.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(w.Panel[i]->parent(), w.findChild<QStatusBar *>(QStringLiteral("StatusBar1")));
    }

    // The stored Threads value is a box index, so "4" gives five threads in mode 2. Mode 1
    // disables the box and forces one thread whatever is stored. An unreadable index or one past
    // the box falls back to one thread. An unknown caption such as "abc" checks Option3.
    void opensWithTheStoredChoices_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("threadIndex");
        QTest::addColumn<QString>("sameName");
        QTest::addColumn<bool>("threadsEnabled");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("option");
        QTest::newRow("mode 1 ignores the stored threads") << "1"
                                                           << "4"
                                                           << "跳过" << false << 1 << "Option1";
        QTest::newRow("mode 2 with five threads") << "2"
                                                  << "4"
                                                  << "覆盖" << true << 5 << "Option2";
        QTest::newRow("unreadable thread index") << "2"
                                                 << "nine"
                                                 << "重命名" << true << 1 << "Option3";
        QTest::newRow("thread index outside the box") << "2"
                                                      << "6"
                                                      << "abc" << true << 1 << "Option3";
    }
    void opensWithTheStoredChoices()
    {
        QFETCH(QString, mode);
        QFETCH(QString, threadIndex);
        QFETCH(QString, sameName);
        // All three values are saved before the window exists, because they are read only at
        // construction.
        SaveSetting(K::Settings, K::DownloadMode, mode);
        SaveSetting(K::Download, K::Threads, threadIndex);
        SaveSetting(K::PatentDownload, K::DuplicateFileName, sameName);
        fFileDownload w;
        QCOMPARE(control<QLabel>(&w, "Label7")->text(), QStringLiteral("下载方式：") + mode);
        QTEST(control<QComboBox>(&w, "Combo1")->isEnabled(), "threadsEnabled");
        QTEST(w.scheduler().threadCount(), "threads");
        QFETCH(QString, option);
        // control takes a C string, so the expected radio button's name is converted to UTF-8
        // first.
        QVERIFY(control<QRadioButton>(&w, option.toUtf8().constData())->isChecked());
        QCOMPARE(w.session().sameName, DuplicateNamePolicyFromCaption(sameName));
    }

    void controlsDriveTheScheduler()
    {
        fFileDownload w;
        w.show();
        Scheduler &s = w.scheduler();
        // Interval items hold their own index, so index 5 means 5. Thread items hold index plus
        // one, so index 5 on Combo1 means six threads.
        control<QComboBox>(&w, "Combo2")->setCurrentIndex(5);
        QCOMPARE(s.interval(), 5);
        control<QComboBox>(&w, "Combo1")->setCurrentIndex(5);
        QCOMPARE(s.threadCount(), 6);
        control<QCheckBox>(&w, "Check4")->click();
        QVERIFY(s.autoStart());
        // Automatic re-download needs both parts: Check3 ticked and a choice in Combo4. Index 2 in
        // Combo4 then reaches the scheduler as redownloadChoice 2.
        control<QCheckBox>(&w, "Check3")->click();
        control<QComboBox>(&w, "Combo4")->setCurrentIndex(2);
        QVERIFY(s.autoRedownload());
        QCOMPARE(s.redownloadChoice(), 2);
        control<QCheckBox>(&w, "Check5")->click();
        QVERIFY(s.stopOnErrors());
        control<QCheckBox>(&w, "Check6")->click();
        QVERIFY(w.session().soundNotices);
        control<QRadioButton>(&w, "Option1")->click();
        QCOMPARE(w.session().sameName, DuplicateNamePolicy::Skip);
        w.menuAction(QStringLiteral("menu自动定位到下载项"))->trigger();
        QVERIFY(w.session().autoLocate);

        // Switching always goes back to one thread.
        click(&w, "Command26");
        QCOMPARE(control<QLabel>(&w, "Label7")->text(), QStringLiteral("下载方式：1"));
        QVERIFY(!control<QComboBox>(&w, "Combo1")->isEnabled());
        QCOMPARE(control<QComboBox>(&w, "Combo1")->currentText(), QStringLiteral("1"));
        QCOMPARE(s.threadCount(), 1);
        // Going back to mode 2 re-enables the box but keeps the single thread set by mode 1; the
        // earlier six threads are not restored.
        click(&w, "Command26");
        QCOMPARE(control<QLabel>(&w, "Label7")->text(), QStringLiteral("下载方式：2"));
        QVERIFY(control<QComboBox>(&w, "Combo1")->isEnabled());
        QCOMPARE(s.threadCount(), 1);

        // Start shows the indicator at the next supervision; stop unticks
        // the two automatic options.
        w.list().add(QStringLiteral("http://127.0.0.1:9/a.pdf"), QStringLiteral("a"), QStringLiteral("pdf"),
                     home->folder("save"));
        // A queued row is added first so the start has work to do. The scheduler reports running
        // straight after the click, but Shape1 changes only when timer1Tick runs.
        click(&w, "Command4");
        QVERIFY(s.isRunning());
        // The tick is called directly rather than waiting on the real timer, so the indicator's
        // update happens at a known point in the test.
        s.timer1Tick();
        QVERIFY(control<QLabel>(&w, "Shape1")->isVisible());
        click(&w, "Command31");
        QVERIFY(!s.isRunning());
        QVERIFY(!control<QCheckBox>(&w, "Check4")->isChecked());
        QVERIFY(!control<QCheckBox>(&w, "Check3")->isChecked());
        // After the stop, the next supervision tick is what hides the indicator again.
        s.timer1Tick();
        QVERIFY(!control<QLabel>(&w, "Shape1")->isVisible());
    }

    // The options dialog's OK reaches an open download window: its mode
    // label, its thread box, and through them the scheduler.
    void optionsDialogUpdatesTheWindow()
    {
        fFileDownload w;
        w.show();
        QCOMPARE(w.scheduler().threadCount(), 3);
        // The options dialog is given the download window as its parent, and its OK handler is
        // called directly. Each change of mode then shows up in Label7, in Combo1's enabled state
        // and in scheduler().mode().
        fOption toOne(&w);
        toOne.Option1->click();
        toOne.Command1_Click();
        QCOMPARE(control<QLabel>(&w, "Label7")->text(), QStringLiteral("下载方式：1"));
        QVERIFY(!control<QComboBox>(&w, "Combo1")->isEnabled());
        QCOMPARE(w.scheduler().mode(), 1);
        fOption toTwo(&w);
        toTwo.Option2->click();
        toTwo.Command1_Click();
        QCOMPARE(control<QLabel>(&w, "Label7")->text(), QStringLiteral("下载方式：2"));
        QVERIFY(control<QComboBox>(&w, "Combo1")->isEnabled());
        // As with Command26, returning to mode 2 through the dialog leaves the thread count at
        // one.
        QCOMPARE(w.scheduler().threadCount(), 1);
        QCOMPARE(w.scheduler().mode(), 2);
    }

    // The panel across the top, the list below it, both the client width
    // less 20 px; the list down to 9 px above the status bar.
    void resizePlacesPanelAndList()
    {
        fFileDownload w;
        // showNormal makes the window take the requested size. qWait(0) lets pending show and
        // resize events run. An explicit QResizeEvent is then sent so the placement code runs at
        // once with the current size.
        w.showNormal();
        w.resize(900, 600);
        QTest::qWait(0);
        QResizeEvent resize(w.size(), w.size());
        QApplication::sendEvent(&w, &resize);
        const QWidget *area = w.centralWidget();
        const QRect panel = w.Picture3->geometry();
        const QRect list = w.ListView3->geometry();
        QCOMPARE(panel.topLeft(), QPoint(1, 1));
        QCOMPARE(panel.width(), area->width() - 20);
        QCOMPARE(list.left(), 1);
        QCOMPARE(list.top(), panel.bottom() + 1);
        QCOMPARE(list.width(), panel.width());
        // QRect::bottom() is the last pixel row, so bottom()+1 is the list's lower edge. For an
        // area 560 px high, the list must end at 550, leaving the 9 px gap.
        QCOMPARE(list.bottom() + 1 + 9, area->height());
    }

    void autoLocateScrollsToTheStartedRow()
    {
        fFileDownload w;
        w.show();
        const QString folder = home->folder("save");
        // 500 rows push row 499 well below the visible part of the list. The yield below lets the
        // view lay them out before their rectangles are measured.
        for (int i = 0; i < 500; ++i)
            w.list().add(QStringLiteral("http://127.0.0.1:9/%1.pdf").arg(i), QString::number(i), QStringLiteral("pdf"),
                         folder);
        QTest::qWait(0);
        const QModelIndex last = w.list().index(499, 0);
        // locate is called directly on the session, first with the menu mark off and then, after
        // the trigger, with it on; only the second call scrolls row 499 into view.
        w.session().locate(w.list().at(499)); // the mark is off: nothing moves
        QVERIFY(!w.ListView3->viewport()->rect().contains(w.ListView3->visualRect(last).center()));
        w.menuAction(QStringLiteral("menu自动定位到下载项"))->trigger();
        w.session().locate(w.list().at(499));
        QVERIFY(w.ListView3->viewport()->rect().contains(w.ListView3->visualRect(last).center()));
    }

    void menusInTheirOrder()
    {
        fFileDownload w;
        const QList<QAction *> bar = w.menuBar()->actions();
        // The menu bar holds exactly two top-level menus. Their captions carry the & mnemonics,
        // checked here as text.
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->text(), QStringLiteral("列表操作(&D)"));
        QCOMPARE(bar[1]->text(), QStringLiteral("工具(&T)"));
        const QStringList expected = {
            "menu全选专利列表:全选",
            "menu全不选:全不选",
            "menu随机排序列表:随机排序列表(打乱)",
            "menu自动列宽:自动调整列宽",
            "-",
            "menu重新下载:重新下载[menu重新下载选中项:选中项,menu重新下载出错项:出错项,"
            "menu重新下载文件类型为HTM和HTML项:网页类型文件(HTM/HTML/xml)项,"
            "menu重新下载出错项和网页项:重新下载出错项和网页类型文件项,"
            "menu重新下载文件大小小于指定数字的项:文件大小小于指定数字的项]",
            "-",
            "menu清除:清除[menu清除选中项:选中项,menu清除全部出错项:全部出错项,menu清除完成项:完成项]",
            "menu清空:清空",
            "menu删除:删除文件[menu删除网页类型文件项:网页类型文件(HTM/HTML/xml)项,menu删除出错项:出错项]",
            "-",
            "menu下载全部:开始下载",
            "menu停止下载:停止下载",
            "menu取消下载选中项:取消下载选中项",
            "-",
            "menu打开下载文件:打开下载文件",
            "menu打开文件所在文件夹:打开所在文件夹",
            "menu用记事本打开文件:用记事本打开文件",
            "-",
            "menu复制名称:复制名称",
            "menu批量替换网址:批量替换网址",
            "menu导出名称:导出名称[menu导出全部名称:全部,menu导出未完成项名称:未完成项]",
            "-",
            "menu退出本下载窗口:关闭本下载窗口",
        };
        // The comparison is exact and ordered, so adding, moving or renaming any action or
        // separator in menuList fails this test.
        QCOMPARE(entries(w.menuList), expected);
        QCOMPARE(entries(w.menuTools), QStringList({"设置:设置", "menu自动定位到下载项:自动定位到下载项"}));
    }

    void popupFollowsTheScheduler()
    {
        fFileDownload w;
        w.show();
        // Collects which of four chosen actions are enabled. The clearing and selecting actions
        // are enabled only while stopped, and "menu停止下载" only while running.
        auto enabled = [&w] {
            QStringList on;
            for (const char *name : {"menu清除", "menu清空", "menu全选专利列表", "menu停止下载"})
                if (w.menuAction(QString::fromUtf8(name))->isEnabled())
                    on << QString::fromUtf8(name);
            return on;
        };
        // preparePopupMenu is called directly first, with the scheduler stopped.
        w.preparePopupMenu();
        QCOMPARE(enabled(), QStringList({"menu清除", "menu清空", "menu全选专利列表"}));
        w.scheduler().start();
        // A right press in the list prepares the menu before it opens.
        QTest::mousePress(w.ListView3->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(enabled(), QStringList({"menu停止下载"}));
        // The menu is hidden and the scheduler stopped before the window is destroyed at the end
        // of the test.
        w.menuList->hide();
        w.scheduler().stop();
    }

    void listCommandsActOnTheSelection()
    {
        // Collects the texts of the messages the window raises, so the refusal can be checked by
        // its words.
        MessageRecorder messages;
        fFileDownload w;
        w.show();
        const QString folder = home->folder("save");
        for (int i = 0; i < 4; ++i)
            w.list().add(QStringLiteral("http://127.0.0.1:9/%1.pdf").arg(i), QString::number(i), QStringLiteral("pdf"),
                         folder);
        QCOMPARE(control<QLabel>(&w, "Label1")->text(), QStringLiteral("4条"));
        // Rows are 17 px high, and each name cell carries an icon.
        QCOMPARE(w.ListView3->visualRect(w.list().index(0, 0)).height(), 17); // the stripes' row height
        QVERIFY(!w.list().index(0, DownloadList::ColName).data(Qt::DecorationRole).value<QIcon>().isNull());
        // Row 1 is set to Failed with a failure text, so the double click below has a failed row
        // to requeue.
        w.list().setState(w.list().at(1), Failed);
        w.list().setProgress(w.list().at(1), QStringLiteral("下载失败"), QString(), QString());

        // The double click puts a failed row back into the queue.
        const QRect second = w.ListView3->visualRect(w.list().index(1, 0));
        // A single click first selects row 1; the following double click then returns it to
        // Waiting and empties its size.
        QTest::mouseClick(w.ListView3->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(w.ListView3->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(w.list().at(1)->state, Waiting);
        QCOMPARE(w.list().at(1)->size, QString());

        // Removing is refused while the scheduler runs, allowed afterwards.
        w.ListView3->clearSelection();
        // Rows 0 and 2 are selected as whole rows, across every column.
        w.ListView3->selectionModel()->select(w.list().index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.ListView3->selectionModel()->select(w.list().index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(w.selectedRows(), QList<int>({0, 2}));
        w.scheduler().start();
        // While the scheduler runs, the clear is refused with a message and all four rows stay.
        w.menuAction(QStringLiteral("menu清除选中项"))->trigger();
        QCOMPARE(messages.texts(), QStringList{"停止下载以后，才能执行此操作！"});
        QCOMPARE(w.list().count(), 4);
        w.scheduler().stop();
        // After the stop, the same action removes rows 0 and 2. Rows "1" and "3" move up to
        // positions 0 and 1, and Label1 drops to "2条".
        w.menuAction(QStringLiteral("menu清除选中项"))->trigger();
        QCOMPARE(w.list().count(), 2);
        QCOMPARE(w.list().at(0)->name, QStringLiteral("1"));
        QCOMPARE(w.list().at(1)->name, QStringLiteral("3"));
        QCOMPARE(control<QLabel>(&w, "Label1")->text(), QStringLiteral("2条"));

        w.menuAction(QStringLiteral("menu全选专利列表"))->trigger();
        QCOMPARE(w.selectedRows(), QList<int>({0, 1}));
        w.menuAction(QStringLiteral("menu全不选"))->trigger();
        QVERIFY(w.selectedRows().isEmpty());
    }

    // An empty list closes at once and ignores the prepared answer. A waiting row asks exactly
    // once, and the answer decides whether the window closes.
    void closingAsksWhileWorkRemains_data()
    {
        QTest::addColumn<bool>("waitingRow");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("empty list closes at once") << false << false << false << true;
        QTest::newRow("waiting row, answered No") << true << false << true << false;
        QTest::newRow("waiting row, answered Yes") << true << true << true << true;
    }
    void closingAsksWhileWorkRemains()
    {
        QFETCH(bool, waitingRow);
        QFETCH(bool, answer);
        MessageRecorder messages;
        // One prepared answer for the single question the close may ask.
        messages.answers = {answer};
        fFileDownload w;
        w.show();
        // Option2 stores its caption "覆盖". Combo1 index 4 is stored as "4", which reads back as
        // five threads.
        control<QRadioButton>(&w, "Option2")->click();
        control<QComboBox>(&w, "Combo1")->setCurrentIndex(4);
        if (waitingRow)
            w.list().add(QStringLiteral("http://127.0.0.1:9/a.pdf"), QStringLiteral("a"), QStringLiteral("pdf"),
                         home->folder("s"));
        // close() returns false when closeEvent refuses, and the window then stays open.
        const bool closed = w.close();
        QTEST(closed, "closed");
        QTEST(messages.count(QStringLiteral("正在下载文件或者下载没有完成，要强制关闭窗口吗？")) == 1, "asked");
        // The same-name choice and the mode are stored even when the closing is refused.
        QCOMPARE(GetSetting(K::PatentDownload, K::DuplicateFileName), QStringLiteral("覆盖"));
        QCOMPARE(GetSetting(K::Settings, K::DownloadMode), QStringLiteral("2"));
        // Only an accepted close saves the thread index and the Resolution value and stops timer1.
        // A refused close leaves timer1 active.
        QCOMPARE(GetSetting(K::Download, K::Threads), closed ? QStringLiteral("4") : QString());
        QCOMPARE(w.scheduler().timer1().isActive(), !closed);
        QCOMPARE(GetSetting(K::FileDownload, K::Resolution).isEmpty(), !closed);
    }

    void dropDownFitsItsLongestEntry()
    {
        QComboBox box;
        box.move(0, 0);
        box.addItems({"a", "the longest entry", "bb", "the longest entrz"});
        // The width expected is that of "the longest entry", measured with the box's own font.
        const int text = QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("the longest entry"));
        // Widest entry plus 7 px, with no scroll bar allowance while the box holds no more than
        // eight entries.
        QCOMPARE(FittedDropDownWidth(&box), text + 7);
        for (int i = 0; i < 4; ++i)
            box.addItem(QStringLiteral("x"));
        QCOMPARE(FittedDropDownWidth(&box), text + 7); // eight entries: no scroll bar yet
        box.addItem(QStringLiteral("x"));
        // The ninth entry adds the style's scroll bar width on top of text plus 7.
        QCOMPARE(FittedDropDownWidth(&box),
                 text + 7 + box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box));
        // FitDropDownWidth applies the same computed width as the pop-up view's minimum width.
        FitDropDownWidth(&box);
        QCOMPARE(box.view()->minimumWidth(), FittedDropDownWidth(&box));
    }

    void fetchesARowInEitherMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("mode 1") << "1";
        QTest::newRow("mode 2") << "2";
    }
    void fetchesARowInEitherMode()
    {
        QFETCH(QString, mode);
        SaveSetting(K::Settings, K::DownloadMode, mode);
        // A local server on a free port answers the one route, so each mode performs a real HTTP
        // transfer.
        HttpTestServer server;
        QVERIFY(server.listen());
        // A body framed by a PDF header and trailer around a generated pattern. It is compared
        // byte for byte with the saved file afterwards.
        const QByteArray pdf = "%PDF-1.4\n" + HttpTestServer::pattern(0, 3000) + "\n%%EOF\n";
        server.route("/paper.pdf", ScriptedResponse::ok(pdf, "application/pdf"));
        fFileDownload w;
        w.show();
        // The folder ends in "/" because the file's path is the folder followed directly by name
        // and extension, here "paper.pdf".
        const QString folder = home->folder("save") + QLatin1Char('/');
        w.list().add(server.urlString("/paper.pdf"), QStringLiteral("paper"), QStringLiteral("pdf"), folder);
        click(&w, "Command4");
        // The hand-off tick is called directly so the waiting row starts at once. The transfer
        // itself is asynchronous, so QTRY_COMPARE polls until the row reaches Finished.
        w.scheduler().timerDownTick();
        QTRY_COMPARE(w.list().at(0)->state, Finished);
        QCOMPARE(w.list().at(0)->percent, QStringLiteral("100%"));
        QFile file(folder + QStringLiteral("paper.pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdf);
        QCOMPARE(w.Panel[2]->text(), QStringLiteral("完成下载:paper"));
        // With no row left waiting or running, the next supervision tick stops the scheduler and
        // refreshes the totals in Panel[4].
        w.scheduler().timer1Tick();
        QVERIFY(!w.scheduler().isRunning());
        QCOMPARE(w.Panel[4]->text(), QStringLiteral("总数:1 正在下载:0 等待:0 已完成:1 失败:0"));
    }
};

VELMORA_UI_TEST_MAIN(TestFileDownload)
#include "tst_ffiledownload.moc"
