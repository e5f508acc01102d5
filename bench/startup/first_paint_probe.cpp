// SPDX-License-Identifier: MIT
// LD_PRELOAD probe for start-up figures. With ORVEL_PROBE_OUT set it watches
// the paint events of the program it is loaded into; the first one that a
// visible window gets is followed, once that frame has gone to the window
// system, by a file ORVEL_PROBE_OUT with
//   first_paint_ms=<since ORVEL_PROBE_T0_NS>   qapp_ms=<QCoreApplication made>
// ORVEL_PROBE_T0_NS: CLOCK_MONOTONIC in ns, taken by whoever started us.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double MsSinceStart()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const char* t0 = std::getenv("ORVEL_PROBE_T0_NS");
    const long long start = t0 != nullptr ? std::atoll(t0) : 0;
    return static_cast<double>(now.tv_sec * 1000000000LL + now.tv_nsec - start) / 1e6;
}

class Probe : public QObject {
public:
    explicit Probe(double qappMs) : m_qappMs(qappMs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && widget->window()->isVisible()) {
                m_seen = true;
                // Runs after the paint pass, its flush to the window included.
                QTimer::singleShot(0, this, [this] { Report(MsSinceStart()); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report(double firstPaintMs) const
    {
        const std::string out = std::getenv("ORVEL_PROBE_OUT");
        const std::string partial = out + ".part";
        if (FILE* file = std::fopen(partial.c_str(), "w")) {
            std::fprintf(file, "first_paint_ms=%.3f\nqapp_ms=%.3f\n", firstPaintMs, m_qappMs);
            std::fclose(file);
            std::rename(partial.c_str(), out.c_str());  // whole or not at all
        }
    }

    double m_qappMs;
    bool m_seen = false;
};

void InstallProbe()
{
    if (std::getenv("ORVEL_PROBE_OUT") == nullptr)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new Probe(MsSinceStart()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
