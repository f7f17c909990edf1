/*
 * Tests the download Scheduler, which takes Waiting rows from a download list and starts them in
 * mode 1 or mode 2. Each test builds a SchedulerRig, adds rows and moves its fake clock. It then
 * drives the scheduler by calling timerDownTick, which starts rows, and timer1Tick, which handles
 * end-of-list stops, notices, redownload rounds, error stops, automatic start and the busy flag,
 * instead of waiting on the timers. Results are read from the rows' state and progress texts, the
 * session's SlotRow table and DownloadBusy flag, the notices recorded in rig.hooks, and the start
 * records kept by m1 for mode 1 and m2 for mode 2. Further cases cover stop, the closing check,
 * mode switching, timer setup and the notice sound files.
 */
#include "app/paths.h"
#include "queue/notices.h"
#include "queue/scheduler.h"
#include "support/faketransfers.h"
#include "support/messagerecorder.h"
#include "support/testfiles.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

class TestScheduler : public QObject {
    Q_OBJECT
private slots:
    void intervalGatesTheNextStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("interval");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<bool>("starts");
        // The interval has to be passed, not just reached: in both modes nothing starts at exactly
        // 5 s, and a row starts at 5.25 s.
        QTest::newRow("mode 1, 5 s, at 5 s") << 1 << 5 << 5.0 << false;
        QTest::newRow("mode 1, 5 s, after 5 s") << 1 << 5 << 5.25 << true;
        QTest::newRow("mode 2, 5 s, at 5 s") << 2 << 5 << 5.0 << false;
        QTest::newRow("mode 2, 5 s, after 5 s") << 2 << 5 << 5.25 << true;
        // With a zero interval, mode 1 does not start at the same instant as the last finish,
        // while mode 2 starts one second later.
        QTest::newRow("mode 1, 0 s, same instant") << 1 << 0 << 0.0 << false;
        QTest::newRow("mode 2, 0 s, next tick") << 2 << 0 << 1.0 << true;
    }
    void intervalGatesTheNextStart()
    {
        QFETCH(int, mode);
        QFETCH(int, interval);
        QFETCH(double, elapsed);
        QFETCH(bool, starts);
        TempHome home;
        SchedulerRig rig(mode);
        rig.addRows(2, home.folder("save"));
        rig.scheduler.setInterval(interval);
        rig.scheduler.start();
        // Stamping the last finish at the current time makes the elapsed time count from a
        // just-ended transfer.
        rig.session.LastFinishTime = rig.clock.now();
        rig.clock.advance(elapsed);
        rig.scheduler.timerDownTick();
        // Starts from both fakes are added together, so the same check serves either mode.
        const int started = int(rig.m1.started.size() + rig.m2.starts.size());
        QCOMPARE(started > 0, starts);
        QCOMPARE(rig.row(0)->state, starts ? Downloading : Waiting);
    }

    void modeTwoSavesTheTypeWordInLowerCase()
    {
        TempHome home;
        SchedulerRig rig(2);
        const QString folder = home.folder("save");
        rig.addRows(1, folder, "PDF");
        rig.clock.advance(6);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m2.starts.size(), 1);
        // The target file takes the type word in lower case.
        QCOMPARE(rig.m2.starts[0].target, folder + "/n1.pdf");
        QCOMPARE(rig.row(0)->type, QString("PDF")); // the list shows the word as given
        // ItemFilePath builds the same lower-case path from the row.
        QCOMPARE(ItemFilePath(*rig.row(0)), folder + "/n1.pdf");
    }

    void modeTwoStartsFreeSlotsAndWaitsAfterAnyEnd()
    {
        TempHome home;
        SchedulerRig rig(2);
        // This folder does not exist yet; the check below shows that starting a row creates it.
        const QString folder = home.path() + "/new/sub";
        rig.addRows(2, folder);
        rig.scheduler.setThreadCount(3);
        rig.scheduler.setInterval(5);
        rig.clock.advance(6);

        // Two waiting rows, three threads: slots 1 and 2 start, 3 stays idle.
        rig.scheduler.timerDownTick();
        // startedSlots lists the slot of each start in order, and positions are the rows' 1-based
        // places in the list.
        QCOMPARE(rig.m2.startedSlots(), (QList<int>{1, 2}));
        QCOMPARE(rig.m2.starts[0].position, 1);
        QCOMPARE(rig.m2.starts[1].position, 2);
        QCOMPARE(rig.m2.starts[0].url, QString("http://h/u1"));
        QCOMPARE(rig.m2.starts[0].target, folder + "/n1.pdf");
        QVERIFY(QDir(folder).exists());
        // The row keeps its folder with a trailing slash added.
        QCOMPARE(rig.row(0)->folder, folder + "/");
        // The session maps slot 2 to the row at position 2.
        QCOMPARE(rig.session.SlotRow[2], 2);

        // One ends; the free slots wait out the interval from that end.
        rig.addRows(3, folder);
        rig.m2.finish(1, Finished);
        // Three seconds after the end is within the 5 s interval, so no new start happens yet.
        rig.clock.advance(3);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m2.starts.size(), 2);
        rig.clock.advance(3);
        rig.scheduler.timerDownTick();
        // Six seconds after the end, freed slot 1 and idle slot 3 take the rows at positions 3 and
        // 4, while slot 2 is still running.
        QCOMPARE(rig.m2.startedSlots(), (QList<int>{1, 2, 1, 3}));
        QCOMPARE(rig.m2.starts[2].position, 3);
        QCOMPARE(rig.m2.starts[3].position, 4);
        // The fifth row waits because no slot is left.
        QCOMPARE(rig.row(4)->state, Waiting);
    }

    void modeTwoNamesTheFileUnderThePolicy()
    {
        TempHome home;
        SchedulerRig rig(2);
        const QString folder = home.folder("save");
        writeFile(folder + "/report.pdf", "old");
        // The row holds two URLs joined by "|"; the first is used, and the ":" is dropped from the
        // name.
        rig.list().add("http://h/a|http://h/b", "re:port", "pdf", folder);
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m2.starts.size(), 1);
        QCOMPARE(rig.m2.starts[0].url, QString("http://h/a"));
        // An existing report.pdf makes the new file report[001].pdf, and the row's name follows.
        QCOMPARE(rig.m2.starts[0].target, folder + "/report[001].pdf");
        QCOMPARE(rig.row(0)->name, QString("report[001]"));
    }

    void rowWithoutAUsableFolderFailsInsteadOfGoingToTheRoot_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1") << 1;
        QTest::newRow("mode 2") << 2;
    }
    void rowWithoutAUsableFolderFailsInsteadOfGoingToTheRoot()
    {
        QFETCH(int, mode);
        TempHome home;
        MessageRecorder messages;
        SchedulerRig rig(mode);
        // The row with an empty folder comes first.
        rig.list().add("http://h/x", "x", "pdf", "");
        rig.addRows(1, home.folder("save"));
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        // The row without a folder fails with a failure text in its size column, and the next row
        // starts in the same tick.
        QCOMPARE(rig.row(0)->state, Failed);
        QCOMPARE(rig.row(0)->size, QString("下载失败"));
        QCOMPARE(rig.row(1)->state, Downloading);
    }

    void existingFilesAreSkippedAndTheNextRowStarts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("mode 1") << 1;
        QTest::newRow("mode 2") << 2;
    }
    void existingFilesAreSkippedAndTheNextRowStarts()
    {
        QFETCH(int, mode);
        TempHome home;
        SchedulerRig rig(mode);
        // Skip makes the scheduler pass over rows whose file already exists, and autoLocate asks
        // for a row to be located.
        rig.session.sameName = DuplicateNamePolicy::Skip;
        rig.session.autoLocate = true;
        rig.scheduler.setThreadCount(1);
        const QString folder = home.folder("save");
        rig.addRows(5, folder);
        for (int i = 1; i <= 3; ++i)
            writeFile(folder + QString("/n%1.pdf").arg(i), QByteArray(i * 10, 'x'));
        QSignalSpy located(&rig.session, &DownloadSession::locateRequested);
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        // Each skipped row is Finished with the skip text, and both size and received hold the
        // file's byte count; for example, the third row shows "30".
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rig.row(i)->state, Finished);
            QCOMPARE(rig.row(i)->percent, QString("已存在，跳过"));
            QCOMPARE(rig.row(i)->size, QString::number((i + 1) * 10));
            QCOMPARE(rig.row(i)->received, QString::number((i + 1) * 10));
        }
        QCOMPARE(rig.row(3)->state, Downloading);
        QCOMPARE(rig.row(4)->state, Waiting);
        // The single slot goes to position 4, the first row without a file.
        QCOMPARE(rig.session.SlotRow[1], 4);
        // All three skips happen within one tick, and a single locate request carrying 3 results.
        QCOMPARE(located.size(), 1);
        QCOMPARE(located[0][0].toInt(), 3);
        if (mode == 1)
            QCOMPARE(rig.m1.started, (QList<ItemRef>{rig.row(3)}));
        else
            QCOMPARE(rig.m2.starts.size(), 1);

        // The running transfer holds the next tick off.
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.row(4)->state, Waiting);
    }

    void modeOneTakesOneRowAtATime()
    {
        TempHome home;
        SchedulerRig rig(1);
        rig.addRows(2, home.folder("save"));
        // Gives the first row a progress text so the next check can see it cleared.
        rig.list().setProgress(rig.row(0), "等待重新下载", "", "");
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m1.started.size(), 1);
        // The row starts with its progress cleared.
        QCOMPARE(rig.row(0)->size, QString());
        // The busy flag is set while the mode-1 transfer runs; after it finishes, the next tick
        // starts the second row.
        QVERIFY(rig.session.DownloadBusy);
        rig.m1.finish(Finished);
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m1.started, (QList<ItemRef>{rig.row(0), rig.row(1)}));
    }

    void emptyListStopsTheScheduler()
    {
        SchedulerRig rig;
        QSignalSpy running(&rig.scheduler, &Scheduler::runningChanged);
        rig.scheduler.start();
        QVERIFY(rig.scheduler.isRunning());
        // start turns on the start timer.
        QVERIFY(rig.scheduler.timerDown().isActive());
        rig.scheduler.timerDownTick();
        QVERIFY(!rig.scheduler.isRunning());
        // runningChanged fires twice: once on start, and once when the tick finds nothing to do
        // and stops.
        QCOMPARE(running.size(), 2);
    }

    void endOfListStopsWithNotice()
    {
        TempHome home;
        SchedulerRig rig;
        rig.addRows(2, home.folder("save"));
        QSignalSpy indicator(&rig.scheduler, &Scheduler::indicatorChanged);
        QSignalSpy menu(&rig.scheduler, &Scheduler::startEnabledChanged);
        rig.scheduler.start();
        rig.scheduler.timer1Tick();
        QVERIFY(rig.scheduler.indicatorVisible());
        QVERIFY(!rig.scheduler.startEnabled());
        // statusText(4) counts the rows by state; no notice is given while rows still wait.
        QCOMPARE(rig.session.statusText(4), QString("总数:2 正在下载:0 等待:2 已完成:0 失败:0"));
        QVERIFY(rig.hooks.notices.isEmpty());

        rig.list().setState(rig.row(0), Finished);
        rig.list().setState(rig.row(1), Failed);
        rig.scheduler.timer1Tick();
        QVERIFY(!rig.scheduler.isRunning());
        QVERIFY(rig.scheduler.startEnabled());
        QVERIFY(!rig.scheduler.indicatorVisible());
        // Once every row has ended, the scheduler stops, the start command is enabled again, the
        // indicator is hidden and notice 102 is recorded once.
        QCOMPARE(rig.hooks.notices, (QList<int>{102}));
        // Each of the two signals fired once when the indicator appeared and once when it went
        // away.
        QCOMPARE(indicator.size(), 2);
        QCOMPARE(menu.size(), 2);

        // Once stopped, the next tick plays nothing more; without sound, nothing.
        rig.scheduler.timer1Tick();
        // With sound notices off, starting and ending again records no second notice.
        rig.session.soundNotices = false;
        rig.scheduler.start();
        rig.scheduler.timer1Tick();
        QCOMPARE(rig.hooks.notices, (QList<int>{102}));
    }

    void automaticRedownloadRounds_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<int>>("reset"); // rows back to Waiting
        // rows: failed pdf, finished htm, finished xml, finished pdf
        QTest::newRow("failed") << 0 << QList<int>{0};
        QTest::newRow("web pages") << 1 << QList<int>{1, 2};
        QTest::newRow("both") << 2 << QList<int>{0, 1, 2};
    }
    void automaticRedownloadRounds()
    {
        QFETCH(int, choice);
        QFETCH(QList<int>, reset);
        TempHome home;
        SchedulerRig rig;
        const QString folder = home.folder("save");
        rig.list().add("http://h/a|http://h/b", "a", "pdf", folder);
        rig.list().add("http://h/c", "c", "htm", folder);
        rig.list().add("http://h/d", "d", "XML", folder);
        rig.list().add("http://h/e", "e", "pdf", folder);
        const ItemState before[4] = {Failed, Finished, Finished, Finished};
        for (int i = 0; i < 4; ++i) {
            rig.list().setState(rig.row(i), before[i]);
            rig.list().setProgress(rig.row(i), "10", "10", "100%");
        }
        rig.scheduler.setAutoRedownload(true);
        rig.scheduler.setRedownloadChoice(choice);
        QSignalSpy rounds(&rig.scheduler, &Scheduler::redownloadRoundStarted);
        rig.scheduler.start();

        // Reaching the end still records the notice, but a redownload round restarts the rows and
        // keeps the scheduler running.
        rig.scheduler.timer1Tick();
        QCOMPARE(rig.hooks.notices, (QList<int>{102}));
        QVERIFY(rig.scheduler.isRunning());
        QCOMPARE(rounds.size(), 1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(rig.row(i)->state, reset.contains(i) ? Waiting : before[i]);
        // The reset row gets its two URLs in swapped order, so the next attempt begins with the
        // other one.
        if (reset.contains(0))
            QCOMPARE(rig.row(0)->key, QString("http://h/b|http://h/a"));

        // The next round: the rows end again (the transfer found the page
        // type again), and the same tick starts again.
        for (int i : reset) {
            // Reset page rows have their type set to "xxx".
            if (i > 0)
                QCOMPARE(rig.row(i)->type, QString("xxx"));
            // Restores a page type and fails each reset row so that the next tick finds the list
            // ended again.
            rig.list().set(rig.row(i), DownloadList::Type, "htm");
            rig.list().setState(rig.row(i), Failed);
        }
        rig.scheduler.timer1Tick();
        QVERIFY(rig.scheduler.isRunning());
        QCOMPARE(rounds.size(), 2);
    }

    void automaticRedownloadWithNothingToResetStaysStopped()
    {
        TempHome home;
        SchedulerRig rig;
        rig.addRows(1, home.folder("save"));
        rig.list().setState(rig.row(0), Finished);
        rig.scheduler.setAutoRedownload(true);
        rig.scheduler.start();
        // With only a finished pdf row, there is nothing to reset, so the scheduler stops, and the
        // later ticks add no notices.
        rig.scheduler.timer1Tick();
        rig.scheduler.timer1Tick();
        rig.scheduler.timer1Tick();
        QVERIFY(!rig.scheduler.isRunning());
        QCOMPARE(rig.hooks.notices, (QList<int>{102}));
        // A row added later still starts a round.
        rig.addRows(1, home.folder("save"));
        rig.scheduler.timer1Tick();
        QVERIFY(rig.scheduler.isRunning());
    }

    void fiveErrorsOrPagesStopTheScheduler()
    {
        TempHome home;
        SchedulerRig rig;
        // Rows 0 to 3 are pdf, row 4 is HTML and rows 5 to 7 are pdf.
        rig.addRows(4, home.folder("save"));
        rig.addRows(1, home.folder("save"), "HTML");
        rig.addRows(3, home.folder("save"));
        rig.scheduler.setStopOnErrors(true);
        rig.scheduler.start();
        for (int i = 0; i < 3; ++i)
            rig.list().setState(rig.row(i), Failed);
        // The HTML row counts as a page even while it is still Waiting, making four, which is
        // below five.
        rig.scheduler.timer1Tick(); // 3 failed + 1 page
        QVERIFY(rig.scheduler.isRunning());
        rig.list().setState(rig.row(3), Failed);
        // A fourth failure brings the count to five, so the scheduler stops with the end notice.
        rig.scheduler.timer1Tick();
        QVERIFY(!rig.scheduler.isRunning());
        QCOMPARE(rig.hooks.notices, (QList<int>{102}));
        // Unticked, the same list keeps running.
        rig.scheduler.setStopOnErrors(false);
        rig.scheduler.start();
        rig.scheduler.timer1Tick();
        QVERIFY(rig.scheduler.isRunning());
    }

    void automaticStartNeedsAnUntouchedRow()
    {
        TempHome home;
        SchedulerRig rig;
        rig.addRows(1, home.folder("save"));
        // A row with a progress text counts as touched, so automatic start ignores it.
        rig.list().setProgress(rig.row(0), "等待重新下载", "", "");
        rig.scheduler.setAutoStart(true);
        rig.scheduler.timer1Tick();
        QVERIFY(!rig.scheduler.isRunning());
        rig.addRows(1, home.folder("save"));
        rig.scheduler.timer1Tick();
        QVERIFY(rig.scheduler.isRunning());
    }

    void busyFlagFollowsTheTransfers()
    {
        TempHome home;
        {
            SchedulerRig rig(1);
            // While m1 reports that it is executing, the busy flag stays set.
            rig.session.DownloadBusy = true;
            rig.m1.executing = true;
            rig.scheduler.timer1Tick();
            QVERIFY(rig.session.DownloadBusy);
            rig.m1.executing = false;
            rig.scheduler.start();
            rig.scheduler.timer1Tick(); // empty list: stopped in step 1
            QVERIFY(!rig.session.DownloadBusy);
        }
        {
            SchedulerRig rig(2);
            rig.addRows(1, home.folder("save"));
            rig.scheduler.setThreadCount(2);
            // A used slot within the thread count sets the busy flag.
            rig.m2.inUse.insert(2);
            rig.scheduler.start();
            rig.scheduler.timer1Tick();
            QVERIFY(rig.session.DownloadBusy);
            // A slot above the thread count is not looked at.
            rig.session.DownloadBusy = false;
            rig.m2.inUse = {4};
            rig.scheduler.timer1Tick();
            QVERIFY(!rig.session.DownloadBusy);
            rig.m2.inUse = {1};
            rig.scheduler.stop();
            rig.m2.inUse = {1};
            // After stop, a used slot no longer sets the flag.
            rig.scheduler.timer1Tick();
            QVERIFY(!rig.session.DownloadBusy);
        }
    }

    void stopEndsEverything()
    {
        TempHome home;
        SchedulerRig rig;
        rig.addRows(3, home.folder("save"));
        rig.scheduler.setAutoStart(true);
        rig.scheduler.setAutoRedownload(true);
        QSignalSpy autoStart(&rig.scheduler, &Scheduler::autoStartChanged);
        QSignalSpy autoRedownload(&rig.scheduler, &Scheduler::autoRedownloadChanged);
        rig.scheduler.start();
        rig.clock.advance(1);
        // The second row started is enabled by setting two threads.
        rig.scheduler.setThreadCount(2);
        rig.scheduler.timerDownTick();
        // Gives the first row progress so the check below can show that stop keeps it.
        rig.list().setProgress(rig.row(0), "100", "40", "40%");
        QVERIFY(rig.scheduler.DownloadsActive());

        // stop clears automatic start and automatic redownload with one signal each, tells both
        // fakes to end their transfers and fails the started rows, while the unstarted row stays
        // Waiting.
        rig.scheduler.stop();
        QVERIFY(!rig.scheduler.isRunning());
        QVERIFY(!rig.scheduler.autoStart());
        QVERIFY(!rig.scheduler.autoRedownload());
        QCOMPARE(autoStart.size(), 1);
        QCOMPARE(autoRedownload.size(), 1);
        QCOMPARE(rig.m1.cancels, 2);
        QCOMPARE(rig.m2.unloadAll, 1);
        QVERIFY(!rig.session.DownloadBusy);
        QCOMPARE(rig.row(0)->state, Failed);
        QCOMPARE(rig.row(0)->percent, QString("40%")); // last progress kept
        QCOMPARE(rig.row(1)->state, Failed);
        QCOMPARE(rig.row(2)->state, Waiting);
        QVERIFY(!rig.scheduler.DownloadsActive());
    }

    void closingAsksWhileWorkRemains()
    {
        TempHome home;
        SchedulerRig rig;
        // An empty, idle scheduler needs no confirmation to close.
        QVERIFY(!rig.scheduler.ClosingNeedsConfirmation());
        // A waiting row asks even when nothing runs.
        rig.addRows(1, home.folder("save"));
        QVERIFY(rig.scheduler.ClosingNeedsConfirmation());
        rig.list().setState(rig.row(0), Finished);
        QVERIFY(!rig.scheduler.ClosingNeedsConfirmation());
        // Any slot in use asks for confirmation, even one above the thread count, and so do a
        // running mode-1 transfer and a running scheduler.
        rig.m2.inUse.insert(6);
        QVERIFY(rig.scheduler.ClosingNeedsConfirmation());
        rig.m2.inUse.clear();
        rig.m1.executing = true;
        QVERIFY(rig.scheduler.ClosingNeedsConfirmation());
        rig.m1.executing = false;
        rig.scheduler.start();
        QVERIFY(rig.scheduler.ClosingNeedsConfirmation());
    }

    void switchingResetsTheThreadCount()
    {
        SchedulerRig rig(2);
        rig.scheduler.setThreadCount(4);
        QSignalSpy modes(&rig.scheduler, &Scheduler::modeChanged);
        // Switching from mode 2 to mode 1 stores the mode in Program(), resets the thread count to
        // 1 and disables the thread count in mode 1.
        rig.scheduler.switchMode();
        QCOMPARE(rig.scheduler.mode(), 1);
        QCOMPARE(Program().DownloadMode, 1);
        QCOMPARE(rig.scheduler.threadCount(), 1);
        QVERIFY(!rig.scheduler.threadCountEnabled());
        rig.scheduler.setThreadCount(5);
        // Switching back to mode 2 also resets the count to 1 and enables it again; each switch
        // emits modeChanged once.
        rig.scheduler.switchMode();
        QCOMPARE(rig.scheduler.mode(), 2);
        QCOMPARE(rig.scheduler.threadCount(), 1);
        QVERIFY(rig.scheduler.threadCountEnabled());
        QCOMPARE(modes.size(), 2);
    }

    // Switched to mode 1 while mode-2 slots ran: once they have ended, mode 1
    // takes the next row instead of waiting for good on their busy flag.
    void switchingWhileRunningGoesOnInTheNewMode()
    {
        TempHome home;
        SchedulerRig rig(2);
        rig.addRows(3, home.folder("save"));
        rig.scheduler.setThreadCount(1);
        rig.scheduler.start();
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m2.startedSlots(), QList<int>{1});
        rig.scheduler.switchMode();
        rig.scheduler.timer1Tick();
        // The busy flag stays set after the switch because the mode-2 slot is still running.
        QVERIFY(rig.session.DownloadBusy); // the slot still runs
        rig.m2.finish(1, Finished);
        // After the slot ends, this tick clears the flag, so the next start tick gives mode 1 the
        // second row.
        rig.scheduler.timer1Tick();
        rig.clock.advance(1);
        rig.scheduler.timerDownTick();
        QCOMPARE(rig.m1.started.size(), 1);
        QCOMPARE(rig.m1.started.value(0), rig.row(1));
    }

    void timersAreNamedAndOneSecond()
    {
        SchedulerRig rig;
        QCOMPARE(rig.scheduler.timerDown().objectName(), QString("Timer_Down"));
        // Both timers are named and tick once a second, and Timer1 stays off until start.
        QCOMPARE(rig.scheduler.timerDown().interval(), 1000);
        QCOMPARE(rig.scheduler.timer1().objectName(), QString("Timer1"));
        QCOMPARE(rig.scheduler.timer1().interval(), 1000);
        QVERIFY(!rig.scheduler.timer1().isActive());
    }

    void noticeSoundsAreWrittenOnceAndPlayedWithoutWaiting()
    {
        TempHome home;
        QByteArray first;
        for (int n : {101, 102, 103}) {
            const QString path = NoticeSoundFile(n);
            // Each sound is written as a WAV file named by its number in the data folder, checked
            // by "RIFF" at the start and "WAVE" at byte 8, and each differs from the one before
            // it.
            QCOMPARE(path, Paths::dataDir() + QString("/%1.wav").arg(n));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY(bytes.startsWith("RIFF"));
            QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
            QVERIFY(bytes != first);
            first = bytes;
        }
        // A sound already in the folder is kept as it is.
        writeFile(Paths::dataDir() + "/101.wav", "mine");
        QCOMPARE(NoticeSoundFile(101), Paths::dataDir() + "/101.wav");
        QFile mine(Paths::dataDir() + "/101.wav");
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("mine"));
        // 104 has no sound, so no path is given.
        QVERIFY(NoticeSoundFile(104).isEmpty());
        // Playing returns at once, with or without an audio device.
        PlayNotice(102);
        PlayNotice(103);
        // 7 has no sound either; the call still just returns.
        PlayNotice(7);
    }
};

VELMORA_TEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
