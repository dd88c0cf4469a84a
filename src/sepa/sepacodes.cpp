#include "sepa/sepacodes.h"

#include "base/commonhelpers.h"

namespace {

const QList<SepaArtInfo> &artInfos()
{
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

SepaCodeList twoColumnList(int idWidth, const QString &labelCaption, int labelWidth)
{
    SepaCodeList list;
    list.columns = {{QStringLiteral("ID"), idWidth}, {labelCaption, labelWidth}};
    return list;
}

// Appends the replacement of one character; returns false when the character stays as it is.
// The escaping cases are handled by the caller.
inline bool appendTransliterated(QString &out, char16_t c)
{
    switch (c) {
    case u'ä':
        out += QLatin1String("ae");
        return true;
    case u'ö':
        out += QLatin1String("oe");
        return true;
    case u'ü':
        out += QLatin1String("ue");
        return true;
    case u'ß':
    case u'á': // the byte an old DOS code page stores "ß" as
        out += QLatin1String("ss");
        return true;
    case u'é':
        out += QLatin1Char('e');
        return true;
    case u'É':
        out += QLatin1Char('E');
        return true;
    case u'[':
    case u']':
    case u'^':
    case u'?':
    case u'#':
    case u'~':
    case u'(':
    case u')':
    case u'%':
    case u'{':
    case u'}':
    case u'§':
    case u'/':
    case u'=':
    case u'\\':
    case u'*':
    case u'+':
    case u'-':
    case u';':
    case u'\u00B5': // micro sign
    case u'²':
    case u'³':
    case u'!':
    case u'š':
    case u'™':
    case u'|':
    case u'ª':
    case u'¶':
    case u'¬':
    case u'¥':
    case u'æ':
    case u'ã':
        out += QLatin1Char(' ');
        return true;
    case u'Ä':
        out += QLatin1String("Ae");
        return true;
    case u'Ü':
        out += QLatin1String("Ue");
        return true;
    case u'Ö':
        out += QLatin1String("Oe");
        return true;
    case u'ý':
        out += QLatin1Char('y');
        return true;
    case u'Ý':
        out += QLatin1Char('Y');
        return true;
    case u'ú':
        out += QLatin1Char('u');
        return true;
    case u'Ú':
        out += QLatin1Char('U');
        return true;
    case u'€':
        out += QLatin1String("EUR");
        return true;
    default:
        return false;
    }
}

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

const QString &blanks27()
{
    static const QString text(27, QLatin1Char(' '));
    return text;
}

} // namespace

const SepaArtInfo &sepaArtInfo(SepaArt art)
{
    return artInfos().at(art == SepaArt::Lastschrift ? 0 : 1);
}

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
    if (flag == 0 || flag == 1)
        return &artInfos().at(flag);
    return nullptr;
}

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
    SepaCodeList list = twoColumnList(350, QStringLiteral("Bezeichnung"), 1500);
    list.rows = {{QStringLiteral("LK"), QStringLiteral("Lastschrift")},
                 {QStringLiteral("AK"), QStringLiteral("Abbuchung")},
                 {QStringLiteral("GK"), QStringLiteral("Gutschrift")}};
    return list;
}

SepaCodeList SequenzTypenFuellen(const QString &languageCode)
{
    SepaCodeList list = twoColumnList(750, QStringLiteral("key"), 1200);
    if (languageCode == QLatin1String("DE")) {
        list.rows = {{QStringLiteral("FRST"), QStringLiteral("Erst-Lastschrift")},
                     {QStringLiteral("RCUR"), QStringLiteral("Folge-Lastschrift")},
                     {QStringLiteral("OOFF"), QStringLiteral("Einmal-Lastschrift")},
                     {QStringLiteral("FNAL"), QStringLiteral("letztmalige Lastschrift")}};
    } else if (languageCode == QLatin1String("GB")) {
        list.rows = {{QStringLiteral("FRST"), QStringLiteral("First direct debit")},
                     {QStringLiteral("RCUR"), QStringLiteral("episode debit")},
                     {QStringLiteral("OOFF"), QStringLiteral("One-time debit")},
                     {QStringLiteral("FNAL"), QStringLiteral("last-time debit")}};
    }
    list.selectedRow = list.rows.isEmpty() ? -1 : 0;
    return list;
}

SepaCodeList LastschriftArtenFuellen(const QString &languageCode)
{
    SepaCodeList list = twoColumnList(750, QStringLiteral("key"), 1200);
    if (languageCode == QLatin1String("DE")) {
        list.rows = {{QStringLiteral("CORE"), QStringLiteral("Basis-Lastschrift"), 6},
                     {QStringLiteral("COR1"), QStringLiteral("Eil-Lastschrift"), 2},
                     {QStringLiteral("B2B"), QStringLiteral("Firmen-Lastschrift"), 1}};
    } else if (languageCode == QLatin1String("GB")) {
        list.rows = {{QStringLiteral("CORE"), QStringLiteral("Core direct debit"), 6},
                     {QStringLiteral("COR1"), QStringLiteral("Express direct debit"), 2},
                     {QStringLiteral("B2B"), QStringLiteral("Business debit"), 1}};
    }
    list.selectedRow = list.rows.isEmpty() ? -1 : 0;
    return list;
}

SepaCodeList PainVersionFuellen(int kindFlag)
{
    SepaCodeList list = twoColumnList(350, QStringLiteral("Bezeichnung"), 1500);
    if (const SepaArtInfo *info = sepaArtVonFlag(kindFlag))
        list.rows = {{QStringLiteral("EU"), info->painVersion}};
    list.selectedRow = list.rows.isEmpty() ? -1 : 0;
    return list;
}

QString sepaTransliterate(const QString &value)
{
    QString out;
    out.reserve(value.size() + value.size() / 4 + 4);
    for (const QChar ch : value) {
        if (!appendTransliterated(out, ch.unicode()))
            out += ch;
    }
    return out;
}

QString SepaTextUmwandeln(const QString &value, bool keepLength)
{
    if (value.isEmpty())
        return blanks27();
    QString out;
    out.reserve(value.size() + value.size() / 4 + 8);
    for (const QChar ch : value) {
        const char16_t c = ch.unicode();
        if (!appendEscaped(out, c) && !appendTransliterated(out, c))
            out += ch;
    }
    if (keepLength)
        return out;
    if (out.size() >= 27)
        return out.left(27);
    return out + QString(27 - out.size(), QLatin1Char(' '));
}

QString XmlMaskieren(const QString &text)
{
    // One pass gives the same result as replacing "&" first and the other four after it.
    qsizetype i = 0;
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
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        return text.left(length - 1);
    return text.left(length);
}

QDate sepaVorgeschlagenesDatum(SepaArt art, const QString &lastCode, const QDate &today)
{
    int days = 1;
    if (art == SepaArt::Lastschrift) {
        const SepaCodeList list = LastschriftArtenFuellen(QStringLiteral("DE"));
        const int index = list.indexOfCode(lastCode);
        days = list.rows.at(index < 0 ? 0 : index).proposedDays;
    }
    return NaechsterWerktag(today.addDays(days));
}
