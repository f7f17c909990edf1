// The window stays responsive while six slots download at full speed: the
// download window (mode 2, six threads, no interval) fetches six 50 MB files
// from a loopback server in another process (python3 -m http.server) while a
// 20 ms precise timer records how late it fires. Prints the maximum and 99th percentile lateness (target under
// 100 ms) and the times. Then the supervisor tick over 100,000 rows with the
// view attached (target under 10 ms; bench_scheduler covers more states).
#include "app/settings.h"
#include "benchsupport.h"
#include "queue/downloadsession.h"
#include "queue/scheduler.h"
#include "queue/ui/ffiledownload.h"
#include "transfer/transferadapters.h"

#include <QComboBox>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int Files = 6;
constexpr qint64 FileSize = 50LL * 1024 * 1024;
constexpr int TickMs = 20;

// Counts the paint events of the view's rows, to show that progress reaches
// the screen while the transfers run.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

QTreeView *listView(DownloadList &list)
{
    auto *view = new QTreeView;
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setModel(&list);
    view->header()->setStretchLastSection(true);
    view->resize(1000, 400);
    view->show();
    return view;
}

// How late each tick of a 20 ms precise timer fires, split by whether any
// transfer was running at that moment.
struct LatenessProbe {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    std::function<bool()> busy;
    std::vector<double> whileBusy, all;

    explicit LatenessProbe(std::function<bool()> isBusy) : busy(std::move(isBusy))
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(TickMs);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            const double late = (now - last) / 1e6 - TickMs;
            last = now;
            all.push_back(late);
            if (busy())
                whileBusy.push_back(late);
        });
    }
    void start()
    {
        clock.start();
        last = 0;
        timer.start();
    }
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(p * double(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

struct Round {
    double downloadSeconds = -1; // scheduler start to the last row ended
    double settledSeconds = -1;  // to the supervisor finding the list done
    int paints = 0;              // of the view's rows while downloading
};

// One run of the get pipeline over the six files, with the view on the list.
Round downloadRound(const bench::LoopbackServer &server, const bench::ServedFiles &served, const QString &folder,
                    std::vector<double> &busyLate, std::vector<double> &allLate)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);

    // The download window itself: its list view, panel and status bar repaint
    // as the rows change. LoadFormLayout maximises it on first use.
    fFileDownload window;
    window.show();
    for (int i = 0; i < Files; ++i)
        window.list().add(server.url(served.names[i]), QStringLiteral("file%1").arg(i + 1), "bin", folder + "/");
    Scheduler &scheduler = window.scheduler();
    scheduler.stopSupervisor(); // started below with the round
    window.Combo1->setCurrentIndex(Files - 1);
    window.Combo2->setCurrentIndex(0);
    MultiThreadDownload &transferSlots = window.multi();
    QTreeView *view = window.ListView3;

    // Let the window be shown and painted once before anything is timed.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    const DownloadList &list = window.list();
    auto transferring = [&] { return transferSlots.CountTransferSlots() > 1; };
    LatenessProbe probe(transferring);
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);

    Round r;
    QElapsedTimer t;
    QEventLoop loop;
    QObject::connect(&transferSlots, &MultiThreadDownload::slotEnded, [&] {
        if (list.stateCount(Downloading) == 0 && list.stateCount(Waiting) == 0 && r.downloadSeconds < 0) {
            r.downloadSeconds = t.nsecsElapsed() / 1e9;
            r.paints = counter.paints;
        }
    });
    QObject::connect(&scheduler, &Scheduler::supervised, [&] {
        if (!scheduler.isRunning() && 检测是否下载列表完毕(list) && !window.inet().StillExecuting()
            && transferSlots.CountTransferSlots() == 1)
            loop.quit();
    });
    // A stuck transfer ends the round as a failure instead of hanging.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);

    probe.start();
    t.start();
    scheduler.start();
    scheduler.startSupervisor();
    QTimer::singleShot(0, &scheduler, &Scheduler::timerDownTick);
    loop.exec();
    r.settledSeconds = t.nsecsElapsed() / 1e9;
    probe.timer.stop();
    scheduler.stopSupervisor();

    busyLate.insert(busyLate.end(), probe.whileBusy.begin(), probe.whileBusy.end());
    allLate.insert(allLate.end(), probe.all.begin(), probe.all.end());

    for (int i = 0; i < Files; ++i) {
        const ItemRef row = list.at(i);
        if (row->state != Finished || row->percent != StatusWord::Complete || !served.intact(folder, i)) {
            std::printf("row %d: state %d, %s / %s / %s, file %s\n", i + 1, int(row->state), qPrintable(row->size),
                        qPrintable(row->received), qPrintable(row->percent),
                        served.intact(folder, i) ? "intact" : "missing, short or wrong");
            return {};
        }
    }
    return r;
}

// The scheduler over 100,000 rows for its supervisor tick, with transfers
// that start nothing (no network) and the list shown in a view.
class NullMode1 : public Mode1Transfer {
public:
    void start(const ItemRef &) override {}
    bool StillExecuting() const override { return false; }
    void Cancel() override {}
};

class SlotsMode2 : public Mode2Transfer {
public:
    void start(int slot, int, const QString &, const QString &) override { inUse.insert(slot); }
    bool IsSlotInUse(int slot) const override { return inUse.count(slot) > 0; }
    void UnloadSlot(int slot) override { inUse.erase(slot); }
    void UnloadAllSlots() override { inUse.clear(); }
    int CountTransferSlots() const override { return 1 + int(inUse.size()); }
    std::set<int> inUse;
};

void timer1OverLargeList(const QString &folder)
{
    const int rows = 100000;
    const int ticks = 50;
    DownloadSession session;
    DownloadList &list = session.list();
    for (int i = 0; i < rows; ++i) {
        list.add(QStringLiteral("https://example.org/pmc/articles/PMC%1/pdf/paper%1.pdf").arg(i),
                 QStringLiteral("Article title number %1").arg(i), i % 10 == 0 ? "htm" : "PDF", folder);
        const ItemRef item = list.at(i);
        if (i < rows - 50) {
            list.setState(item, i % 13 == 0 ? Failed : Finished);
            list.setProgress(item, "4096", "4096", "100%");
        }
    }
    NullMode1 m1;
    SlotsMode2 m2;
    Scheduler scheduler(session);
    scheduler.setTransfers(&m1, &m2);
    scheduler.setThreadCount(Files);
    std::unique_ptr<QTreeView> view(listView(list));
    QCoreApplication::processEvents();

    // Running, rows still waiting at the end: the tick of every second.
    scheduler.start();
    double total = 0, worst = 0;
    for (int k = 0; k < ticks; ++k) {
        QElapsedTimer t;
        t.start();
        scheduler.timer1Tick();
        const double ms = t.nsecsElapsed() / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        QCoreApplication::processEvents(); // what the tick changed is painted between ticks
    }
    std::printf("Timer1 tick over %d rows, running, view shown: %.4f ms mean, %.4f ms worst of %d (target < 10 ms)\n",
                rows, total / ticks, worst, ticks);

    // The end of the list followed by an automatic re-download of the failed
    // rows (1 %): the heaviest tick, and the view then repaints the rows it
    // reset. Each round is set up again outside the measurement.
    const int rounds = 10;
    double roundTotal = 0, roundWorst = 0, withPaintWorst = 0;
    int resets = 0;
    for (int r = 0; r < rounds; ++r) {
        scheduler.stop();
        list.beginBatch();
        resets = 0;
        for (int i = 0; i < rows; ++i) {
            const ItemRef item = list.at(i);
            const bool failed = i % 100 == 0;
            list.setState(item, failed ? Failed : Finished);
            item->fileWritten = true; // each reset then deletes on disk, the dearer case
            list.set(item, DownloadList::Type, QStringLiteral("PDF"));
            list.setProgress(item, "4096", "4096", "100%");
            resets += failed ? 1 : 0;
        }
        list.endBatch();
        QCoreApplication::processEvents();
        scheduler.setRedownloadChoice(0);
        scheduler.setAutoRedownload(true);
        scheduler.start();
        QElapsedTimer t;
        t.start();
        scheduler.timer1Tick();
        const double ms = t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        const double withPaint = t.nsecsElapsed() / 1e6;
        roundTotal += ms;
        roundWorst = std::max(roundWorst, ms);
        withPaintWorst = std::max(withPaintWorst, withPaint);
    }
    scheduler.stop();
    std::printf("Timer1 tick over %d rows, end of list + re-download of %d rows: %.3f ms mean, %.3f ms worst of %d; "
                "with the repaint after it %.3f ms worst (target < 10 ms)\n",
                rows, resets, roundTotal / rounds, roundWorst, rounds, withPaintWorst);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    bench::prepareEnvironment(home);
    QApplication app(argc, argv);

    QTemporaryDir work;
    const QString servedFolder = work.path() + "/served";
    const QString out = work.path() + "/out";
    bench::ServedFiles served;
    bench::LoopbackServer server;
    if (!bench::serve(served, server, servedFolder, Files, FileSize))
        return 1;

    // Mode 2 without a proxy, with a size limit that lets 50 MB through.
    // The window reads them from the store when it opens.
    SaveSetting(SettingKeys::Settings, SettingKeys::DownloadMode, QStringLiteral("2"));
    SaveSetting(SettingKeys::Settings, SettingKeys::ProxyEnabled, QStringLiteral("0"));
    SaveSetting(SettingKeys::Settings, SettingKeys::MaxFileSize, QStringLiteral("1000"));
    ProgramValues &program = Program();
    program.DownloadMode = 2;
    program.ProxyEnabled = 0;
    program.MaxFileSizeMB = 1000;

    const int rounds =
        qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 6;
    std::vector<double> busyLate, allLate;
    double downloadTotal = 0, settledTotal = 0;
    for (int round = 0; round < rounds; ++round) {
        const size_t before = busyLate.size();
        const Round r = downloadRound(server, served, out, busyLate, allLate);
        if (r.downloadSeconds < 0) {
            std::printf("round %d failed\n", round);
            return 1;
        }
        downloadTotal += r.downloadSeconds;
        settledTotal += r.settledSeconds;
        const std::vector<double> mine(busyLate.begin() + qsizetype(before), busyLate.end());
        std::printf("round %d: six rows done in %.3f s, list settled in %.3f s; lateness while downloading: "
                    "max %.1f ms over %zu ticks, %d repaints of the view\n",
                    round, r.downloadSeconds, r.settledSeconds,
                    mine.empty() ? 0.0 : *std::max_element(mine.begin(), mine.end()), mine.size(), r.paints);
        std::fflush(stdout);
    }

    std::printf("%d files of %.0f MB per round, all complete and correct; total %.3f s downloading, %.3f s to "
                "settled, over %d rounds\n",
                Files, FileSize / 1048576.0, downloadTotal, settledTotal, rounds);
    std::printf("20 ms timer lateness while downloading: max %.1f ms, p99 %.1f ms over %zu ticks (target < 100 ms)\n",
                busyLate.empty() ? 0.0 : *std::max_element(busyLate.begin(), busyLate.end()),
                percentile(busyLate, 0.99), busyLate.size());
    std::printf("20 ms timer lateness, whole rounds:     max %.1f ms, p99 %.1f ms over %zu ticks\n",
                allLate.empty() ? 0.0 : *std::max_element(allLate.begin(), allLate.end()), percentile(allLate, 0.99),
                allLate.size());

    const QString listFolder = work.path() + "/list/";
    QDir().mkpath(listFolder);
    timer1OverLargeList(listFolder);
    return 0;
}
