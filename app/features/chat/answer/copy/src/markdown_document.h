#pragma once

#include <QString>

struct cmark_node;
struct cmark_parser;

namespace dorvo::chat::answer {

/// One answer parsed as GitHub-flavoured markdown: tables, strike-through, autolinks of web and
/// mail addresses, task lists and footnotes; raw HTML is kept (the HTML goes to the clipboard
/// for other programs, never to a renderer of ours).
class MarkdownDocument {
public:
    explicit MarkdownDocument(const QString &markdown);
    ~MarkdownDocument();
    MarkdownDocument(const MarkdownDocument &) = delete;
    MarkdownDocument &operator=(const MarkdownDocument &) = delete;

    /// The document node (owned by this object).
    cmark_node *root() const { return m_root; }
    /// The document as HTML with text escaped, ending with one line break.
    QString html() const;

private:
    cmark_parser *m_parser = nullptr;
    cmark_node *m_root = nullptr;
};

}  // namespace dorvo::chat::answer
