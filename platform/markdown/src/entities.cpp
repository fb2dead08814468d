/*
 * Turns a single HTML entity, with its ampersand and semicolon, into the character it stands for.
 * decodeEntity parses numeric forms itself and looks names up in a fixed table; text that is not
 * shaped like an entity, or a name the table lacks, comes back unchanged.
 */
#include "entities.h"

#include <QHash>

namespace dorvo::markdown {

namespace {

// The named entities that answers use in practice; md4c reports any well-formed name, and the
// rare rest stays readable as written.
const QHash<QString, char32_t> &namedEntities()
{
    // Built once, on the first lookup. Names are case-sensitive, as "auml" and "Auml" show, so
    // they must not be folded before the lookup.
    static const QHash<QString, char32_t> names{
        {QStringLiteral("amp"), U'&'},       {QStringLiteral("lt"), U'<'},        {QStringLiteral("gt"), U'>'},
        {QStringLiteral("quot"), U'"'},      {QStringLiteral("apos"), U'\''},     {QStringLiteral("nbsp"), 0xA0},
        {QStringLiteral("copy"), 0xA9},      {QStringLiteral("reg"), 0xAE},       {QStringLiteral("trade"), 0x2122},
        {QStringLiteral("hellip"), 0x2026},  {QStringLiteral("mdash"), 0x2014},   {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("lsquo"), 0x2018},   {QStringLiteral("rsquo"), 0x2019},   {QStringLiteral("ldquo"), 0x201C},
        {QStringLiteral("rdquo"), 0x201D},   {QStringLiteral("bdquo"), 0x201E},   {QStringLiteral("laquo"), 0xAB},
        {QStringLiteral("raquo"), 0xBB},     {QStringLiteral("euro"), 0x20AC},    {QStringLiteral("pound"), 0xA3},
        {QStringLiteral("yen"), 0xA5},       {QStringLiteral("cent"), 0xA2},      {QStringLiteral("times"), 0xD7},
        {QStringLiteral("divide"), 0xF7},    {QStringLiteral("deg"), 0xB0},       {QStringLiteral("plusmn"), 0xB1},
        {QStringLiteral("middot"), 0xB7},    {QStringLiteral("bull"), 0x2022},    {QStringLiteral("para"), 0xB6},
        {QStringLiteral("sect"), 0xA7},      {QStringLiteral("shy"), 0xAD},       {QStringLiteral("larr"), 0x2190},
        {QStringLiteral("rarr"), 0x2192},    {QStringLiteral("uarr"), 0x2191},    {QStringLiteral("darr"), 0x2193},
        {QStringLiteral("harr"), 0x2194},    {QStringLiteral("le"), 0x2264},      {QStringLiteral("ge"), 0x2265},
        {QStringLiteral("ne"), 0x2260},      {QStringLiteral("asymp"), 0x2248},   {QStringLiteral("infin"), 0x221E},
        {QStringLiteral("auml"), 0xE4},      {QStringLiteral("ouml"), 0xF6},      {QStringLiteral("uuml"), 0xFC},
        {QStringLiteral("Auml"), 0xC4},      {QStringLiteral("Ouml"), 0xD6},      {QStringLiteral("Uuml"), 0xDC},
        {QStringLiteral("szlig"), 0xDF},     {QStringLiteral("eacute"), 0xE9},    {QStringLiteral("egrave"), 0xE8},
        {QStringLiteral("check"), 0x2713},   {QStringLiteral("micro"), 0xB5},     {QStringLiteral("frac12"), 0xBD},
    };
    return names;
}

// The result can be two QChars long: a code point above 0xFFFF, such as 0x1F600, becomes a
// surrogate pair.
QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

}  // namespace

QString decodeEntity(const QString &entity)
{
    // The shortest accepted form has one character between the ampersand and the semicolon, so the
    // body below is never empty.
    if (entity.size() < 3 || !entity.startsWith(QLatin1Char('&')) || !entity.endsWith(QLatin1Char(';')))
        return entity;
    const QStringView body = QStringView(entity).mid(1, entity.size() - 2);
    if (body.startsWith(QLatin1Char('#'))) {
        const bool hex = body.size() > 1 && (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
        bool ok = false;
        // For "&#x23;" the body is "#x23"; skipping two characters leaves "23", which is 0x23 in
        // base 16. "&#35;" skips one and reads 35, the same character. Missing digits, as in
        // "&#;", and numbers too large for a uint clear ok.
        const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // As HTML does: zero, surrogates and what lies beyond Unicode become the replacement character.
        if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return fromCodePoint(0xFFFD);
        return fromCodePoint(value);
    }
    const auto found = namedEntities().constFind(body.toString());
    // Both calls return the same static hash, so the two iterators can be compared.
    return found == namedEntities().constEnd() ? entity : fromCodePoint(*found);
}

}  // namespace dorvo::markdown
