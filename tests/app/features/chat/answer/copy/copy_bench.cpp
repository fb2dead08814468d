// The copy buttons' surroundings for Qt Quick tests: a container whose clipboard service writes
// to a fake clipboard and whose save dialog is a fake, made the QML engine's, and English texts.
#include "copy_test_support.h"

#include <dorvo/chat/answer/copy/clipboard_service.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

#include <memory>

namespace dorvo::chat::answer::testing {

class CopyBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// English texts.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)
    /// Item writes the clipboard took.
    Q_PROPERTY(int copies READ copies)
    /// The plain text of the last item, or of the last plain write when that came later.
    Q_PROPERTY(QString lastText READ lastText)
    /// The HTML of the last item.
    Q_PROPERTY(QString lastHtml READ lastHtml)
    /// Whether every write fails.
    Q_PROPERTY(bool failing READ failing WRITE setFailing)
    /// How often the save dialog opened.
    Q_PROPERTY(int dialogs READ dialogs)

public:
    explicit CopyBench(QObject *parent = nullptr)
        : QObject(parent)
        , m_clipboard(std::make_shared<FakeClipboard>())
        , m_texts(new shell::AppTexts(shell::lookupAppLocalizations(QStringLiteral("en")), this))
        , m_dialog(std::make_shared<FakeDialog>())
        , m_container(std::make_unique<state::Container>(std::vector<state::Override>{
              clipboardServiceProvider.overrideWithValue(std::make_shared<ClipboardService>(m_clipboard)),
              saveFileDialogProvider.overrideWithValue(std::shared_ptr<SaveFileDialog>(m_dialog)),
              shell::preferencesCacheProvider.overrideWithValue(englishPreferences())}))
    {
    }
    ~CopyBench() override
    {
        if (m_engine)
            state::Container::setForEngine(*m_engine, nullptr);
    }

    shell::AppTexts *texts() const { return m_texts; }
    int copies() const { return static_cast<int>(m_clipboard->items.size() + m_clipboard->texts.size()); }
    QString lastText() const
    {
        if (!m_clipboard->texts.empty())
            return m_clipboard->texts.back();
        return m_clipboard->items.empty() ? QString() : m_clipboard->items.back().plainText().value_or(QString());
    }
    QString lastHtml() const
    {
        return m_clipboard->items.empty() ? QString() : m_clipboard->items.back().html().value_or(QString());
    }
    bool failing() const { return m_clipboard->failText; }
    void setFailing(bool failing)
    {
        m_clipboard->failItems = failing ? -1 : 0;
        m_clipboard->failText = failing;
    }

    int dialogs() const { return m_dialog->opened; }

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
    shell::AppTexts *m_texts;
    std::shared_ptr<FakeDialog> m_dialog;
    std::unique_ptr<state::Container> m_container;
    QQmlEngine *m_engine = nullptr;
};

}  // namespace dorvo::chat::answer::testing

namespace {

void registerCopyBench()
{
    qmlRegisterType<dorvo::chat::answer::testing::CopyBench>("Dorvo.Test.Copy", 1, 0, "CopyBench");
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(registerCopyBench)

#include "copy_bench.moc"
