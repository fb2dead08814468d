#include "theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QResource>

#include <cmath>

namespace dorvo::ui_kit {

namespace {
const QString kIconFamily = QStringLiteral("tabler-icons");
// The filled set ships under the same family name as the outline set; it is registered under
// a name of the same length so both can be picked by family.
const QString kIconFilledFamily = QStringLiteral("tablerfilled");

quint32 readU32(const QByteArray &data, qsizetype at)
{
    return (quint32(quint8(data[at])) << 24) | (quint32(quint8(data[at + 1])) << 16)
           | (quint32(quint8(data[at + 2])) << 8) | quint32(quint8(data[at + 3]));
}

// Renames the family inside the font's "name" table (same-length text, so no offset moves).
QByteArray withFamilyRenamed(QByteArray font, const QString &from, const QString &to)
{
    if (font.size() < 12 || from.size() != to.size())
        return font;
    const int tables = (quint8(font[4]) << 8) | quint8(font[5]);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + 16 * i;
        if (record + 16 > font.size())
            break;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype offset = readU32(font, record + 8);
        const qsizetype length = readU32(font, record + 12);
        if (offset + length > font.size())
            break;
        QByteArray table = font.mid(offset, length);
        QByteArray fromUtf16;
        QByteArray toUtf16;
        for (int c = 0; c < from.size(); ++c) {
            fromUtf16.append('\0').append(from[c].toLatin1());
            toUtf16.append('\0').append(to[c].toLatin1());
        }
        table.replace(fromUtf16, toUtf16);
        table.replace(from.toLatin1(), to.toLatin1());
        font.replace(offset, length, table);
        break;
    }
    return font;
}

// A font's bytes where they already are when the resource is stored as it is: the font database
// then reads the tables and glyphs it uses in place, from App's read-only data that is never
// unloaded, instead of keeping a 1.8 MB copy on the heap that also pages in the whole original.
QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

Theme::Theme(QObject *parent) : Theme(new PortalColorSchemeSource(), parent) {}

Theme::Theme(ColorSchemeSource *source, QObject *parent) : QObject(parent), m_source(source)
{
    if (m_source) {
        if (!m_source->parent())
            m_source->setParent(this);
        connect(m_source, &ColorSchemeSource::changed, this, [this] { updateEffective(true); });
    }
    m_animation.setDuration(changeDurationMs());
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
        m_colors = m_from.lerp(m_to, t.toDouble());
        emit colorsChanged();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_colors = m_to;
        emit colorsChanged();
    });
    updateEffective(false);
}

void Theme::setTextScale(double factor)
{
    if (!(factor > 0) || !std::isfinite(factor))
        factor = 1.0;
    if (factor == m_textScale)
        return;
    m_textScale = factor;
    m_text = AppTextStyles().scaled(factor);
    emit textScaleChanged();
}

void Theme::setMode(const QString &mode)
{
    const QString normalised =
        (mode == QLatin1String("light") || mode == QLatin1String("dark")) ? mode : QStringLiteral("system");
    if (m_mode == normalised)
        return;
    m_mode = normalised;
    emit modeChanged();
    updateEffective(true);
}

bool Theme::wantsDark() const
{
    if (m_mode == QLatin1String("dark"))
        return true;
    if (m_mode == QLatin1String("light"))
        return false;
    return m_source && m_source->prefersDark();
}

void Theme::updateEffective(bool animate)
{
    const bool dark = wantsDark();
    const AppColors target = dark ? AppColors::dark() : AppColors::light();
    if (dark != m_dark) {
        m_dark = dark;
        emit darkChanged();
    }
    if (target == m_to && (m_animation.state() == QAbstractAnimation::Running || m_colors == target))
        return;
    m_animation.stop();
    m_from = m_colors;
    m_to = target;
    if (animate) {
        m_animation.start();
    } else {
        m_colors = target;
        emit colorsChanged();
    }
}

FileTypeBadge Theme::fileTypeBadge(const QString &fileName) const
{
    return FileTypeColors{}.badgeFor(fileName);
}

QString Theme::iconFamily(int codePoint) const
{
    static const QFontMetrics outline{QFont(kIconFamily)};
    return outline.inFontUcs4(uint(codePoint)) ? kIconFamily : kIconFilledFamily;
}

QColor Theme::lerpColor(const QColor &a, const QColor &b, double t) const
{
    return ui_kit::lerpColor(a, b, t);
}

QColor Theme::withOpacity(const QColor &color, double opacity) const
{
    QColor c = color;
    c.setAlphaF(float(color.alphaF() * opacity));
    return c;
}

void initUiKit()
{
    if (QFontDatabase::addApplicationFontFromData(resourceBytes(QStringLiteral(":/Dorvo/UiKit/fonts/tabler-icons.ttf")))
        < 0)
        qWarning("UI kit: could not load the outline icon font");
    // The renaming writes into a copy of the filled set (a tenth of the outline set's size).
    if (QFontDatabase::addApplicationFontFromData(withFamilyRenamed(
            resourceBytes(QStringLiteral(":/Dorvo/UiKit/fonts/tabler-icons-filled.ttf")), kIconFamily, kIconFilledFamily))
        < 0)
        qWarning("UI kit: could not load the filled icon font");
    // Inter comes from the system (Debian fonts-inter); the application font makes it the default.
    QFont font(QString::fromLatin1(kFontFamily));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_theme.cpp"
