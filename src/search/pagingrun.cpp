/*
 * Drives page turning as a state machine polled by a timer that runs only outside Idle. Each step
 * reads the page (Reading), and afterRead imports its rows. It then clicks the next-page link and
 * waits for the load (Loading), or clicks the show-more button and waits for more results
 * (Growing), or ends the step. Both waits lead to Settling, which ends the step as a success after
 * SettleSeconds. A running turn() then waits its delay (Delaying) and starts the next step, or
 * finishes. Each endStep bumps a generation counter, so reads answered for an earlier step are
 * dropped.
 */
#include "search/pagingrun.h"

#include "app/clock.h"
#include "search/browserport.h"
#include "search/harvestlist.h"
#include "search/resultparser.h"

PagingRun::PagingRun(BrowserPort *browser, HarvestList *list, QObject *parent)
    : QObject(parent), m_browser(browser), m_list(list)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &PagingRun::tick);
    if (browser)
        connect(browser, &BrowserPort::documentComplete, this, [this] { m_pageLoading = false; });
}

QString PagingRun::idleCaption()
{
    return QStringLiteral("加入全部到列表");
}
QString PagingRun::runningCaption()
{
    return QStringLiteral("停止加入全部");
}

void PagingRun::click()
{
    if (m_running)
        requestStop();
    else
        start();
}

void PagingRun::start()
{
    // The phase check also refuses a start while a single step started on its own is still under
    // way.
    if (m_running || m_phase != Phase::Idle)
        return;
    m_running = true;
    m_stopPaging = false;
    emit runningChanged(true);
    turn();
}

void PagingRun::requestStop()
{
    m_stopPaging = true;
}

void PagingRun::turn()
{
    // A failed step ends the run at once.
    下一页([this](bool ok) {
        if (!ok) {
            finish();
            return;
        }
        // The pause between pages runs out even after a stop: the stop is
        // looked at when it ends.
        m_start = Now();
        setPhase(Phase::Delaying);
    });
}

void PagingRun::下一页(std::function<void(bool)> done)
{
    // A step refused because another is in progress or the browser is gone reports false at once.
    if (m_phase != Phase::Idle || !m_browser) {
        if (done)
            done(false);
        return;
    }
    m_stepDone = std::move(done);
    m_start = Now();
    setPhase(Phase::Reading);
    // The captured generation and QPointer let a late answer, or one that arrives after this
    // object is destroyed, fall through.
    const unsigned generation = m_generation;
    const QPointer<PagingRun> self(this);
    m_browser->readDocument([self, generation](DocumentPtr doc) {
        if (self && self->m_generation == generation && self->m_phase == Phase::Reading)
            self->afterRead(doc.get());
    });
}

void PagingRun::afterRead(const Document *doc)
{
    if (!doc) {
        endStep(false);
        return;
    }
    // The free import function, not the member of the same name.
    const int rows = m_list ? ::导入当且页面(doc, *m_list, m_pdfOnly) : 0;
    emit imported(rows);

    const int next = ResultPage::nextPageLink(*doc);
    if (next >= 0) {
        m_start = Now();
        // Set before the click, so a documentComplete arriving during or after the click clears it
        // rather than being overwritten.
        m_pageLoading = true;
        if (!doc->click(next)) {
            m_pageLoading = false;
            endStep(false);
            return;
        }
        setPhase(Phase::Loading);
        return;
    }
    if (!ResultPage::hasClassicResults(*doc)) {
        const int button = ResultPage::showMoreButton(*doc);
        if (button >= 0) {
            // The count before the press is what Growing compares against.
            m_itemsBefore = ResultPage::todayItemCount(*doc);
            m_start = Now();
            // Invalidated so that the first Growing tick reads the page at once.
            m_sinceRead.invalidate();
            if (!doc->click(button)) {
                endStep(false);
                return;
            }
            setPhase(Phase::Growing);
            return;
        }
    }
    endStep(false); // the last page
}

void PagingRun::tick()
{
    // Seconds since the current phase started, on the program's clock.
    const double elapsed = Now() - m_start;
    switch (m_phase) {
    case Phase::Idle: m_timer.stop(); break;
    case Phase::Reading:
        // A page that never answers the read ends the step like a load that
        // never completes.
        if (elapsed > LoadLimitSeconds)
            endStep(false);
        break;
    case Phase::Loading:
        // Both conditions are needed: a pane that is not busy is not enough until documentComplete
        // has arrived.
        if (!(m_browser && m_browser->isBusy()) && !m_pageLoading) {
            m_start = Now();
            setPhase(Phase::Settling);
        } else if (elapsed > LoadLimitSeconds || m_stopPaging || !m_browser) {
            endStep(false);
        }
        break;
    case Phase::Growing:
        if (elapsed > LoadLimitSeconds || m_stopPaging || !m_browser) {
            endStep(false);
        } else if (!m_readPending && (!m_sinceRead.isValid() || m_sinceRead.elapsed() >= 250)) {
            m_readPending = true;
            m_sinceRead.start();
            const unsigned generation = m_generation;
            const QPointer<PagingRun> self(this);
            m_browser->readDocument([self, generation](DocumentPtr doc) {
                if (!self)
                    return;
                // Cleared even for answers that arrive too late, so that reading can resume.
                self->m_readPending = false;
                if (self->m_generation != generation || self->m_phase != Phase::Growing || !doc)
                    return;
                if (ResultPage::todayItemCount(*doc) > self->m_itemsBefore) {
                    self->m_start = Now();
                    self->setPhase(Phase::Settling);
                }
            });
        }
        break;
    case Phase::Settling:
        // A stop during the pause ends the step as a success, which turn() then treats as a normal
        // page.
        if (elapsed >= SettleSeconds || m_stopPaging)
            endStep(true);
        break;
    case Phase::Delaying:
        if (elapsed >= m_delaySeconds) {
            // Idle first, because 下一页 refuses to start outside Idle.
            setPhase(Phase::Idle);
            if (m_stopPaging)
                finish();
            else
                turn();
        }
        break;
    }
}

void PagingRun::endStep(bool result)
{
    // Any read still outstanding is ignored from here on.
    ++m_generation;
    setPhase(Phase::Idle);
    // Moved out before the call, so a callable that starts a new step can store its own callback.
    auto done = std::move(m_stepDone);
    m_stepDone = nullptr;
    if (done)
        done(result);
}

void PagingRun::finish()
{
    setPhase(Phase::Idle);
    // After a step started on its own there is no run to end: only the phase is reset.
    if (!m_running)
        return;
    m_running = false;
    emit runningChanged(false);
    emit finished();
}

void PagingRun::setPhase(Phase phase)
{
    // The timer polls only while a phase is active.
    if (phase == Phase::Idle)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
    // phaseChanged is emitted only on an actual change.
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

void PagingRun::导入当且页面(std::function<void(int)> done)
{
    // Without a browser nothing is imported; done gets the current row count.
    if (!m_browser) {
        const int rows = m_list ? m_list->count() : 0;
        if (done)
            done(rows);
        return;
    }
    const QPointer<PagingRun> self(this);
    m_browser->readDocument([self, done = std::move(done)](DocumentPtr doc) {
        if (!self)
            return;
        // Runs whenever the read answers, with no generation check, because it belongs to no step.
        const int rows = self->m_list ? ::导入当且页面(doc.get(), *self->m_list, self->m_pdfOnly) : 0;
        emit self->imported(rows);
        if (done)
            done(rows);
    });
}
