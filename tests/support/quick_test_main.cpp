#include <dorvo/engine/script_runtime.h>
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/http_images/packaged_image_provider.h>

#include <QAbstractEventDispatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickStyle>
#include <QStringList>
#include <QtQuickTest>

#include <array>
#include <atomic>
#include <cstdio>

#include "app_modules.h"

namespace {

// Warnings that mean a QML file is broken even when every test function passes: the engine
// prints them and carries on, so they would otherwise scroll by unnoticed.
constexpr std::array kFailingWarnings = {
    "Cyclic dependency",
    "ReferenceError",
    "TypeError",
    "Binding loop detected",
};

class WarningRecorder {
public:
    static WarningRecorder &instance()
    {
        static WarningRecorder recorder;
        return recorder;
    }

    // Puts our handler on top of whatever is installed. Qt Quick Test installs its own (which
    // feeds the test log and honours ignoreWarning, but forwards nothing while it logs) when the
    // first TestCase starts, after the first engine exists; so this runs again each time the event
    // loop is about to wait, and ours stays in front and hands every message on.
    void keepOnTop()
    {
        const QtMessageHandler previous = qInstallMessageHandler(&WarningRecorder::handle);
        if (previous == &WarningRecorder::handle)
            return;
        if (!m_fallback.load())
            m_fallback = previous;
        m_previous = previous;
    }

    // Leaves the handlers as they were before the first keepOnTop.
    void uninstall() { qInstallMessageHandler(m_fallback.load()); }

    // QML errors of bindings and handlers reach the engine's warnings signal whichever handler
    // is on top; messages of the type loader (the cyclic dependency) only reach the handler.
    void watch(QQmlEngine *engine)
    {
        QObject::connect(engine, &QQmlEngine::warnings, engine, [this](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                record(error.toString());
        });
    }

    void record(const QString &message)
    {
        for (const char *pattern : kFailingWarnings) {
            if (message.contains(QLatin1String(pattern))) {
                const QString line = QStringLiteral("[%1] %2").arg(QLatin1String(pattern), message);
                QMutexLocker lock(&m_mutex);
                if (!m_seen.contains(line))
                    m_seen.append(line);
                return;
            }
        }
    }

    // Prints one line per recorded warning and returns how many there were.
    qsizetype report() const
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &line : m_seen)
            std::fprintf(stderr, "FAIL!  : QML warning fails the run: %s\n", qPrintable(line));
        return m_seen.size();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Qt Quick Test hands messages back to the handler it replaced once it stops logging,
        // which may be this one: a message coming round again goes to the original handler.
        thread_local bool handling = false;
        WarningRecorder &self = instance();
        if (handling) {
            if (const QtMessageHandler fallback = self.m_fallback.load())
                fallback(type, context, message);
            return;
        }
        handling = true;
        self.record(message);
        if (const QtMessageHandler previous = self.m_previous.load())
            previous(type, context, message);
        handling = false;
    }

    mutable QMutex m_mutex;
    std::atomic<QtMessageHandler> m_previous = nullptr;
    std::atomic<QtMessageHandler> m_fallback = nullptr;
    QStringList m_seen;
};

}  // namespace

// Qt Quick Test binaries load App's QML modules from its resources, exactly as the engine does.
class QuickTestSetup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        WarningRecorder &recorder = WarningRecorder::instance();
        recorder.keepOnTop();
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         [&recorder] { recorder.keepOnTop(); });
        dorvo::app::importQmlModules();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        WarningRecorder::instance().keepOnTop();
        WarningRecorder::instance().watch(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // As App's entry does: views show web pictures through the provider.
        dorvo::http_images::installHttpImageProvider(*engine);
        dorvo::http_images::installPackagedImageProvider(*engine);
    }
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    dorvo::engine::keepScriptEnginesInterruptible();
    QuickTestSetup setup;
    // The test folder arrives as -input at run time: a path compiled in would differ per checkout.
    const int failures = quick_test_main_with_setup(argc, argv, "dorvo", nullptr, &setup);
    WarningRecorder::instance().uninstall();
    const qsizetype warnings = WarningRecorder::instance().report();
    if (warnings > 0)
        std::fprintf(stderr, "FAIL!  : %lld QML warning(s) of the kinds above; the run fails.\n",
                     static_cast<long long>(warnings));
    return failures != 0 ? failures : (warnings > 0 ? 1 : 0);
}

#include "quick_test_main.moc"
