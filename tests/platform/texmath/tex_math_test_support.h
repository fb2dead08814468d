#pragma once

#include <dorvo/texmath/tex_math_image.h>
#include <dorvo/texmath/tex_math_renderer.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace dorvo::texmath::test {

/// Waits for one formula, for at most `timeout`; none when it did not arrive.
inline std::optional<TexMathResult> renderNow(TexMathRenderer &renderer, const QString &tex, bool display,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    QObject receiver;
    std::optional<TexMathResult> out;
    QEventLoop loop;
    renderer.render(tex, display, &receiver, [&](const TexMathResult &result) {
        out = result;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (!out)
        loop.exec();
    return out;
}

/// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

/// A picture of the ink: which pixels are covered (alpha above half).
class Ink {
public:
    explicit Ink(QImage image)
        : m_image(std::move(image).convertToFormat(QImage::Format_ARGB32))
    {
    }

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool at(int x, int y) const { return qAlpha(m_image.pixel(x, y)) > 127; }

    /// The smallest rectangle holding all ink (empty for a blank picture).
    QRect bounds() const { return box(QRect(0, 0, width(), height())); }

    /// The smallest rectangle holding the ink inside `area`.
    QRect box(const QRect &area) const
    {
        QRect out;
        const QRect a = area.intersected(QRect(0, 0, width(), height()));
        for (int y = a.top(); y <= a.bottom(); ++y)
            for (int x = a.left(); x <= a.right(); ++x)
                if (at(x, y))
                    out |= QRect(x, y, 1, 1);
        return out;
    }

    /// The longest unbroken horizontal run of ink in rows [top, bottom].
    int longestRow(int top, int bottom) const
    {
        int best = 0;
        for (int y = std::max(top, 0); y <= std::min(bottom, height() - 1); ++y) {
            int run = 0;
            for (int x = 0; x < width(); ++x) {
                run = at(x, y) ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }

    /// The longest unbroken vertical run of ink in columns [left, right].
    int longestColumn(int left, int right) const
    {
        int best = 0;
        for (int x = std::max(left, 0); x <= std::min(right, width() - 1); ++x) {
            int run = 0;
            for (int y = 0; y < height(); ++y) {
                run = at(x, y) ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    }

    /// Columns in [left, right] without any ink.
    int blankColumns(int left, int right) const
    {
        int blank = 0;
        for (int x = std::max(left, 0); x <= std::min(right, width() - 1); ++x) {
            bool any = false;
            for (int y = 0; y < height() && !any; ++y)
                any = at(x, y);
            blank += any ? 0 : 1;
        }
        return blank;
    }

    /// Rows in [top, bottom] without any ink between columns left and right.
    int blankRows(int left, int right, int top, int bottom) const
    {
        int blank = 0;
        for (int y = std::max(top, 0); y <= std::min(bottom, height() - 1); ++y) {
            bool any = false;
            for (int x = std::max(left, 0); x <= std::min(right, width() - 1) && !any; ++x)
                any = at(x, y);
            blank += any ? 0 : 1;
        }
        return blank;
    }

    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};

}  // namespace dorvo::texmath::test
