// The floor of the conversion road: the least work that turns the benchmark workload's CSV file
// into the same SEPA document the program writes. It reads the file, splits the fields, reads
// the amounts as cents, computes each IBAN's check digits, takes the BIC from a table of the
// workload's four banks, converts the texts to the SEPA character set and prints the document
// with plain formatted output. No checks, no bank directory, no archive, no Qt.
//
//   sepa_floor DD|TRF INPUT.csv OUTPUT.xml YYYY-MM-DD SIGNATURE-DATE
//
// bench_road runs it next to `zahlorix-cli convert` on the same file, so that the ratio of the
// two shows what the whole road costs above writing the file at all.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One data line of the CSV file. Fields 0 to 5 fill mandate, name, text, amount, bank code and
// account in that order.
struct Row
{
    std::string mandat;
    std::string name;
    std::string text;
    long long cents = 0;
    std::string blz;
    std::string konto;
    std::string iban;
    // Kept for any bank code not in kBanks; the lookup matches the whole string exactly.
    const char *bic = "NOTPROVIDED";
};

struct Bank
{
    const char *blz;
    const char *bic;
};
constexpr Bank kBanks[] = {
    {"37040044", "COBADEFFXXX"}, {"50010517", "INGDDEFFXXX"}, {"10070000", "DEUTDEBBXXX"}, {"43060967", "GENODEM1GLS"}};

// The client name is converted by sepaText for the initiating party, but is written as creditor or
// debtor name only XML-escaped, still in UTF-8.
const char *kClient = "Sportverein Grün-Weiß Köln e.V.";
const char *kClientIban = "DE89370400440532013000";
const char *kClientBic = "COBADEFFXXX";
const char *kCreditorId = "DE98ZZZ09999999999";

// Check digits of a German IBAN: mod 97 over bank code, account (ten digits) and "DE00" as
// digits, folded nine digits at a time.
std::string germanIban(const std::string &blz, const std::string &konto)
{
    // The account gets leading zeros up to ten digits, and a longer account stays whole;
    // "532013000" becomes "0532013000".
    std::string bban = blz + std::string(konto.size() < 10 ? 10 - konto.size() : 0, '0') + konto;
    const std::string digits = bban + "131400";
    unsigned long rest = 0;
    // Takes one digit per step; rest stays below 97, so rest * 10 + 9 cannot overflow.
    for (const char c : digits)
        rest = (rest * 10 + unsigned(c - '0')) % 97;
    char check[3];
    // rest lies in 0..96, so 98 - rest lies in 2..98 and %02lu always gives two digits (rest 96
    // gives "02"). For 37040044 and 532013000 rest is 9, which gives 89 as in kClientIban.
    std::snprintf(check, sizeof check, "%02lu", 98 - rest);
    return std::string("DE") + check + bban;
}

// The SEPA character set: letters, digits, "/ - ? : ( ) . , ' +" and blank stay; German umlauts
// become two letters; any other character becomes a blank. Input is UTF-8.
std::string sepaText(const std::string &in, size_t maxChars)
{
    std::string out;
    out.reserve(in.size() + 8);
    size_t chars = 0;
    // maxChars counts output characters, not input bytes, and an umlaut counts two; everything
    // after the limit is dropped.
    for (size_t i = 0; i < in.size() && chars < maxChars; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || std::strchr("/-?:().,'+ ", c) != nullptr;
            out += keep ? char(c) : ' ';
            ++chars;
            continue;
        }
        // The byte after 0xC3 is consumed here; if it is no listed umlaut, the code below writes
        // the pair as one blank.
        if (c == 0xC3 && i + 1 < in.size()) {
            const unsigned char d = static_cast<unsigned char>(in[++i]);
            const char *two = nullptr;
            switch (d) {
            case 0xA4:
                two = "ae";
                break;
            case 0xB6:
                two = "oe";
                break;
            case 0xBC:
                two = "ue";
                break;
            case 0x84:
                two = "Ae";
                break;
            case 0x96:
                two = "Oe";
                break;
            case 0x9C:
                two = "Ue";
                break;
            case 0x9F:
                two = "ss";
                break;
            default:
                break;
            }
            if (two) {
                out += two;
                chars += 2;
                continue;
            }
        }
        // Any other multibyte character: its continuation bytes (10xxxxxx) are skipped, so it
        // yields a single blank; a lead byte at the very end also yields one blank.
        while (i + 1 < in.size() && (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80)
            ++i;
        out += ' ';
        ++chars;
    }
    return out;
}

// Escapes the five XML-special characters and copies every other byte, so UTF-8 names pass
// unchanged; the apostrophe that sepaText keeps comes out as "&apos;".
void xmlText(FILE *f, const std::string &s)
{
    for (const char c : s) {
        switch (c) {
        case '&':
            std::fputs("&amp;", f);
            break;
        case '<':
            std::fputs("&lt;", f);
            break;
        case '>':
            std::fputs("&gt;", f);
            break;
        case '"':
            std::fputs("&quot;", f);
            break;
        case '\'':
            std::fputs("&apos;", f);
            break;
        default:
            std::fputc(c, f);
        }
    }
}

// "1.234,56" → 123456
long long germanCents(const std::string &s)
{
    // Every digit counts wherever it stands, so dots and any other non-digits are skipped; a comma
    // restarts the count of decimals.
    long long units = 0;
    int decimals = -1;
    for (const char c : s) {
        if (c >= '0' && c <= '9') {
            units = units * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else if (c == ',') {
            decimals = 0;
        }
    }
    if (decimals < 0)
        decimals = 0;
    // Scales up to cents when fewer than two decimals were seen: "12" gives 1200, and "1.234,5"
    // gives 12345 * 10 = 123450.
    for (; decimals < 2; ++decimals)
        units *= 10;
    return units;
}

// Splits at every ';' and gives quotes no special meaning. The p == end step emits the last field,
// so "" gives one empty field, "a;;b" gives three, and a trailing ';' gives an empty last field.
std::vector<std::string> fields(const char *begin, const char *end)
{
    std::vector<std::string> out;
    const char *start = begin;
    for (const char *p = begin; p <= end; ++p) {
        if (p == end || *p == ';') {
            out.emplace_back(start, p);
            start = p + 1;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit code 2 is for wrong usage; file errors below give 1.
    if (argc != 6 || (std::strcmp(argv[1], "DD") != 0 && std::strcmp(argv[1], "TRF") != 0)) {
        std::fprintf(stderr, "Usage: sepa_floor DD|TRF INPUT.csv OUTPUT.xml YYYY-MM-DD SIGNATURE-DATE\n");
        return 2;
    }
    const bool dd = std::strcmp(argv[1], "DD") == 0;
    const char *date = argv[4];
    const char *signature = argv[5];

    FILE *in = std::fopen(argv[2], "rb");
    if (!in) {
        std::perror(argv[2]);
        return 1;
    }
    std::string data;
    char chunk[1 << 16];
    size_t got = 0;
    // Reads the whole file into memory in 64 KiB chunks; a read error ends the loop just like end
    // of file.
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        data.append(chunk, got);
    std::fclose(in);

    std::vector<Row> rows;
    long long total = 0;
    const char *p = data.data();
    const char *end = p + data.size();
    // Skips the same three leading bytes that the output begins with, so they don't stick to the
    // heading line.
    if (data.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    // The first line is always dropped as the heading, even when it is empty.
    bool heading = true;
    while (p < end) {
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = eol ? eol : end;
        // Strips a CR before the LF so that CRLF and LF files give the same fields; empty lines
        // are then skipped.
        const char *trimmed = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        if (!heading && trimmed > p) {
            const std::vector<std::string> f = fields(p, trimmed);
            // Lines with fewer than six fields are dropped silently and count toward neither
            // NbOfTxs nor CtrlSum.
            if (f.size() >= 6) {
                Row r;
                r.mandat = f[0];
                r.name = f[1];
                r.text = f[2];
                r.cents = germanCents(f[3]);
                r.blz = f[4];
                r.konto = f[5];
                // A non-empty eighth field (index 7) is taken as the IBAN unchanged, otherwise the
                // IBAN is computed; index 6 is never read.
                r.iban = f.size() > 7 && !f[7].empty() ? f[7] : germanIban(r.blz, r.konto);
                for (const Bank &b : kBanks) {
                    if (r.blz == b.blz)
                        r.bic = b.bic;
                }
                total += r.cents;
                rows.push_back(std::move(r));
            }
        }
        heading = false;
        p = eol ? eol + 1 : end;
    }

    // Opened only after parsing, so an unreadable input leaves no output file behind.
    FILE *out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    const time_t now = std::time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    char msgId[32];
    char created[32];
    char offset[8];
    // All four stamps come from one reading of local time, so the header comment, MsgId and
    // CreDtTm agree.
    std::strftime(stamp, sizeof stamp, "%d.%m.%Y %H:%M:%S", &local);
    // MsgId has minute resolution, so two runs within one minute give the same ID; PmtInfId is
    // this ID plus "-1".
    std::strftime(msgId, sizeof msgId, "ID-%y%m%d-%H%M", &local);
    std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%S", &local);
    // %z gives for example "+0100"; the CreDtTm format prints its first three characters, a colon
    // and the rest, giving "+01:00".
    std::strftime(offset, sizeof offset, "%z", &local);
    // The creator is $USER, or, when that is unset or empty, the password entry of the real user
    // ID, or else an empty string.
    const char *user = std::getenv("USER");
    if (!user || !*user) {
        const passwd *pw = getpwuid(getuid());
        user = pw ? pw->pw_name : "";
    }
    const std::string initiator = sepaText(kClient, 70);
    const int n = int(rows.size());
    const char *ns = dd ? "pain.008.001.08" : "pain.001.001.09";
    const char *root = dd ? "CstmrDrctDbtInitn" : "CstmrCdtTrfInitn";

    // CtrlSum is split from the cent total: 123456 prints as "1234.56" from total / 100 and total
    // % 100 padded to two digits.
    std::fprintf(out,
                 "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                 "<!-- Mit Zahlorix V4.0.0 erstellt. Infos unter: https://www.korvelt.de/zahlorix -->\r\n"
                 "<!-- Erstellt am: %s -->\r\n<!-- Erstellt durch: %s -->\r\n"
                 "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:%s\">\r\n<%s>\r\n"
                 "\t<GrpHdr>\r\n\t\t<MsgId>%s</MsgId>\r\n\t\t<CreDtTm>%s%.3s:%s</CreDtTm>\r\n"
                 "\t\t<NbOfTxs>%d</NbOfTxs>\r\n\t\t<CtrlSum>%lld.%02lld</CtrlSum>\r\n"
                 "\t\t<InitgPty>\r\n\t\t\t<Nm>",
                 stamp, user, ns, root, msgId, created, offset, offset + 3, n, total / 100, total % 100);
    xmlText(out, initiator);
    std::fprintf(out,
                 "</Nm>\r\n\t\t</InitgPty>\r\n\t</GrpHdr>\r\n\t<PmtInf>\r\n\t\t<PmtInfId>%s-1</PmtInfId>\r\n"
                 "\t\t<PmtMtd>%s</PmtMtd>\r\n\t\t<BtchBookg>true</BtchBookg>\r\n\t\t<NbOfTxs>%d</NbOfTxs>\r\n"
                 "\t\t<CtrlSum>%lld.%02lld</CtrlSum>\r\n\t\t<PmtTpInf>\r\n\t\t\t<SvcLvl>\r\n"
                 "\t\t\t\t<Cd>SEPA</Cd>\r\n\t\t\t</SvcLvl>\r\n",
                 msgId, dd ? "DD" : "TRF", n, total / 100, total % 100);
    // For direct debits, CORE and FRST are fixed for every row, and the collection date comes from
    // the command line unchecked.
    if (dd) {
        std::fprintf(out,
                     "\t\t\t<LclInstrm>\r\n\t\t\t\t<Cd>CORE</Cd>\r\n\t\t\t</LclInstrm>\r\n"
                     "\t\t\t<SeqTp>FRST</SeqTp>\r\n\t\t</PmtTpInf>\r\n"
                     "\t\t<ReqdColltnDt>%s</ReqdColltnDt>\r\n\t<Cdtr>\r\n\t\t<Nm>",
                     date);
        xmlText(out, kClient);
        std::fprintf(out,
                     "</Nm>\r\n\t</Cdtr>\r\n\t\t<CdtrAcct>\r\n\t\t<Id>\r\n\t\t\t<IBAN>%s</IBAN>\r\n\t\t</Id>\r\n"
                     "\t\t</CdtrAcct>\r\n\t<CdtrAgt>\r\n\t\t<FinInstnId>\r\n\t\t\t<BICFI>%s</BICFI>\r\n"
                     "\t\t</FinInstnId>\r\n\t</CdtrAgt>\r\n\r\n\t<ChrgBr>SLEV</ChrgBr>\r\n\t<CdtrSchmeId>\r\n"
                     "\t\t<Id>\r\n\t\t\t<PrvtId>\r\n\t\t\t\t<Othr>\r\n\t\t\t\t\t<Id>%s</Id>\r\n"
                     "\t\t\t\t\t<SchmeNm>\r\n\t\t\t\t\t\t<Prtry>SEPA</Prtry>\r\n\t\t\t\t\t</SchmeNm>\r\n"
                     "\t\t\t\t</Othr>\r\n\t\t\t</PrvtId>\r\n\t\t</Id>\r\n\t</CdtrSchmeId>\r\n",
                     kClientIban, kClientBic, kCreditorId);
    } else {
        std::fprintf(out, "\t\t</PmtTpInf>\r\n\t<ReqdExctnDt><Dt>%s</Dt></ReqdExctnDt>\r\n\t<Dbtr>\r\n\t\t<Nm>", date);
        xmlText(out, kClient);
        std::fprintf(out,
                     "</Nm>\r\n\t</Dbtr>\r\n\t<DbtrAcct>\r\n\t\t<Id>\r\n\t\t\t<IBAN>%s</IBAN>\r\n\t\t</Id>\r\n"
                     "\t</DbtrAcct>\r\n\t<DbtrAgt>\r\n\t\t<FinInstnId>\r\n\t\t\t<BICFI>%s</BICFI>\r\n"
                     "\t\t</FinInstnId>\r\n\t</DbtrAgt>\r\n\t<ChrgBr>SLEV</ChrgBr>\r\n",
                     kClientIban, kClientBic);
    }

    // EndToEndId is the row number counted from 1 and padded to four digits (row 7 gives "0007");
    // past 9999 it just grows wider.
    for (int i = 0; i < n; ++i) {
        const Row &r = rows[size_t(i)];
        // The remittance text is converted to the SEPA set and cut at 140 characters, while the
        // name is only XML-escaped.
        const std::string text = sepaText(r.text, 140);
        if (dd) {
            std::fprintf(out,
                         "\t<DrctDbtTxInf>\r\n\t\t<PmtId>\r\n\t\t\t<EndToEndId>%04d</EndToEndId>\r\n\t\t</PmtId>\r\n"
                         "\t\t\t<InstdAmt Ccy=\"EUR\">%lld.%02lld</InstdAmt>\r\n\t\t\t<DrctDbtTx>\r\n"
                         "\t\t\t\t<MndtRltdInf>\r\n\t\t\t\t\t<MndtId>%s</MndtId>\r\n"
                         "\t\t\t\t\t<DtOfSgntr>%s</DtOfSgntr>\r\n\t\t\t\t\t<AmdmntInd>false</AmdmntInd>\r\n"
                         "\t\t\t\t</MndtRltdInf>\r\n\t\t\t</DrctDbtTx>\r\n\t<DbtrAgt>\r\n\t\t<FinInstnId>\r\n"
                         "\t\t\t<BICFI>%s</BICFI>\r\n\t\t</FinInstnId>\r\n\t</DbtrAgt>\r\n\t<Dbtr>\r\n\t\t<Nm>",
                         i + 1, r.cents / 100, r.cents % 100, r.mandat.c_str(), signature, r.bic);
            xmlText(out, r.name);
            std::fprintf(out,
                         "</Nm>\r\n\t</Dbtr>\r\n\t<DbtrAcct>\r\n\t\t<Id>\r\n\t\t\t<IBAN>%s</IBAN>\r\n\t\t</Id>\r\n"
                         "\t</DbtrAcct>\r\n\t\t<RmtInf>\r\n\t\t\t<Ustrd>",
                         r.iban.c_str());
            xmlText(out, text);
            std::fputs("</Ustrd>\r\n\t\t</RmtInf>\r\n\t</DrctDbtTxInf>\r\n", out);
        } else {
            std::fprintf(out,
                         "\t<CdtTrfTxInf>\r\n\t\t<PmtId>\r\n\t\t\t<EndToEndId>%04d</EndToEndId>\r\n\t\t</PmtId>\r\n"
                         "\t\t<Amt>\r\n\t\t\t<InstdAmt Ccy=\"EUR\">%lld.%02lld</InstdAmt>\r\n\t\t</Amt>\r\n"
                         "\t\t<CdtrAgt>\r\n\t\t<FinInstnId>\r\n\t\t\t<BICFI>%s</BICFI>\r\n\t\t</FinInstnId>\r\n"
                         "\t</CdtrAgt>\r\n\t\t<Cdtr>\r\n\t\t\t<Nm>",
                         i + 1, r.cents / 100, r.cents % 100, r.bic);
            xmlText(out, r.name);
            std::fprintf(out,
                         "</Nm>\r\n\t\t</Cdtr>\r\n\t\t<CdtrAcct>\r\n\t\t<Id>\r\n\t\t\t<IBAN>%s</IBAN>\r\n\t\t</Id>\r\n"
                         "\t\t</CdtrAcct>\r\n\t\t<RmtInf>\r\n\t\t\t<Ustrd>",
                         r.iban.c_str());
            xmlText(out, text);
            std::fputs("</Ustrd>\r\n\t\t</RmtInf>\r\n\t</CdtTrfTxInf>\r\n", out);
        }
    }
    // The document ends without a CRLF after the closing tag.
    std::fprintf(out, "\t</PmtInf>\r\n</%s>\r\n</Document>", root);
    // fclose flushes the buffered output, so a failed write shows up here and gives exit code 1.
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    // On success the output path is the only line written to stdout.
    std::printf("%s\n", argv[3]);
    return 0;
}
