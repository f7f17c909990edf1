/*
 * Keeps the status-bar texts and turns the session options into hooks and signals. Panels use
 * indexes 1 to 4 of m_status, and index 0 stays unused. statusTextChanged fires only on a real
 * change, so calling UpdateStatusCounts every second emits nothing while the counts hold.
 */
#include "queue/downloadsession.h"

#include "app/clock.h"

DownloadSession::DownloadSession(QObject *parent) : QObject(parent), LastFinishTime(Now())
{
}

void DownloadSession::notice(int sound)
{
    if (soundNotices)
        m_hooks->playNotice(sound);
}

void DownloadSession::setStatusText(int panel, const QString &text)
{
    if (panel < 1 || panel > 4 || m_status[panel] == text)
        return;
    m_status[panel] = text;
    emit statusTextChanged(panel, text);
}

QString DownloadSession::statusText(int panel) const
{
    return panel >= 1 && panel <= 4 ? m_status[panel] : QString();
}

void DownloadSession::locate(const ItemRef &item)
{
    if (autoLocate && item && item->alive())
        emit locateRequested(item->row());
}

void DownloadSession::UpdateStatusCounts()
{
    setStatusText(4, StatusCountsText(m_list));
}
