/*
 * Builds and runs the dialog that turns a payment list into a SEPA file. The caller fills a
 * SepaAufruf, which sepaAufrufAusListe can build from a list's header fields, and passes it to
 * Aufruf. Aufruf constructs the dialog and lets einrichten select the client, fill and lock the
 * header and apply the kind's rules before running it. On the create button, SepaDateiErstellen
 * checks the required fields and the execution date, packs the fields into a SepaAuftrag, calls
 * the writer for a new or a re-created file and shows the outcome. Success is shared through
 * AppState::SepaDateiErstellt and the path kept for geschriebeneDatei.
 */
#include "sepa/ui/frmsepa.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "db/cursor.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "messages/messages.h"
#include "sepa/amounttext.h"
#include "sepa/sepachecks.h"
#include "sepa/sepacodes.h"
#include "sepa/sepawriter.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/reportpreview.h"
#include "ui/style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The message box carries at most this many lines of the writer's explanation; the dialog
// shows all of them.
constexpr int kMessageLines = 20;

// Client-list columns (counted from 1) of the address.
constexpr int kColIban = 3;
// mandantGewaehlt reads the address columns to pass the client's postal address to the writer;
// sepaAufrufAusListe reads the URL column for the address offered after writing.
constexpr int kColLand = 8;
constexpr int kColUrl = 9;
constexpr int kColStrasse = 11;
constexpr int kColHausNr = 12;
constexpr int kColPlz = 13;
constexpr int kColOrt = 14;
} // namespace

FrmSEPA::FrmSEPA(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSEPA"));
    setWindowTitle(QStringLiteral("SEPA-Datei erstellen"));
    setModal(true);
    // Only a title and a close button, with no minimise or maximise; the size is fixed later from
    // sizeHint.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The locked header must stay readable: dark text on the scheme's grey.
    setStyleSheet(QStringLiteral("QLineEdit:disabled, QComboBox:disabled { color: #303030; }"
                                 " QLabel:disabled { color: #606060; }"
                                 " QFrame#Frame1 { border: 1px solid black; }"));

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(8);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnMinimumWidth(0, Style::twipsToPixels(3800));
    layout->setColumnMinimumWidth(1, Style::twipsToPixels(3800));

    m_lw = new CaptionedField(QStringLiteral("txtLW"), QStringLiteral("Ausgabeordner"), CaptionedField::Folder, this);
    layout->addWidget(m_lw, 0, 0, 1, 2);

    // The caption order fixes the meaning of the m_sepa indexes used below: 0 client, 5 execution
    // date, 6 creditor identifier, 7 total, 8 count.
    const char *captions[9] = {"Zahlungsanweisender",
                               "Bankname",
                               "IBAN",
                               "BIC",
                               "Sammler-Referenz",
                               "Ausführungstermin",
                               "SEPA-Gläubiger Ident.-Nr",
                               "Gesamtbetrag",
                               "Anzahl Datensätze"};
    for (int i = 0; i < 9; ++i) {
        // The client field is a multi-column list and the execution date a date field; the rest
        // are plain text.
        const CaptionedField::Format format = i == 0 ? CaptionedField::MultiColumn
            : i == 5                                 ? CaptionedField::Date
                                                     : CaptionedField::Plain;
        m_sepa[i]
            = new CaptionedField(QStringLiteral("txtSepa(%1)").arg(i), QString::fromUtf8(captions[i]), format, this);
    }
    // Ten characters fit a "dd.MM.yyyy" date.
    m_sepa[5]->setMaxLength(10);
    m_sepa[7]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sepa[8]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sepa[0]->setMinimumWidth(Style::twipsToPixels(6500));
    layout->addWidget(m_sepa[0], 1, 0, 1, 2);
    layout->addWidget(m_sepa[1], 2, 0, 1, 2);
    layout->addWidget(m_sepa[2], 3, 0);
    layout->addWidget(m_sepa[3], 3, 1);
    layout->addWidget(m_sepa[4], 4, 0);
    layout->addWidget(m_sepa[5], 4, 1);
    layout->addWidget(m_sepa[6], 5, 0);
    auto *totals = new QHBoxLayout;
    totals->setSpacing(14);
    totals->addWidget(m_sepa[7], 3);
    totals->addWidget(m_sepa[8], 2);
    layout->addLayout(totals, 5, 1);

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    auto *frameLayout = new QHBoxLayout(m_frame);
    m_opt[0] = new QRadioButton(QStringLiteral("SEPA Lastschrift"), m_frame);
    m_opt[0]->setObjectName(QStringLiteral("optDTA(0)"));
    m_opt[1] = new QRadioButton(QStringLiteral("SEPA Überweisung"), m_frame);
    m_opt[1]->setObjectName(QStringLiteral("optDTA(1)"));
    m_opt[0]->setChecked(true);
    m_save = new QCheckBox(QStringLiteral("Datensätze speichern"), m_frame);
    m_save->setObjectName(QStringLiteral("chkSave"));
    m_save->setChecked(true);
    frameLayout->addWidget(m_opt[0]);
    frameLayout->addWidget(m_opt[1]);
    frameLayout->addStretch();
    frameLayout->addWidget(m_save);
    layout->addWidget(m_frame, 6, 0, 1, 2);

    m_lcCode = new CaptionedField(QStringLiteral("cmbLcCode"), QStringLiteral("Lastschriftenart"),
                                  CaptionedField::MultiColumn, this);
    m_seqType = new CaptionedField(QStringLiteral("cmbSeqType"), QStringLiteral("Sequenztyp"),
                                   CaptionedField::MultiColumn, this);
    m_pain = new CaptionedField(QStringLiteral("cmbPain"), QStringLiteral("PAIN-Einstellung"),
                                CaptionedField::MultiColumn, this);
    layout->addWidget(m_lcCode, 7, 0);
    layout->addWidget(m_seqType, 7, 1);
    layout->addWidget(m_pain, 8, 0);

    m_create = new QPushButton(QStringLiteral("SEPA Datei erstellen"), this);
    m_create->setObjectName(QStringLiteral("cmdCreateDTA"));
    m_create->setDefault(true);
    m_create->setMinimumHeight(32);
    layout->addWidget(m_create, 8, 1, Qt::AlignBottom);

    m_errors = new QPlainTextEdit(this);
    m_errors->setObjectName(QStringLiteral("txtFehler"));
    m_errors->setReadOnly(true);
    m_errors->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_errors->setMinimumHeight(Style::twipsToPixels(2000));
    m_errors->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid black; color: #C00000; }"));
    m_errors->hide();
    layout->addWidget(m_errors, 9, 0, 1, 2);

    // Loading: the code lists labelled in the window's language (their codes are the values), the
    // message version of a direct debit.
    const QString language = languageColumn(AppState::instance().LanguageCode);
    // The code lists hold the codes as values and the labels in the window language, so value()
    // returns the code whatever the language.
    m_lcCode->fillList(LastschriftArtenFuellen(language));
    m_seqType->fillList(SequenzTypenFuellen(language));
    m_pain->fillList(PainVersionFuellen(0));
    // This is only a first setting; archivPruefen, run from einrichten, later sets the check box
    // from the database.
    m_save->setEnabled(AppState::instance().DatabaseOpen);
    m_lw->setText(ReadSetting(QStringLiteral("LW"), QString()));

    const bool de = isGerman();
    Style::setHintToolTip(m_save,
                          de ? QStringLiteral("Speichern der Daten in der Datenbank")
                             : QStringLiteral("Store the data in the database"));
    Style::setHintToolTip(m_create,
                          de ? QStringLiteral("Klicken Sie zum erzeugen der SEPA Datei")
                             : QStringLiteral("Click to create the SEPA file"));
    // The caption from the language tables, from the start in the window's language.
    DialogEinrichten(this);

    // Connected before the client list is filled, so a row selected while filling already reads
    // its address; the direct call below covers an empty list or a failed query.
    connect(m_sepa[0]->comboBox(), &QComboBox::currentIndexChanged, this, &FrmSEPA::mandantGewaehlt);
    if (AppState::instance().DatabaseOpen) {
        try {
            m_sepa[0]->fillList(MandantenListe(MainDatabase()));
        } catch (const DbError &) {
            // without clients the list stays empty
        }
    }
    mandantGewaehlt();

    // A toggle fires on both buttons; reacting only to the one turned on runs the kind's rules
    // once per switch.
    connect(m_opt[0], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            artGewaehlt(0);
    });
    connect(m_opt[1], &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            artGewaehlt(1);
    });
    connect(m_lcCode->comboBox(), &QComboBox::currentIndexChanged, this, &FrmSEPA::lastschriftArtGeaendert);
    connect(m_create, &QPushButton::clicked, this, &FrmSEPA::SepaDateiErstellen);

    // Reset for each dialog, so Aufruf reports success only for a file written by this dialog.
    AppState::instance().SepaDateiErstellt = false;
}

CaptionedField *FrmSEPA::txtSepa(int index) const
{
    // An index out of range yields null instead of reading past the array.
    return index >= 0 && index < 9 ? m_sepa[index] : nullptr;
}

QRadioButton *FrmSEPA::optDTA(int index) const
{
    return index == 0 || index == 1 ? m_opt[index] : nullptr;
}

namespace {
// Holds the file last written by a dialog; Aufruf clears it first, so geschriebeneDatei stays
// empty when a run wrote nothing.
QString g_geschriebeneDatei;
} // namespace

QString FrmSEPA::geschriebeneDatei()
{
    return g_geschriebeneDatei;
}

SepaAufruf sepaAufrufAusListe(const QString &kontoinhaber, const MandantFelder &kopf, const PaymentList &rows)
{
    SepaAufruf aufruf;
    aufruf.Kontoinhaber = kontoinhaber;
    aufruf.IBAN = kopf.IBAN->text();
    aufruf.BICFI = kopf.BICFI->text();
    aufruf.Bankname = kopf.Bankname->text();
    // The total is computed in cents from the rows, not taken from any shown text, and the count
    // is the number of rows.
    aufruf.BetragCent = paymentListCents(rows);
    aufruf.Anzahl = qint32(rows.size());
    aufruf.SEPAID = kopf.SEPAID->text();
    aufruf.Zeilen = rows;
    const int client = kopf.Mandanten->currentListRow();
    // The URL comes from the selected client's row; with no selection it stays empty and no
    // address is offered after writing.
    aufruf.URL = client >= 0 ? kopf.Mandanten->listCell(client, kColUrl) : QString();
    return aufruf;
}

qint32 FrmSEPA::Aufruf(const SepaAufruf &aufruf, QWidget *parent)
{
    g_geschriebeneDatei.clear();
    FrmSEPA dialog(parent);
    dialog.einrichten(aufruf);
    dialog.exec();
    // A key is returned only when a file was written and the call created a new one; a re-creation
    // (non-zero SEPAIndex) returns 0 because it is not archived again.
    return AppState::instance().SepaDateiErstellt && aufruf.SEPAIndex == 0 ? dialog.sepaIndex() : 0;
}

void FrmSEPA::einrichten(const SepaAufruf &aufruf)
{
    const QString &Name = aufruf.Kontoinhaber;
    const QString IBAN = aufruf.IBAN.trimmed();
    m_bolSave = aufruf.bolSave;
    m_sepaIndex = aufruf.SEPAIndex;
    m_neuErstellen = aufruf.SEPAIndex != 0;

    // The client: of several with that account holder, the one with that IBAN. An unknown
    // holder is shown as given, without an address.
    int match = -1;
    // Example: rows 2 and 5 both carry the holder, and row 5 has the given IBAN (case ignored).
    // Row 2 is taken first, then row 5 replaces it and the search stops. Without an IBAN match,
    // the first row with the holder remains.
    for (int row = 0; row < m_sepa[0]->listRowCount(); ++row) {
        if (m_sepa[0]->listCell(row, 1) != Name)
            continue;
        if (match < 0)
            match = row;
        if (m_sepa[0]->listCell(row, kColIban).compare(IBAN, Qt::CaseInsensitive) == 0) {
            match = row;
            break;
        }
    }
    if (match < 0 && !Name.isEmpty()) {
        // The added row carries only the name, so it has no address values of its own.
        m_sepa[0]->addListRow({Name});
        match = m_sepa[0]->listRowCount() - 1;
    }
    m_sepa[0]->selectListRow(match);
    // Called directly because selecting the row may leave the current index unchanged and then
    // fires no signal.
    mandantGewaehlt();

    m_sepa[1]->setText(aufruf.Bankname);
    m_sepa[2]->setText(IBAN);
    m_sepa[3]->setText(aufruf.BICFI.trimmed());
    // Without a reference the file carries its message identifier and the block number.
    m_sepa[4]->setText(aufruf.ReferenzID == QLatin1String("NOTPROVIDED") ? QString() : aufruf.ReferenzID);
    // A first proposal for a CORE direct debit; artGewaehlt below replaces it with the proposal
    // for the chosen instrument or for a transfer.
    m_sepa[5]->setDate(sepaVorgeschlagenesDatum(SepaArt::Lastschrift, QStringLiteral("CORE"), Clock::today()));
    m_sepa[6]->setText(aufruf.SEPAID.trimmed());
    m_sepa[7]->setText(formatAmountCents(aufruf.BetragCent));
    m_sepa[8]->setText(QString::number(aufruf.Anzahl));

    // An empty or unknown code falls back to the list's first row, so the field never stays
    // without a value.
    const auto chooseCode = [](CaptionedField *field, const QString &code) {
        if (code.isEmpty() || !field->setValue(code))
            field->selectListRow(0);
    };
    chooseCode(m_seqType, aufruf.LastType);
    // The instrument is set before artGewaehlt runs, because its date proposal reads it.
    chooseCode(m_lcCode, aufruf.LastCode);

    const int art = aufruf.Art == SepaArt::Ueberweisung ? 1 : 0;
    // Setting the option runs the kind's rules only when it changes; they run here either way.
    {
        const QSignalBlocker block0(m_opt[0]);
        const QSignalBlocker block1(m_opt[1]);
        m_opt[art]->setChecked(true);
    }
    artGewaehlt(art);

    // The header comes from the list and is locked; the folder and the execution date stay
    // editable.
    FelderSperren(this, true, {m_sepa[0], m_sepa[1], m_sepa[2], m_sepa[3], m_sepa[4], m_sepa[6], m_sepa[8], m_sepa[7]});
    if (m_neuErstellen) {
        // A re-created file keeps its archived sequence type and kind.
        FelderSperren(this, true, {m_seqType, m_opt[0], m_opt[1]});
        // An archived instrument the banks no longer take is replaced by one they do.
        if (art == 1 || m_lcCode->value() == aufruf.LastCode)
            FelderSperren(this, true, {m_lcCode});
    }

    // The rows are passed to the writer only for a new file; a re-creation sends none.
    m_lvSepa = aufruf.Zeilen;
    m_url = aufruf.URL;

    // Runs after the holder and IBAN are shown, because its query reads them from the fields.
    archivPruefen();
    if (AppState::instance().LanguageDatabaseAvailable)
        setWindowTitle(FormularTitel(this));
    // The dialog is fixed at the size the filled fields need; fehlerZeigen resizes it when the
    // error box appears or disappears.
    setFixedSize(sizeHint());
}

void FrmSEPA::artGewaehlt(int art)
{
    if (art == 0) {
        // A direct debit unlocks the instrument, sequence type and creditor identifier and takes
        // the current instrument's date proposal.
        FelderSperren(this, false, {m_lcCode, m_seqType, m_sepa[6]});
        lastschriftArtGeaendert();
    } else {
        FelderSperren(this, true, {m_lcCode, m_seqType, m_sepa[6]});
        // A transfer locks those fields and gets its own date proposal; the instrument and
        // sequence values stay as chosen.
        m_sepa[5]->setDate(sepaVorgeschlagenesDatum(SepaArt::Ueberweisung, QString(), Clock::today()));
    }
    // The message versions offered depend on the kind, so the list is refilled on every switch.
    m_pain->fillList(PainVersionFuellen(art));
}

void FrmSEPA::lastschriftArtGeaendert()
{
    // Only the three known instruments propose a date; a transfer keeps its own proposal.
    const QString code = m_lcCode->value();
    // The German list only serves to look up the code, which is the same in every language; a code
    // not found leaves the date unchanged.
    if (m_opt[1]->isChecked() || LastschriftArtenFuellen(QStringLiteral("DE")).indexOfCode(code) < 0)
        return;
    m_sepa[5]->setDate(sepaVorgeschlagenesDatum(SepaArt::Lastschrift, code, Clock::today()));
}

void FrmSEPA::mandantGewaehlt()
{
    const int row = m_sepa[0]->currentListRow();
    // Without a selected row, or with an empty holder, the address is cleared so that no previous
    // client's address reaches the writer.
    if (row < 0 || m_sepa[0]->text().isEmpty()) {
        m_land.clear();
        m_strasse.clear();
        m_hausNr.clear();
        m_plz.clear();
        m_ort.clear();
        return;
    }
    m_land = m_sepa[0]->listCell(row, kColLand);
    m_strasse = m_sepa[0]->listCell(row, kColStrasse);
    m_hausNr = m_sepa[0]->listCell(row, kColHausNr);
    m_plz = m_sepa[0]->listCell(row, kColPlz);
    m_ort = m_sepa[0]->listCell(row, kColOrt);
}

void FrmSEPA::archivPruefen()
{
    // Only files of a client known to the database are archived.
    bool known = false;
    // Without an open database, or when the query fails, the file is not archived.
    if (AppState::instance().DatabaseOpen) {
        try {
            const Cursor clients = MainDatabase().openQuery(QStringLiteral("qryprmAnweisender"),
                                                            {{QStringLiteral("prmIBAN"), m_sepa[2]->text()},
                                                             {QStringLiteral("prmKontoinhaber"), m_sepa[0]->text()}});
            known = !clients.eof();
        } catch (const DbError &) {
            known = false;
        }
    }
    // The check box is both set and locked by the result, so archiving follows whether the client
    // is known.
    m_save->setChecked(known);
    m_save->setEnabled(known);
}

bool FrmSEPA::SepaDateiErstellen()
{
    // Required for both kinds: folder, holder, bank, IBAN and date; a direct debit adds the
    // creditor identifier, then the instrument and sequence type follow.
    QList<QWidget *> required {m_lw, m_sepa[0], m_sepa[1], m_sepa[2], m_sepa[5]};
    const bool lastschrift = m_opt[0]->isChecked();
    if (lastschrift)
        required << m_sepa[6];
    required << m_lcCode << m_seqType;
    // A true result from this check stops the creation.
    if (PflichtfelderPruefen(required))
        return false;
    // A moved date ends this click; the user sees the new date and clicks again to write.
    if (terminVerschoben())
        return false;
    // The same payments in a second file would be collected or paid twice.
    if (!m_geschrieben.isEmpty()
        && !Dialogs::question(this, MessageText(204).arg(QDir::toNativeSeparators(m_geschrieben))))
        return false;

    SepaAuftrag auftrag;
    auftrag.Ordner = m_lw->text();
    auftrag.Art = lastschrift ? QStringLiteral("DD") : QStringLiteral("TRF");
    auftrag.Kontoinhaber = m_sepa[0]->text();
    auftrag.Bankname = m_sepa[1]->text();
    auftrag.IBAN = m_sepa[2]->text();
    auftrag.BICFI = m_sepa[3]->text();
    auftrag.ReferenzID = m_sepa[4]->text();
    auftrag.Ausfuehrungsdatum = m_sepa[5]->text();
    auftrag.SEPAID = m_sepa[6]->text();
    auftrag.Kontrollsumme = m_sepa[7]->text();
    auftrag.AnzahlDatensaetze = m_sepa[8]->text();
    auftrag.LastCode = m_lcCode->value();
    auftrag.LastType = m_seqType->value();
    auftrag.PainVersion = m_pain->text();
    auftrag.Strasse = m_strasse;
    auftrag.HausNr = m_hausNr;
    auftrag.PLZ = m_plz;
    auftrag.Ort = m_ort;
    auftrag.Land = m_land;
    auftrag.Archivieren = m_save->isChecked();
    auftrag.bolSave = m_bolSave;
    // A re-creation takes its rows from the archive entry, so the list here stays empty.
    if (!m_neuErstellen)
        auftrag.Zeilen = m_lvSepa;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    SepaResult result;
    try {
        // The writer is called in its form without a database argument.
        result = m_neuErstellen ? SepaDateiNeuSchreiben(auftrag, m_sepaIndex) : SepaDateiSchreiben(auftrag);
    } catch (const DbError &error) {
        // A database failure the writer did not report itself ends here too, as message 19.
        result.status = SepaResult::Status::Failed;
        result.message = error.description();
    }
    QApplication::restoreOverrideCursor();

    // On failure, the whole message goes into the error box, while the message box shows message
    // 19 followed by at most kMessageLines lines of it.
    if (!result.written()) {
        fehlerZeigen(result.message);
        QStringList lines = result.message.split(QLatin1Char('\n'));
        QString text = MessageText(19);
        if (!lines.isEmpty() && !result.message.isEmpty()) {
            const qsizetype more = lines.size() - kMessageLines;
            if (more > 0) {
                lines = lines.mid(0, kMessageLines);
                lines << (isGerman()
                              ? QStringLiteral("… und %1 weitere Zeilen: die vollständige Liste steht im Fenster.")
                              : QStringLiteral("… and %1 more lines: the complete list is shown in the window."))
                             .arg(more);
            }
            text += QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
        }
        Dialogs::message(this, text, DialogService::Icon::Information);
        return false;
    }

    // What was written differently from the list stays in the window.
    const QStringList hinweise = result.warnings();
    // An empty warning list clears and hides a box left over from an earlier failed attempt.
    fehlerZeigen(hinweise.join(QLatin1Char('\n')));
    // Only a new archived file brings a new key; a re-creation keeps the key it was opened with,
    // which the sheet below uses.
    if (!m_neuErstellen && result.sepaIndex != 0)
        m_sepaIndex = result.sepaIndex;
    AppState::instance().SepaDateiErstellt = true;
    // Kept to ask before a second file of the same payments, and for geschriebeneDatei after the
    // dialog closes.
    m_geschrieben = QFileInfo(result.path).absoluteFilePath();
    g_geschriebeneDatei = m_geschrieben;
    // The full path tells where the file went, also when the folder field shows a short form.
    QString erfolg = MessageText(51) + QStringLiteral("\n\n")
        + QDir::toNativeSeparators(QFileInfo(result.path).absoluteFilePath());
    for (const QString &note : sepaErgebnisHinweise(result))
        erfolg += QStringLiteral("\n\n") + note;
    // Message 140 is given the number of changed rows; header warnings alone give 0.
    if (!result.rowWarnings.isEmpty() || !result.headerWarnings.isEmpty())
        erfolg += QStringLiteral("\n\n") + MessageText(140).arg(result.rowWarnings.size());
    if (const QString angenommen = result.signatureNote(); !angenommen.isEmpty())
        erfolg += QStringLiteral("\n\n") + angenommen;
    Dialogs::message(this, erfolg, DialogService::Icon::Information);
    // The accompanying sheet of the file just archived, in a preview that outlives the dialog.
    bool sheetShown = false;
    // The sheet is offered only for an archived file with a key while the database is open, and
    // only when the user agrees.
    if (m_save->isChecked() && AppState::instance().DatabaseOpen && m_sepaIndex != 0
        && Dialogs::question(this, MessageText(52))) {
        BerichtAuftrag sheet;
        sheet.Bericht = QStringLiteral("rptBegleitzettelSEPA");
        sheet.Vorschau = true;
        sheet.SepaIndex = m_sepaIndex;
        sheet.Archiv = true;
        // A file written again has its own identifier and dates: the sheet describes it.
        if (m_neuErstellen)
            sheet.Datei = BerichtAuftrag::GeschriebeneDatei {result.msgId, parseDateText(auftrag.Ausfuehrungsdatum),
                                                             Clock::now()};
        BerichtDrucken(sheet, parentWidget());
        sheetShown = true;
    }
    if (!m_url.isEmpty() && Dialogs::question(this, MessageText(53)))
        AdresseOeffnen(m_url);
    // The dialog closes itself only after the sheet was shown; otherwise it stays open, and the
    // next click asks before writing again.
    if (sheetShown)
        done(QDialog::Accepted);
    return true;
}

bool FrmSEPA::terminVerschoben()
{
    // A closing day or a day already past is moved to the next day the banks settle; the
    // user sees the new date before anything is written.
    const QDate datum = m_sepa[5]->date();
    // An unreadable date is not moved here; it reaches the writer as text.
    if (!datum.isValid())
        return false;
    const QString fehler = SepaPruefung::terminFehler(datum, Clock::today());
    if (fehler.isEmpty())
        return false;
    // The replacement date is computed from the given date and today, and it is put into the field
    // before the message is shown.
    const QDate neu = SepaPruefung::naechsterTermin(datum, Clock::today());
    m_sepa[5]->setDate(neu);
    Dialogs::message(this,
                     fehler + QStringLiteral("\n\n") + MessageText(141).arg(neu.toString(QStringLiteral("dd.MM.yyyy"))),
                     DialogService::Icon::Information);
    return true;
}

void FrmSEPA::fehlerZeigen(const QString &text)
{
    m_errors->setPlainText(text);
    // Nothing to resize when the box's visibility already matches the text.
    if (m_errors->isHidden() == text.isEmpty())
        return;
    m_errors->setVisible(!text.isEmpty());
    // The fixed size set earlier pins both minimum and maximum; both are released so that sizeHint
    // can take the box's new height into account.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedSize(sizeHint());
}

void FrmSEPA::done(int result)
{
    // Accept and reject both end here, so the folder is remembered whether or not a file was
    // written.
    SaveSetting(QStringLiteral("LW"), m_lw->text());
    QDialog::done(result);
}
