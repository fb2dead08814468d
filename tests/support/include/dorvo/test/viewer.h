#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSize>
#include <QTimer>

#include <memory>
#include <optional>

namespace dorvo::test {

/// Deletes the popups that are still open (action menus, modal sheets) while the page that owns
/// their entries is alive. Left to the view's teardown, the entries may go first and every menu
/// row's bindings then read a null entry and print TypeErrors on the way out.
inline void closeOpenPopups(QQuickView &view)
{
    const QList<QObject *> children = view.contentItem()->findChildren<QObject *>(Qt::FindDirectChildrenOnly);
    for (QObject *child : children) {
        if (child->inherits("QQuickPopup"))
            delete child;
    }
}

/// The options that the viewer programs share: --dark, --language (when asked for), --width,
/// --height and --screenshot. They join the parser beside a viewer's own options.
class ViewerOptions {
public:
    enum class Language { Offered, NotOffered };

    ViewerOptions(QCommandLineParser &parser, int width, int height, Language language = Language::Offered)
        : m_parser(parser)
        , m_dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."))
        , m_language(QStringLiteral("language"), QStringLiteral("Texts: de or en."), QStringLiteral("code"),
                     QStringLiteral("en"))
        , m_width(QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                  QString::number(width))
        , m_height(QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"),
                   QString::number(height))
        , m_screenshot(QStringLiteral("screenshot"), QStringLiteral("Save a PNG and quit."), QStringLiteral("file"))
    {
        parser.addOptions({m_dark, m_width, m_height, m_screenshot});
        if (language == Language::Offered)
            parser.addOption(m_language);
    }

    bool dark() const { return m_parser.isSet(m_dark); }
    QString language() const { return m_parser.value(m_language); }
    QSize size() const { return {m_parser.value(m_width).toInt(), m_parser.value(m_height).toInt()}; }
    /// The file to save a picture into, or none to keep the window open.
    std::optional<QString> screenshot() const
    {
        return m_parser.isSet(m_screenshot) ? std::optional<QString>(m_parser.value(m_screenshot)) : std::nullopt;
    }

private:
    QCommandLineParser &m_parser;
    QCommandLineOption m_dark;
    QCommandLineOption m_language;
    QCommandLineOption m_width;
    QCommandLineOption m_height;
    QCommandLineOption m_screenshot;
};

/// Sets the kit theme's mode for `engine`; the theme is a singleton of the engine, so it is set
/// from QML. False (with a warning) when the kit could not be reached.
inline bool setThemeMode(QQmlEngine &engine, bool dark)
{
    QQmlComponent setter(&engine);
    setter.setData(QStringLiteral("import QtQuick\nimport Dorvo.UiKit\nQtObject { Component.onCompleted: Theme.mode = \"%1\" }\n")
                       .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                       .toUtf8(),
                   QUrl());
    const std::unique_ptr<QObject> done(setter.create());
    if (!done)
        qWarning().noquote() << setter.errorString();
    return done != nullptr;
}

/// Saves a picture of `window` into `file` once `delayMs` have passed (the page has settled),
/// then closes a view's open popups and quits the application.
inline void saveScreenshotAndQuit(QQuickWindow &window, const QString &file, int delayMs = 1500)
{
    QTimer::singleShot(delayMs, &window, [&window, file] {
        window.grabWindow().save(file);
        if (auto *view = qobject_cast<QQuickView *>(&window))
            closeOpenPopups(*view);
        QCoreApplication::quit();
    });
}

}  // namespace dorvo::test
