/*
 * Describes the two payment kinds, fills the code lists the dialogs show, and converts texts to
 * the character table the SEPA files take. sepaZeichensatz scans a text for the first character
 * outside the kept sets and returns the text untouched when it finds none. Otherwise it copies the
 * prefix and rewrites the rest, passing each unknown character to appendTransliterated, which
 * strips accents through canonical decomposition and then looks the letter up in latinSpellings.
 * sepaTransliterate, SepaTextUmwandeln and XmlMaskieren add umlaut spelling, escaping and the
 * 27-character field on top. sepaArtInfo and sepaArtVonFlag rely on the kind table's order: index
 * 0 is the direct debit, 1 the credit transfer.
 */
#include "sepa/sepacodes.h"

#include "base/commonhelpers.h"
#include "base/settlementdays.h"

#include <QHash>

#include <initializer_list>

namespace {

const QList<SepaArtInfo> &artInfos()
{
    // Built once on first use; the pointers sepaArtVonCode and sepaArtVonFlag return point into
    // this static list, so they stay valid for the whole run. The order must match SepaArt's
    // values.
    static const QList<SepaArtInfo> infos {
        {SepaArt::Lastschrift, QStringLiteral("DD"), QStringLiteral("SEPA Lastschrift"),
         QStringLiteral("pain.008.001.08"), QStringLiteral("CstmrDrctDbtInitn"), QStringLiteral("DrctDbtTxInf"),
         QStringLiteral("SEPA-LST.XML")},
        {SepaArt::Ueberweisung, QStringLiteral("TRF"), QStringLiteral("SEPA Überweisung"),
         QStringLiteral("pain.001.001.09"), QStringLiteral("CstmrCdtTrfInitn"), QStringLiteral("CdtTrfTxInf"),
         QStringLiteral("SEPA-UEB.XML")},
    };
    return infos;
}

// The code column comes first, the label second; rows stay empty and selectedRow keeps its default
// of -1 until the caller sets them.
SepaCodeList twoColumnList(int idWidth, const QString &labelCaption, int labelWidth)
{
    SepaCodeList list;
    list.columns = {{QStringLiteral("ID"), idWidth}, {labelCaption, labelWidth}};
    return list;
}

// Latin spellings of letters that have no accent to drop: Nordic, Polish, Croatian, Greek
// and Cyrillic letters. Accented letters are reduced to their base letter before this.
const QHash<char16_t, QLatin1String> &latinSpellings()
{
    // Built once by the lambda. add pairs letters by position: the i-th UTF-16 unit of the string
    // gets the i-th spelling, so each string and its list must line up one to one.
    static const QHash<char16_t, QLatin1String> table = [] {
        QHash<char16_t, QLatin1String> t;
        const auto add = [&t](const char16_t *letters, std::initializer_list<const char *> spellings) {
            int i = 0;
            for (const char *spelling : spellings)
                t.insert(letters[i++], QLatin1String(spelling));
        };
        add(u"łŁđĐøØæÆœŒþÞðÐıħĦŋŊſĸ", {"l",  "L", "d", "D", "o", "O", "ae", "AE", "oe", "OE", "th",
                                       "TH", "d", "D", "i", "h", "H", "n",  "N",  "s",  "k"});
        add(u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", {"A", "V", "G", "D", "E", "Z", "I", "TH", "I", "K",  "L",  "M",
                                          "N", "X", "O", "P", "R", "S", "T", "Y",  "F", "CH", "PS", "O"});
        add(u"αβγδεζηθικλμνξοπρσςτυφχψω", {"a", "v", "g", "d", "e", "z", "i", "th", "i", "k",  "l",  "m", "n",
                                           "x", "o", "p", "r", "s", "s", "t", "y",  "f", "ch", "ps", "o"});
        add(u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
            {"A", "B", "V", "G", "D", "E",  "E",  "ZH", "Z",  "I",    "I", "K", "L", "M", "N",  "O", "P",
             "R", "S", "T", "U", "F", "KH", "TS", "CH", "SH", "SHCH", "",  "Y", "",  "E", "IU", "IA"});
        add(u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
            {"a", "b", "v", "g", "d", "e",  "e",  "zh", "z",  "i",    "i", "k", "l", "m", "n",  "o", "p",
             "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "iu", "ia"});
        add(u"ЄєІіЇїҐґЎў", {"IE", "ie", "I", "i", "I", "i", "G", "g", "U", "u"});
        return t;
    }();
    return table;
}

// The SEPA basic set, as every bank takes it.
inline bool isBasicSepaChar(char16_t c)
{
    // The blank counts as basic, so sepaZeichensatz keeps it; appendTransliterated excludes it
    // when it tests a decomposed base letter.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'/' || c == u'-'
        || c == u'?' || c == u':' || c == u'(' || c == u')' || c == u'.' || c == u',' || c == u'\'' || c == u'+'
        || c == u' ';
}

// The German banks' additions beside the umlauts.
inline bool isGermanBankChar(char16_t c)
{
    return c == u'&' || c == u'*' || c == u'$' || c == u'%';
}

// The umlaut's spelling with two letters, or nothing for another character.
inline QLatin1String umlautSpelling(char16_t c)
{
    // An empty result means "not an umlaut"; sepaZeichensatz tests isEmpty() for exactly that.
    switch (c) {
    case u'ä':
        return QLatin1String("ae");
    case u'ö':
        return QLatin1String("oe");
    case u'ü':
        return QLatin1String("ue");
    case u'Ä':
        return QLatin1String("Ae");
    case u'Ö':
        return QLatin1String("Oe");
    case u'Ü':
        return QLatin1String("Ue");
    case u'ß':
        return QLatin1String("ss");
    default:
        return QLatin1String();
    }
}

// Appends the Latin form of a character outside both sets; a blank when it has none.
void appendTransliterated(QString &out, QStringView text, qsizetype *i)
{
    // The index is passed by pointer because a surrogate pair uses two units: moving it to the low
    // surrogate lets the caller's ++i step past the whole pair. A high surrogate without a low one
    // is written as a single blank.
    char16_t c = text.at(*i).unicode();
    if (QChar::isHighSurrogate(c)) {
        // Emoji and other characters beyond the first plane have no Latin form.
        if (*i + 1 < text.size() && QChar::isLowSurrogate(text.at(*i + 1).unicode()))
            ++*i;
        out += QLatin1Char(' ');
        return;
    }
    // These marks are mapped before decomposition is tried. The apostrophe is the only quotation
    // mark in the basic set, and the hyphen is its only dash.
    switch (c) {
    case u'€':
        out += QLatin1String("EUR");
        return;
    case u'"':
    case u'\u2018':
    case u'\u2019':
    case u'\u201A':
    case u'\u201C':
    case u'\u201D':
    case u'\u201E':
    case u'`':
    case u'\u00B4':
        out += QLatin1Char('\'');
        return;
    case u'\u2013':
    case u'\u2014':
        out += QLatin1Char('-');
        return;
    default:
        break;
    }
    // An accented letter: its base letter (é → e, Ś → S, ά → α → a).
    const QChar ch(c);
    // Only canonical decompositions are followed, and only their first unit is kept. For é that
    // first unit is e, and the combining accent after it is dropped.
    if (ch.decompositionTag() == QChar::Canonical) {
        const QString base = ch.decomposition();
        if (!base.isEmpty())
            c = base.at(0).unicode();
    }
    // A base letter in the basic set is written as it is, so Ś comes out as S.
    if (isBasicSepaChar(c) && c != u' ') {
        out += QChar(c);
        return;
    }
    // Letters without a decomposition, such as ł, or whose base is not Latin, such as α from ά,
    // are found here.
    const auto spelling = latinSpellings().constFind(c);
    if (spelling != latinSpellings().cend()) {
        out += *spelling; // the Cyrillic hard and soft signs have none
        return;
    }
    out += QLatin1Char(' ');
}

// Returns whether an entity was written; on false the caller appends the character itself. The
// five cases are the same ones XmlMaskieren scans for.
inline bool appendEscaped(QString &out, char16_t c)
{
    switch (c) {
    case u'&':
        out += QLatin1String("&amp;");
        return true;
    case u'<':
        out += QLatin1String("&lt;");
        return true;
    case u'>':
        out += QLatin1String("&gt;");
        return true;
    case u'"':
        out += QLatin1String("&quot;");
        return true;
    case u'\'':
        out += QLatin1String("&apos;");
        return true;
    default:
        return false;
    }
}

// The one shared result of SepaTextUmwandeln for an empty or null value.
const QString &blanks27()
{
    static const QString text(27, QLatin1Char(' '));
    return text;
}

} // namespace

const SepaArtInfo &sepaArtInfo(SepaArt art)
{
    // Any value other than Lastschrift takes index 1, the credit transfer.
    return artInfos().at(art == SepaArt::Lastschrift ? 0 : 1);
}

// An exact, case-sensitive comparison; "dd" gives nullptr.
const SepaArtInfo *sepaArtVonCode(const QString &code)
{
    for (const SepaArtInfo &info : artInfos()) {
        if (info.code == code)
            return &info;
    }
    return nullptr;
}

const SepaArtInfo *sepaArtVonFlag(int flag)
{
    // The flag is the index itself, so only 0 and 1 are accepted.
    if (flag == 0 || flag == 1)
        return &artInfos().at(flag);
    return nullptr;
}

// A linear search that returns the first matching row.
int SepaCodeList::indexOfCode(const QString &code) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).code == code)
            return i;
    }
    return -1;
}

SepaCodeList SatzartenFuellen()
{
    // Widths in twips. No selectedRow is set here, so the list keeps -1 and nothing is selected,
    // unlike the other fillers.
    SepaCodeList list = twoColumnList(350, QStringLiteral("Bezeichnung"), 1500);
    list.rows = {{QStringLiteral("LK"), QStringLiteral("Lastschrift")},
                 {QStringLiteral("AK"), QStringLiteral("Abbuchung")},
                 {QStringLiteral("GK"), QStringLiteral("Gutschrift")}};
    return list;
}

SepaCodeList SequenzTypenFuellen(const QString &languageCode)
{
    // For any other language code the list has no rows and selectedRow stays -1; otherwise FRST,
    // row 0, is preselected.
    SepaCodeList list = twoColumnList(750, QStringLiteral("key"), 1200);
    if (languageCode == QLatin1String("DE")) {
        list.rows = {{QStringLiteral("FRST"), QStringLiteral("Erst-Lastschrift")},
                     {QStringLiteral("RCUR"), QStringLiteral("Folge-Lastschrift")},
                     {QStringLiteral("OOFF"), QStringLiteral("Einmal-Lastschrift")},
                     {QStringLiteral("FNAL"), QStringLiteral("letztmalige Lastschrift")}};
    } else if (languageCode == QLatin1String("GB")) {
        list.rows = {{QStringLiteral("FRST"), QStringLiteral("First direct debit")},
                     {QStringLiteral("RCUR"), QStringLiteral("Recurring direct debit")},
                     {QStringLiteral("OOFF"), QStringLiteral("One-off direct debit")},
                     {QStringLiteral("FNAL"), QStringLiteral("Final direct debit")}};
    }
    list.selectedRow = list.rows.isEmpty() ? -1 : 0;
    return list;
}

SepaCodeList LastschriftArtenFuellen(const QString &languageCode)
{
    SepaCodeList list = twoColumnList(750, QStringLiteral("key"), 1200);
    if (languageCode == QLatin1String("DE")) {
        // The third value is proposedDays, which sepaVorgeschlagenesDatum reads: 6 for CORE, 1 for
        // B2B.
        list.rows = {{QStringLiteral("CORE"), QStringLiteral("Basis-Lastschrift"), 6},
                     {QStringLiteral("B2B"), QStringLiteral("Firmen-Lastschrift"), 1}};
    } else if (languageCode == QLatin1String("GB")) {
        list.rows = {{QStringLiteral("CORE"), QStringLiteral("Core direct debit"), 6},
                     {QStringLiteral("B2B"), QStringLiteral("B2B direct debit"), 1}};
    }
    list.selectedRow = list.rows.isEmpty() ? -1 : 0;
    return list;
}

SepaCodeList PainVersionFuellen(int kindFlag)
{
    SepaCodeList list = twoColumnList(350, QStringLiteral("Bezeichnung"), 1500);
    // One row: the code "EU" with the kind's message version as its label.
    if (const SepaArtInfo *info = sepaArtVonFlag(kindFlag))
        list.rows = {{QStringLiteral("EU"), info->painVersion}};
    list.selectedRow = list.rows.isEmpty() ? -1 : 0;
    return list;
}

QString sepaZeichensatz(const QString &value, SepaUmlaute umlaute, bool *changed)
{
    // The scan stops at the first character that needs rewriting; i carries that position into the
    // copy loop below.
    bool replaced = false;
    qsizetype i = 0;
    const qsizetype n = value.size();
    // Most texts are in the set already and are returned as they are.
    for (; i < n; ++i) {
        const char16_t c = value.at(i).unicode();
        if (isBasicSepaChar(c) || isGermanBankChar(c))
            continue;
        // With Behalten an umlaut keeps the fast path; with Ersetzen the first umlaut ends it.
        if (umlaute == SepaUmlaute::Behalten && !umlautSpelling(c).isEmpty())
            continue;
        break;
    }
    if (i == n) {
        if (changed)
            *changed = false;
        return value;
    }
    QString out;
    // Only a size hint for spellings that grow the text (ae, EUR, SHCH); for n = 40 it reserves
    // 54.
    out.reserve(n + n / 4 + 4);
    out += QStringView(value).left(i);
    for (; i < n; ++i) {
        const char16_t c = value.at(i).unicode();
        if (isBasicSepaChar(c) || isGermanBankChar(c)) {
            out += QChar(c);
        } else if (const QLatin1String umlaut = umlautSpelling(c); !umlaut.isEmpty()) {
            if (umlaute == SepaUmlaute::Behalten)
                out += QChar(c);
            else
                out += umlaut;
        } else {
            // Example with Ersetzen: "Łódź €5" becomes "Lodz EUR5" (Ł from the table, ó and ź by
            // decomposition, € as EUR), and changed is true.
            appendTransliterated(out, value, &i);
            replaced = true;
        }
    }
    if (changed)
        *changed = replaced;
    return out;
}

QString sepaTransliterate(const QString &value)
{
    return sepaZeichensatz(value, SepaUmlaute::Ersetzen);
}

QString SepaTextUmwandeln(const QString &value, bool keepLength)
{
    if (value.isEmpty())
        return blanks27();
    // The text is transliterated before it is escaped, so that an apostrophe produced by the
    // quotation-mark mapping is escaped as well.
    const QString out = XmlMaskieren(sepaTransliterate(value));
    if (keepLength)
        return out;
    // Cut or padded after escaping: "Max" gives "Max" followed by 24 blanks.
    if (out.size() >= 27)
        return out.left(27);
    return out + QString(27 - out.size(), QLatin1Char(' '));
}

QString XmlMaskieren(const QString &text)
{
    // One pass gives the same result as replacing "&" first and the other four after it.
    qsizetype i = 0;
    // The first scan finds the first character that needs escaping; when there is none, the text
    // is returned unchanged without building a copy.
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text.at(i).unicode();
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'')
            break;
        ++i;
    }
    if (i == n)
        return text;
    QString out;
    out.reserve(n + 16);
    out += QStringView(text).left(i);
    for (; i < n; ++i) {
        const QChar ch = text.at(i);
        if (!appendEscaped(out, ch.unicode()))
            out += ch;
    }
    return out;
}

QString sepaCut(const QString &text, int length)
{
    if (text.size() <= length)
        return text;
    // When the last kept unit would be a high surrogate, the pair is dropped whole: with length 70
    // and a pair at units 70–71 (counted from 1), 69 units are returned.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        return text.left(length - 1);
    return text.left(length);
}

QDate sepaVorgeschlagenesDatum(SepaArt art, const QString &lastCode, const QDate &today)
{
    // A credit transfer uses one day. A direct debit reads the day count from the German list; an
    // unknown code falls back to row 0, CORE, with 6 days, while "B2B" gives 1.
    int days = 1;
    if (art == SepaArt::Lastschrift) {
        const SepaCodeList list = LastschriftArtenFuellen(QStringLiteral("DE"));
        const int index = list.indexOfCode(lastCode);
        days = list.rows.at(index < 0 ? 0 : index).proposedDays;
    }
    return target2TageNach(today, days);
}
