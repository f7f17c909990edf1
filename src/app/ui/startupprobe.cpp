/*
 * Start-up timing probe, active only when the VELMORA_STARTUP_PROBE environment variable is not
 * empty. Each mark prints an event name and a steady-clock time in nanoseconds to stdout.
 * Installing the probe watches the start window's first exposure and marks "cover". Unless the
 * variable starts with "search", the program then exits with 0. With "search", after the delay
 * given after the colon, the probe clicks Command1 and marks "search" once the search window is
 * exposed, then exits with 0. It exits with 1 if no search window opened.
 */
#include "app/ui/startupprobe.h"

#include "app/ui/fcover.h"
#include "app/ui/windowflow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

bool probeOn()
{
    return !qEnvironmentVariableIsEmpty("VELMORA_STARTUP_PROBE");
}

// Calls then() once, when window's native window is first exposed.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWidget *window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        // Without this call, windowHandle() would be null before the first show.
        window->winId(); // make the native window, so it can be watched before showing
        window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An Expose event also comes when a window is hidden, so isExposed is checked. m_then is
        // cleared before the call, so then() runs only once even if it causes further exposes.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && m_then) {
            auto then = std::move(m_then);
            m_then = nullptr;
            then();
        }
        // Returning false lets the window still handle its own Expose event.
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void StartupProbeMark(const char *event)
{
    if (!probeOn())
        return;
    // The epoch of steady_clock is unspecified, so only the differences between marks mean
    // anything.
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    std::printf("%s %lld\n", event, static_cast<long long>(ns));
    std::fflush(stdout);
}

void InstallStartupProbe(fCover *cover)
{
    if (!probeOn())
        return;
    const QString mode = qEnvironmentVariable("VELMORA_STARTUP_PROBE");
    new ExposeWatch(cover, [cover, mode] {
        StartupProbeMark("cover");
        if (!mode.startsWith(QLatin1String("search"))) {
            QCoreApplication::exit(0);
            return;
        }
        // For "search:250", section 1 is "250", giving a 250 ms delay; plain "search" gives 0.
        const int delay = mode.section(QLatin1Char(':'), 1).toInt();
        QTimer::singleShot(delay, cover, [cover] {
            StartupProbeMark("click");
            cover->Command1->click();
            QWidget *search = cover->flow().searchWindow();
            if (!search) {
                QCoreApplication::exit(1);
                return;
            }
            auto done = [] {
                StartupProbeMark("search");
                QCoreApplication::exit(0);
            };
            // An already exposed window may get no further Expose event, so done() is called
            // directly.
            if (search->windowHandle() && search->windowHandle()->isExposed())
                done();
            else
                new ExposeWatch(search, done);
        });
    });
}
