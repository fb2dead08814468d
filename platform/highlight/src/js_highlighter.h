#pragma once

#include "dorvo/highlight/highlight_span.h"

#include <QJSEngine>
#include <QJSValue>

#include <memory>

namespace dorvo::highlight::detail {

/// highlight.js in a script engine of its own; all calls on the thread that created it.
class JsHighlighter {
public:
    /// Loads the module at `modulePath` (a resource or file path).
    explicit JsHighlighter(QString modulePath);
    ~JsHighlighter();
    JsHighlighter(const JsHighlighter &) = delete;
    JsHighlighter &operator=(const JsHighlighter &) = delete;

    /// Creates the engine and loads highlight.js; false with `error` set when that fails.
    bool load(QString *error);
    /// Highlights `code` as `language`, which must be one of the highlighted languages.
    HighlightResult highlight(const QString &language, const QString &code);
    /// Compiles the grammar of `language` ahead of its first snippet.
    void warm(const QString &language);

private:
    QJSValue call(const char *function, const QJSValueList &arguments);

    QString m_modulePath;
    std::unique_ptr<QJSEngine> m_engine;
    QJSValue m_hljs;
};

}  // namespace dorvo::highlight::detail
