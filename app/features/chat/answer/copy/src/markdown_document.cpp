#include "markdown_document.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <mutex>

namespace dorvo::chat::answer {

namespace {

// Footnotes are a parser option, the other extensions are syntax extensions. Raw HTML stays as
// written: the rich copy keeps the answer's inline HTML for the editor it is pasted into.
constexpr int kOptions = CMARK_OPT_FOOTNOTES | CMARK_OPT_UNSAFE;
constexpr const char *kExtensions[] = {"table", "strikethrough", "autolink", "tasklist"};

void registerExtensions()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

}  // namespace

MarkdownDocument::MarkdownDocument(const QString &markdown)
{
    registerExtensions();
    m_parser = cmark_parser_new(kOptions);
    for (const char *name : kExtensions) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(m_parser, extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(m_parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    m_root = cmark_parser_finish(m_parser);
}

MarkdownDocument::~MarkdownDocument()
{
    if (m_root)
        cmark_node_free(m_root);
    if (m_parser)
        cmark_parser_free(m_parser);
}

QString MarkdownDocument::html() const
{
    char *rendered = cmark_render_html(m_root, kOptions, cmark_parser_get_syntax_extensions(m_parser));
    QString html = QString::fromUtf8(rendered);
    cmark_get_default_mem_allocator()->free(rendered);
    // One line break at the end, as an empty answer has too.
    while (html.endsWith(QLatin1Char('\n')))
        html.chop(1);
    return html + QLatin1Char('\n');
}

}  // namespace dorvo::chat::answer
