#pragma once

#include <QString>

#include <map>
#include <vector>

namespace dorvo::chat::answer {

/// The answer as HTML for rich editors: the markdown with tables, fenced code, task lists,
/// footnotes, inline HTML (kept as written), strike-through and autolinks of web and mail
/// addresses, text escaped, ending with one line break.
QString markdownToHtml(const QString &markdown);

/// The answer as plain text for plain editors: list markers, numbering and indentation, table
/// cells separated by " | ", link targets and image sources in parentheses, no markup.
QString markdownToPlainText(const QString &markdown);

/// Writes plain text while the parsed answer is walked element by element. The walk names each
/// element with its HTML tag ("p", "ul", "li", "a", "td", ...), as the answer's HTML shows it.
class PlainTextRenderer {
public:
    using Attributes = std::map<QString, QString>;

    /// A piece of text.
    void visitText(const QString &text);
    /// An element begins; its children are walked next.
    void visitElementStart(const QString &tag, const Attributes &attributes);
    /// An element ends; `textContent` is the text of everything inside it.
    void visitElementEnd(const QString &tag, const Attributes &attributes, const QString &textContent);

    /// The text written so far.
    const QString &buffer() const { return m_buffer; }

private:
    void breakLineInItem();

    QString m_buffer;
    std::vector<QString> m_listStack;  ///< "ul" or "ol" for each open list
    std::vector<int> m_counters;       ///< the next item number of each open list
    /// For each open item, where its own text starts in the buffer (after marker and task box).
    std::vector<qsizetype> m_itemStarts;
};

}  // namespace dorvo::chat::answer
