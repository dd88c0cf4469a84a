// The commands of the conversion workspace: loading a source through its reader, taking the
// checked rows over ("&Weiter") and handing the payment list to the SEPA creation dialog.
#include "import/ui/frmdta.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "comm/ui/frmemail.h"
#include "db/database.h"
#include "db/databases.h"
#include "import/dtausreader.h"
#include "import/textreader.h"
#include "import/ui/frmdbauswahl.h"
#include "import/ui/frmdtaparts.h"
#include "import/ui/frmeinstellung.h"
#include "import/ui/sourcelistmodel.h"
#include "messages/messages.h"
#include "reports/ui/frmuebersicht.h"
#include "sepa/sepacodes.h"
#include "sepa/sepalanguage.h"
#include "sepa/separueckgaben.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/paymentlistmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTreeView>

using namespace FrmDTAParts;

namespace {
// Names the number format amounts are read in, with an example: the hint to a refused amount.
QString betragsFormatHinweis()
{
    const QLocale locale;
    return sepaTx("Beträge werden im Zahlenformat der Programmsprache (%1) gelesen, z. B. %2.",
                  "Amounts are read in the number format of the program's language (%1), e.g. %2.")
        .arg(locale.name(), locale.toString(1234.5, 'f', 2));
}

DialogService::Icon iconOf(ImportMessage::Icon icon)
{
    switch (icon) {
    case ImportMessage::Icon::Warning:
        return DialogService::Icon::Warning;
    case ImportMessage::Icon::Critical:
        return DialogService::Icon::Critical;
    case ImportMessage::Icon::Information:
        break;
    }
    return DialogService::Icon::Information;
}

// The entries of the open dialog; the chosen entry, not the file's name or content, picks the reader.
const QStringList kFilters {QStringLiteral("DTAUS (*.txt)"), QStringLiteral("DTAUS (*.dat)"),
                            QStringLiteral("Text (Tab-Separator) (*.txt)"), QStringLiteral("Excel (*.csv)")};
} // namespace

// The dialog starts in the folder stored as "LW", or in the data root when none is stored;
// cancelling it leaves the workspace untouched. The chosen filter, not the file, then decides
// among the DTAUS, tab-text and CSV readers.
void FrmDTA::DateiOeffnen()
{
    const QString start = Settings::read(QStringLiteral("LW"), DataFolder::root());
    QString chosen;
    const QString path
        = Dialogs::openFile(this, isGerman() ? QStringLiteral("Datei öffnen") : QStringLiteral("Open file"), start,
                            kFilters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    // The folder is kept even when the reader's settings dialog is cancelled below.
    m_folder = QFileInfo(path).absolutePath();

    // The filter text is looked up in kFilters: index 0 or 1 is DTAUS, 2 is tab text, 3 is CSV.
    // Any text not in the list gives -1 and falls to the default message.
    switch (kFilters.indexOf(chosen)) {
    case 0:
    case 1:
        DTAUSEinlesen(path);
        break;
    case 2:
        if (!TextAnzeigen(path))
            return;
        break;
    case 3: {
        // m_fresh is cleared before the settings dialog, so a cancelled CSV read still counts as
        // read for rahmenUmschalten. m_readingCsv is true only while CSVAnzeigen runs.
        m_fresh = false;
        m_readingCsv = true;
        const bool read = CSVAnzeigen(path);
        m_readingCsv = false;
        if (!read)
            return;
        break;
    }
    default:
        Dialogs::message(this, MessageText(33), DialogService::Icon::Information);
        return;
    }

    // The CSV branch already enabled these commands inside CSVAnzeigen; enabling them again does
    // no harm.
    befehleFreigeben();
    // The execution date is derived from the creation-date field, which the reader may have just
    // filled from the file's header.
    m_fields[11]->setDate(AusfuehrungsdatumNachLaden(m_fields[6]->date()));
}

void FrmDTA::DatenbankOeffnen()
{
    // The flag is set before the selection dialog and stays set even when no transfer file comes
    // back; it spares the user rahmenUmschalten's header check.
    m_fromDatabase = true;
    FrmDBAuswahl window(this);
    window.exec();
    const QString path = window.transferFile();
    if (path.isEmpty())
        return;
    m_fresh = false;
    m_readingCsv = true;
    // The transfer file is removed whether or not the settings dialog was accepted, since the
    // result is ignored here.
    CSVAnzeigen(path);
    m_readingCsv = false;
    // The transfer file holds account numbers; it goes once it has been read.
    QFile::remove(path);
    m_fields[11]->setDate(AusfuehrungsdatumNachLaden(m_fields[6]->date()));
}

void FrmDTA::DTAUSEinlesen(const QString &path)
{
    // The country in field 9 goes to the reader together with the bank directory, when one is
    // there.
    const QString land = m_fields[9]->value();
    // Its header and bank-code check are about banks: without a directory it reads plainly.
    quelleUebernehmen(::DTAUSEinlesen(path, land, bankDatabase()));
}

bool FrmDTA::TextAnzeigen(const QString &path)
{
    // Closing the settings dialog cancels: the workspace stays as it was.
    if (!FrmEinstellung::Aufruf(true, this))
        return false;
    // The list is cleared only after the settings are accepted; a cancel keeps the rows already
    // shown.
    m_sourceModel->clear();
    // The text reader always uses the tab separator; the other choices come from the AppState
    // values that FrmEinstellung::done just stored.
    quelleUebernehmen(::TextAnzeigen(path, QStringLiteral("Tab"), ImportSettings::fromAppState()));
    return true;
}

bool FrmDTA::CSVAnzeigen(const QString &path)
{
    if (!FrmEinstellung::Aufruf(false, this))
        return false;
    m_sourceModel->clear();
    quelleUebernehmen(::CSVAnzeigen(path, ImportSettings::fromAppState(), mainDatabase()));
    // The command buttons are enabled here because the database path calls this method directly,
    // without DateiOeffnen's befehleFreigeben.
    befehleFreigeben();
    return true;
}

void FrmDTA::befehleFreigeben()
{
    m_new->setEnabled(true);
    m_next->setEnabled(true);
    m_selectAll->setEnabled(true);
    // Saving payers needs an open database, so the box stays disabled without one.
    m_savePayers->setEnabled(AppState::instance().DatabaseOpen);
}

void FrmDTA::quelleUebernehmen(const SourceReadResult &result)
{
    m_sourceModel->setRows(result.rows);
    SpaltenBreiteAnpassen(m_sourceList);
    // A new source starts unchecked, whatever the box showed for the last one.
    m_selectAll->blockSignals(true);
    m_selectAll->setChecked(false);
    m_selectAll->blockSignals(false);
    alleAuswaehlen(false);

    // Each header value is optional, and only those the reader found overwrite a field, so typed
    // values survive a file without them. Fields 2, 3, 8, 0, 1, 4, 7, 6 and 11 take record type,
    // bank code, account, IBAN, BIC, bank name, creditor ID, creation date and execution date, and
    // sums 2 and 3 take the file's count and total.
    const HeaderValues &h = result.header;
    if (h.Satzart)
        m_fields[2]->setValue(*h.Satzart);
    if (h.BLZ)
        m_fields[3]->setText(*h.BLZ);
    if (h.Kontoinhaber)
        setKontoinhaber(*h.Kontoinhaber);
    if (h.Konto)
        m_fields[8]->setText(*h.Konto);
    if (h.IBAN)
        m_fields[0]->setText(*h.IBAN);
    if (h.BIC)
        m_fields[1]->setText(*h.BIC);
    if (h.Bankname)
        m_fields[4]->setText(*h.Bankname);
    if (h.GlaeubigerId)
        m_fields[7]->setText(*h.GlaeubigerId);
    if (h.Erstellungsdatum)
        m_fields[6]->setDate(*h.Erstellungsdatum);
    if (h.Ausfuehrungsdatum)
        m_fields[11]->setDate(*h.Ausfuehrungsdatum);
    if (result.anzahl)
        m_sums[2]->setText(QString::number(*result.anzahl));
    if (result.summe)
        m_sums[3]->setText(result.gesamtbetrag);
    meldungenZeigen(result.messages);
}

void FrmDTA::meldungenZeigen(const QList<ImportMessage> &messages)
{
    for (const ImportMessage &message : messages) {
        // A refused amount is most often one written in another number format.
        const QString hint = message.number == 36 ? QStringLiteral("\n") + betragsFormatHinweis() : QString();
        Dialogs::message(this, message.text() + hint, iconOf(message.icon));
    }
}

void FrmDTA::Weiter()
{
    // The creditor ID (field 7) is not needed yet; SepaErzeugen checks it later.
    const QList<QWidget *> required {m_fields[0],          m_fields[1], m_fields[2], m_fields[3], m_fields[4],
                                     kontoinhaberEditor(), m_fields[6], m_fields[8], m_fields[9]};
    // PflichtfelderPruefen returns true when a field is empty, and then nothing is transferred.
    if (PflichtfelderPruefen(required))
        return;
    // Only a successful transfer opens the payment tab and locks "&Laden", so a second source
    // cannot be mixed into the list.
    if (DatenUebernehmen()) {
        m_new->setEnabled(true);
        m_tabs->setTabEnabled(1, true);
        m_tabs->setCurrentIndex(1);
        m_sepa->setEnabled(true);
        m_load->setEnabled(false);
    }
}

bool FrmDTA::DatenUebernehmen()
{
    UebernahmeOptionen optionen;
    optionen.Grossbuchstaben = m_upperCase->isChecked();
    optionen.SkipIbanCheck = AppState::instance().SkipIbanCheck;
    // Bank names and BICs are looked up only when the bank directory is there.
    optionen.Bankdaten = bankDatabase() != nullptr;
    const UebernahmeErgebnis ergebnis = ::DatenUebernehmen(m_sourceModel->rows(), optionen, mainDatabase());
    // The rows transferred before a failure stay in the list.
    m_paymentModel->setRows(ergebnis.zeilen, ergebnis.rot);
    SpaltenBreiteAnpassen(m_paymentList);
    // The error count and e-mails are taken over whatever the status is, so SepaErzeugen is
    // blocked while red rows remain.
    m_anzahlFehler = ergebnis.AnzahlFehler;
    m_emails = ergebnis.emails;
    switch (ergebnis.status) {
    case UebernahmeErgebnis::Status::Uebernommen:
        m_sums[0]->setText(QString::number(ergebnis.anzahl));
        m_sums[1]->setText(ergebnis.gesamtbetrag);
        return true;
    case UebernahmeErgebnis::Status::KeineZeile:
        meldungenZeigen(ergebnis.messages());
        return false;
    case UebernahmeErgebnis::Status::Fehler:
        // A refused amount is named with the format amounts are read in.
        Dialogs::message(this,
                         ergebnis.betragFehler ? ergebnis.detail + QLatin1Char('\n') + betragsFormatHinweis()
                                               : UebernahmeErgebnis::fixedMessage(),
                         DialogService::Icon::Critical);
        return false;
    }
    // This covers a status outside the three handled cases.
    return false;
}
void FrmDTA::SepaErzeugen()
{
    // Any red row left blocks the file; message 34 is followed by the count, e.g. "…3".
    if (m_anzahlFehler != 0) {
        Dialogs::message(this, MessageText(34) + QString::number(m_anzahlFehler), DialogService::Icon::Critical);
        return;
    }
    const QList<QWidget *> required {m_fields[0],          m_fields[1], m_fields[2], m_fields[3], m_fields[4],
                                     kontoinhaberEditor(), m_fields[6], m_fields[7], m_fields[8], m_fields[9]};
    if (PflichtfelderPruefen(required))
        return;
    // An unknown record type gives no kind, and the command ends without a message.
    const std::optional<SepaArt> art = sepaArtAusSatzart(m_fields[2]->value());
    if (!art)
        return;
    sepaDialogAufrufen(*art);
}
void FrmDTA::sepaDialogAufrufen(SepaArt art)
{
    // The dialog reads the list while it is open; a copy keeps it steady.
    const PaymentList rows = m_paymentModel->rows();
    // Two lists count as equal only with the same length and every cell equal. Three rows with one
    // amount changed therefore count as new and raise no question.
    const auto gleich = [](const PaymentList &a, const PaymentList &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            for (int column = 0; column < PaymentRow::ColumnCount; ++column) {
                if (a.at(i).cell(column) != b.at(i).cell(column))
                    return false;
            }
        }
        return true;
    };
    // The question comes only when a file was already written and the rows are unchanged since
    // then; answering no stops here.
    if (!m_geschriebeneDatei.isEmpty() && gleich(rows, m_geschriebeneZeilen)
        && !Dialogs::question(this, MessageText(204).arg(QDir::toNativeSeparators(m_geschriebeneDatei))))
        return;
    SepaAufruf aufruf = sepaAufrufAusListe(kontoinhaber(), mandantFelder(), rows);
    aufruf.LastCode = m_lastCode;
    aufruf.LastType = m_lastType;
    aufruf.Art = art;
    aufruf.bolSave = m_savePayers->isChecked();
    // The returned value is used as the archive key of the written file; 0 or less means nothing
    // was archived.
    const qint32 written = FrmSEPA::Aufruf(aufruf, this);
    if (AppState::instance().SepaDateiErstellt) {
        m_geschriebeneZeilen = rows;
        m_geschriebeneDatei = FrmSEPA::geschriebeneDatei();
        // Only a direct-debit file keeps its key, and only then is the notice button enabled.
        m_geschriebeneLastschrift = art == SepaArt::Lastschrift ? written : 0;
        m_notice->setEnabled(m_geschriebeneLastschrift > 0);
    }
    if (written > 0 && !m_rueckgaben.isEmpty()) {
        // Only the returns whose row went into the file count as collected again.
        QList<qint64> collected;
        // A return counts only when a row with its mandate and IBAN went into the file; the first
        // match ends the search for that return.
        for (const auto &[id, mandat, iban] : std::as_const(m_rueckgaben)) {
            for (const PaymentRow &row : rows) {
                if (row.Mandat == mandat && row.IBAN == iban) {
                    collected << id;
                    break;
                }
            }
        }
        try {
            sepaErneutEingezogen(MainDatabase(), collected, written);
            // The list is cleared only after the database accepted the update; after a DbError the
            // returns stay pending.
            m_rueckgaben.clear();
            // An open evaluations window shows the returns as collected again at once.
            if (auto *uebersicht = qobject_cast<FrmUebersicht *>(ChildWindows::find(QStringLiteral("frmUebersicht")))) {
                uebersicht->listeLaden(FrmUebersicht::TabRueckgaben);
                // The files list shows the new file too.
                if (uebersicht->tabs()->currentIndex() == 0)
                    uebersicht->listeLaden(0);
            }
        } catch (const DbError &error) {
            Dialogs::message(this, error.description(), DialogService::Icon::Critical);
        }
    }
    // The payees of a file just written can be told about it by e-mail.
    if (!m_emails.isEmpty() && AppState::instance().SepaDateiErstellt && Dialogs::question(this, MessageText(29)))
        FrmEmail::Aufruf(m_emails);
}

bool FrmDTA::Wiedervorlage(const SepaWiedervorlage &liste)
{
    if (liste.Zeilen.isEmpty())
        return false;
    // The workspace is cleared first, so no earlier source, rows or returns remain.
    ArbeitsbereichLeeren();
    // A known client brings its bank data and address; the archived file's account wins.
    setKontoinhaber(liste.Kontoinhaber);
    // MandantWaehlen may fill and lock the client's bank fields; the archived file's account data
    // written after it then overrides them.
    MandantWaehlen();
    m_fields[0]->setText(liste.IBAN);
    m_fields[1]->setText(liste.BICFI);
    m_fields[4]->setText(liste.Bankname);
    m_fields[7]->setText(liste.SEPAID);
    // The country is taken from the IBAN's first two letters, e.g. "DE".
    const QString land = liste.IBAN.left(2).toUpper();
    if (m_fields[9]->value() != land)
        m_fields[9]->setValue(land);
    // For a 22-character German IBAN, "DE02120300000000202051" gives bank code mid(4, 8) =
    // "12030000", and mid(12) = "0000202051" with its leading zeros stripped gives account
    // "202051".
    if (land == QLatin1String("DE") && liste.IBAN.size() == 22) {
        // A German IBAN holds bank code and account.
        m_fields[3]->setText(liste.IBAN.mid(4, 8));
        m_fields[8]->setText(liste.IBAN.mid(12).remove(QRegularExpression(QStringLiteral("^0+"))));
    }
    // The record type is set to "LK", and the file is dated today.
    m_fields[2]->setValue(QStringLiteral("LK"));
    m_fields[6]->setDate(Clock::today());
    m_fields[11]->setDate(AusfuehrungsdatumNachLaden(Clock::today()));

    m_paymentModel->setRows(liste.Zeilen);
    SpaltenBreiteAnpassen(m_paymentList);
    m_anzahlFehler = 0;
    // The sums are recounted from the rows, since no source file delivered them.
    GesamtSumme();
    m_lastCode = liste.LastCode;
    m_lastType = liste.LastType;
    // Returns are paired with rows by position, up to the shorter of the two lists.
    for (int i = 0; i < liste.rueckgaben.size() && i < liste.Zeilen.size(); ++i)
        m_rueckgaben << std::tuple {liste.rueckgaben.at(i), liste.Zeilen.at(i).Mandat, liste.Zeilen.at(i).IBAN};

    m_new->setEnabled(true);
    m_load->setEnabled(false);
    // The source tab is disabled because no source was loaded; payers are not saved from returns.
    m_tabs->setTabEnabled(0, false);
    m_tabs->setTabEnabled(1, true);
    m_tabs->setCurrentIndex(1);
    m_sepa->setEnabled(true);
    m_savePayers->setEnabled(false);
    return true;
}
