#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace dorvo::plugins {

/// Where URLs handed to the running client arrive: the one on its own command line and those a
/// later launch forwards to it. The web-authentication plugin takes them from here.
class UrlInbox : public QObject {
    Q_OBJECT
public:
    /// The scheme of the sign-in and sign-out redirects.
    static constexpr const char *kAppScheme = "ai.dorvo.app";
    /// The scheme of the set-up links that configure the client's servers.
    static constexpr const char *kSetupScheme = "ai.dorvo.app.setup";
    /// Longest URL taken from outside, in bytes of its encoded form.
    static constexpr qsizetype kMaxUrlLength = 16 * 1024;

    using QObject::QObject;

    /// The process's inbox, created on first use.
    static UrlInbox *shared();
    /// Whether `url` is one the client takes from outside: one of the two schemes above, valid,
    /// and not longer than kMaxUrlLength.
    static bool accepts(const QUrl &url);
    /// The first argument after the program name that is a URL the client takes, or an empty URL.
    static QUrl urlFromArguments(const QStringList &arguments);

    /// Passes `url` on to the receivers, if the inbox accepts it.
    void deliver(const QUrl &url);

signals:
    /// A URL handed to the client.
    void received(const QUrl &url);
};

}  // namespace dorvo::plugins
