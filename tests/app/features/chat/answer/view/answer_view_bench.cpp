// The answer view's surroundings for Qt Quick tests: a container whose clipboard is a fake and
// whose thread history can be given sources, desktop services that record the links they were
// asked to open, and a picture host on 127.0.0.1.
#include "../copy/copy_test_support.h"
#include "cited_answer.h"

#include <dorvo/chat/answer/copy/clipboard_service.h>
#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/desktop/desktop_services.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqml.h>

#include <memory>

namespace dorvo::chat::answer::testing {

/// Records the links it is asked to open instead of opening them.
class RecordingDesktop : public shell::DesktopServices {
public:
    bool openUrl(const QUrl &url) override
    {
        opened.append(url.toString());
        return true;
    }
    void showItem(const QUrl &, std::function<void()>) override {}
    bool fileExists(const QString &) const override { return false; }
    bool directoryExists(const QString &) const override { return false; }

    QStringList opened;
};

class AnswerViewBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// English texts.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// The plain text of the last clipboard write.
    Q_PROPERTY(QString lastCopied READ lastCopied)
    /// How many clipboard writes there were.
    Q_PROPERTY(int copies READ copies)
    /// The links handed to the system to open, in order.
    Q_PROPERTY(QStringList openedLinks READ openedLinks)

public:
    explicit AnswerViewBench(QObject *parent = nullptr)
        : QObject(parent)
        , m_clipboard(std::make_shared<FakeClipboard>())
        , m_desktop(std::make_shared<RecordingDesktop>())
        , m_texts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("en")), this))
        , m_container(std::make_unique<state::Container>(std::vector<state::Override>{
              clipboardServiceProvider.overrideWithValue(std::make_shared<ClipboardService>(m_clipboard)),
              shell::preferencesCacheProvider.overrideWithValue(englishPreferences())}))
    {
        shell::setDesktopServices(m_desktop);
        m_images.set("/chart.png", test::ImageHost::png(300, 120));
    }
    ~AnswerViewBench() override
    {
        shell::setDesktopServices(nullptr);
        if (m_engine)
            state::Container::setForEngine(*m_engine, nullptr);
    }

    shell::AppTexts *texts() const { return m_texts; }
    QString lastCopied() const
    {
        if (!m_clipboard->texts.empty())
            return m_clipboard->texts.back();
        return m_clipboard->items.empty() ? QString() : m_clipboard->items.back().plainText().value_or(QString());
    }
    int copies() const { return static_cast<int>(m_clipboard->items.size() + m_clipboard->texts.size()); }
    QStringList openedLinks() const { return m_desktop->opened; }

    /// A URL of the picture host: "/chart.png" is a 300 by 120 picture, anything else answers 404.
    Q_INVOKABLE QString imageUrl(const QString &path) const { return m_images.url(path.toStdString()); }

    /// Gives the new chat's history an answer whose sources are websites with these citation
    /// indexes (titled "site<n>").
    Q_INVOKABLE void putWebsiteSources(const QList<int> &indexes)
    {
        m_holds.push_back(m_container->hold(threadHistoryProvider(std::nullopt)));
        putAnswerCitingWebsites(*m_container, QStringLiteral("earlier"), indexes);
    }

    void classBegin() override {}
    void componentComplete() override
    {
        m_engine = qmlEngine(this);
        if (m_engine)
            state::Container::setForEngine(*m_engine, m_container.get());
    }

private:
    static std::shared_ptr<shell::PreferencesCache> englishPreferences()
    {
        return test::runTask(shell::PreferencesCache::load(std::make_shared<shell::MemoryPreferencesStore>(
            shell::PreferenceMap{{QStringLiteral("language"), QStringLiteral("en")}})));
    }

    std::shared_ptr<FakeClipboard> m_clipboard;
    std::shared_ptr<RecordingDesktop> m_desktop;
    shell::AppTexts *m_texts;
    test::ImageHost m_images;
    std::unique_ptr<state::Container> m_container;
    std::vector<state::Subscription> m_holds;
    QQmlEngine *m_engine = nullptr;
};

}  // namespace dorvo::chat::answer::testing

namespace {

void registerAnswerViewBench()
{
    qmlRegisterType<dorvo::chat::answer::testing::AnswerViewBench>("Dorvo.Test.AnswerView", 1, 0, "AnswerViewBench");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerAnswerViewBench)

#include "answer_view_bench.moc"
