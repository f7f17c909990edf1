/*
 * Runs the analysis commands from one zero-interval single-shot timer. run() resets the state,
 * emits the waiting text and starts the timer. The first timeout calls begin(), which shows the
 * save-location dialog and fixes the number of positions. Every later timeout calls slice(), which
 * hands rows over until its time budget is used up and then restarts the timer. finish() stops the
 * timer, clears the running flag and shows the download window.
 */
#include "search/analysis.h"

#include "search/harvestlist.h"

#include <QUrl>

Analysis::Analysis(HarvestList *list, QObject *parent) : QObject(parent), m_list(list)
{
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    // m_dialogDone tells the first timeout of a run from the ones that continue its slices.
    connect(&m_next, &QTimer::timeout, this, [this] {
        if (!m_dialogDone)
            begin();
        else
            slice();
    });
}

QString Analysis::waitingText()
{
    return QStringLiteral("正在分析,请稍候...");
}

QString Analysis::progressText(int position)
{
    return QStringLiteral("正在分析第") + QString::number(position) + QStringLiteral("个，请稍候 ...");
}

bool Analysis::IsDownloadableUrl(const QString &url)
{
    // The address is trimmed first, so surrounding spaces do not fail it. A relative path, an
    // address without a host, or a script scheme returns false.
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void Analysis::run(Scope scope)
{
    // A second command during a run is ignored, not queued.
    if (m_running)
        return;
    m_running = true;
    m_stop = false;
    m_scope = scope;
    m_dialogDone = false;
    m_count = 0;
    m_position = 0;
    emit started();
    emit progress(waitingText());
    // The panel is drawn before the dialog opens over it.
    m_next.start();
}

void Analysis::begin()
{
    m_dialogDone = true;
    // An empty list ends the run without the dialog, though finish() still brings the download
    // window forward.
    if (!m_list || m_list->count() == 0) {
        finish();
        return;
    }
    // When no dialog callable is set, the run goes on without asking.
    if (chooseSaveLocation && !chooseSaveLocation()) {
        finish();
        return;
    }
    // The dialog ran its own event loop: the window may have lost its list
    // in the meantime.
    if (!m_list) {
        finish();
        return;
    }
    // The count is fixed here, so rows added during the run are not visited.
    m_count = m_list->count();
    m_position = 0;
    slice();
}

bool Analysis::wanted(int row) const
{
    switch (m_scope) {
    case Scope::Unanalysed: return m_list->at(row).status.isEmpty();
    case Scope::Failed: return m_list->at(row).status == HarvestText::AnalysisFailed;
    // With no isSelected callable, the Selected scope matches nothing.
    case Scope::Selected: return isSelected && isSelected(row);
    case Scope::All: return true;
    }
    return false;
}

void Analysis::slice()
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (m_position < m_count) {
        // Rows removed while the run waited shift the positions; the ones
        // beyond the end are skipped.
        if (!m_list)
            break;
        const int row = m_position++;
        if (row < m_list->count() && wanted(row)) {
            // For the rescan scopes the old outcome is cleared first, so the row shows no stale
            // status while it is handed over.
            if (m_scope != Scope::Unanalysed)
                m_list->setStatus(row, QString());
            // Position is row + 1, the 1-based number shown in the progress text.
            AnalyseHarvestItem(row, row + 1);
            // A stop is noticed only after a row has actually been handed over.
            if (m_stop)
                break;
        }
        // The clock is checked after every position, skipped ones too. With the default 8 ms
        // budget, a slice that has used 8 ms yields if positions remain; a budget of 0 yields
        // after each position.
        if (m_position < m_count && elapsed.elapsed() >= m_sliceMs) {
            m_next.start();
            return;
        }
    }
    finish();
}

void Analysis::AnalyseHarvestItem(int row, int position)
{
    if (!m_list || row < 0 || row >= m_list->count())
        return;
    const HarvestList::Row item = m_list->at(row);
    emit progress(progressText(position));
    if (!IsDownloadableUrl(item.url)) {
        m_list->setStatus(row, HarvestText::AnalysisFailed);
        return;
    }
    // The bool from handOff is ignored: an added URL and one already listed are both marked
    // Succeeded.
    if (handOff)
        handOff(item.url, item.title, item.type);
    // Listed already counts as handed over: the download list has the row.
    if (m_list && row < m_list->count())
        m_list->setStatus(row, HarvestText::Succeeded);
}

void Analysis::finish()
{
    // Stopped so that a timeout already scheduled cannot start another slice after the run has
    // ended.
    m_next.stop();
    m_running = false;
    emit finished();
    if (showDownloads)
        showDownloads();
}
