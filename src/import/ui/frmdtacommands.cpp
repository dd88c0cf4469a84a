// The commands of the conversion workspace: loading a source through its reader, taking the
// checked rows over ("&Weiter") and handing the payment list to the SEPA creation dialog.
#include "import/ui/frmdta.h"

#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "import/dtausreader.h"
#include "import/textreader.h"
#include "import/ui/frmdtaparts.h"
#include "import/ui/frmeinstellung.h"
#include "import/ui/sourcelistmodel.h"
#include "messages/messages.h"
#include "sepa/sepacodes.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/paymentlistmodel.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

using namespace FrmDTAParts;

namespace {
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

// The file types of the open dialog, in the order the command tells them apart.
enum class FileKind { Unknown, Dtaus, Text, Csv };

// The file dialog gives the chosen file but not the chosen type: a ".dat" file is DTAUS, a
// ".csv" file CSV, and a ".txt" file DTAUS when it starts like an A record ("0128A"), else
// tab-separated text.
FileKind fileKindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dat"))
        return FileKind::Dtaus;
    if (suffix == QLatin1String("csv"))
        return FileKind::Csv;
    if (suffix != QLatin1String("txt"))
        return FileKind::Unknown;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Text;
    const QByteArray start = file.read(5);
    const bool dtaus = start.size() == 5 && start.at(4) == 'A'
        && std::all_of(start.cbegin(), start.cbegin() + 4, [](char c) { return c >= '0' && c <= '9'; });
    return dtaus ? FileKind::Dtaus : FileKind::Text;
}
} // namespace

void FrmDTA::DateiOeffnen()
{
    const QString filter = QStringLiteral("DTAUS (*.txt);;DTAUS (*.dat);;Text (Tab-Separator) (*.txt);;Excel (*.csv)");
    const QString start = Settings::read(QStringLiteral("LW"), DataFolder::root());
    const QString path = Dialogs::service().openFile(
        this, isGerman() ? QStringLiteral("Datei öffnen") : QStringLiteral("Open file"), start, filter);
    if (path.isEmpty())
        return;
    m_folder = QFileInfo(path).absolutePath();

    switch (fileKindOf(path)) {
    case FileKind::Dtaus:
        DTAUSEinlesen(path);
        break;
    case FileKind::Text:
        TextAnzeigen(path);
        break;
    case FileKind::Csv:
        m_fresh = false;
        m_readingCsv = true;
        CSVAnzeigen(path);
        m_readingCsv = false;
        break;
    case FileKind::Unknown:
        Dialogs::message(this, MessageText(33), DialogService::Icon::Information);
        return;
    }

    befehleFreigeben();
    m_fields[11]->setDate(AusfuehrungsdatumNachLaden(m_fields[6]->date()));
}

void FrmDTA::DTAUSEinlesen(const QString &path)
{
    const QString land = m_fields[9]->value();
    quelleUebernehmen(::DTAUSEinlesen(path, land, mainDatabase()));
}

void FrmDTA::TextAnzeigen(const QString &path)
{
    m_sourceModel->clear();
    FrmEinstellung::Aufruf(true, this);
    quelleUebernehmen(::TextAnzeigen(path, QStringLiteral("Tab"), ImportSettings::fromAppState()));
}

void FrmDTA::CSVAnzeigen(const QString &path)
{
    FrmEinstellung::Aufruf(false, this);
    m_sourceModel->clear();
    quelleUebernehmen(::CSVAnzeigen(path, ImportSettings::fromAppState(), mainDatabase()));
    befehleFreigeben();
}

void FrmDTA::befehleFreigeben()
{
    m_new->setEnabled(true);
    m_next->setEnabled(true);
    m_selectAll->setEnabled(true);
    m_savePayers->setEnabled(AppState::instance().DatabaseOpen);
}

void FrmDTA::quelleUebernehmen(const SourceReadResult &result)
{
    m_sourceModel->setRows(result.rows);
    // A new source starts unchecked, whatever the box showed for the last one.
    m_selectAll->blockSignals(true);
    m_selectAll->setChecked(false);
    m_selectAll->blockSignals(false);
    alleAuswaehlen(false);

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
    for (const ImportMessage &message : messages)
        Dialogs::message(this, message.text(), iconOf(message.icon));
}

void FrmDTA::Weiter()
{
    const QList<QWidget *> required {m_fields[0],          m_fields[1], m_fields[2], m_fields[3], m_fields[4],
                                     kontoinhaberEditor(), m_fields[6], m_fields[8], m_fields[9]};
    if (PflichtfelderPruefen(required))
        return;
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
    const UebernahmeErgebnis ergebnis = ::DatenUebernehmen(m_sourceModel->rows(), optionen, mainDatabase());
    // The rows transferred before a failure stay in the list.
    m_paymentModel->setRows(ergebnis.zeilen, ergebnis.rot);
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
        Dialogs::message(this, UebernahmeErgebnis::fixedMessage(), DialogService::Icon::Critical);
        return false;
    }
    return false;
}
void FrmDTA::SepaErzeugen()
{
    if (m_anzahlFehler != 0) {
        Dialogs::message(this, MessageText(34) + QString::number(m_anzahlFehler), DialogService::Icon::Critical);
        return;
    }
    const QList<QWidget *> required {m_fields[0],          m_fields[1], m_fields[2], m_fields[3], m_fields[4],
                                     kontoinhaberEditor(), m_fields[6], m_fields[7], m_fields[8], m_fields[9]};
    if (PflichtfelderPruefen(required))
        return;
    const std::optional<SepaArt> art = sepaArtAusSatzart(m_fields[2]->value());
    if (!art)
        return;
    sepaDialogAufrufen(*art);
}
void FrmDTA::sepaDialogAufrufen(SepaArt art)
{
    bool ok = false;
    const double betrag = parseAmountText(m_sums[1]->text(), &ok);
    const qint32 anzahl = m_sums[0]->text().toInt();
    CaptionedField *clients = m_fields[5];
    const QString url = clients->currentListRow() >= 0 ? clients->listCell(clients->currentListRow(), 9) : QString();
    const int kind = art == SepaArt::Lastschrift ? 0 : 1;
    // The dialog reads the list while it is open; a copy keeps it steady.
    const PaymentList rows = m_paymentModel->rows();
    FrmSEPA::Aufruf(kontoinhaber(), m_fields[0]->text(), m_fields[1]->text(), m_fields[4]->text(), ok ? betrag : 0,
                    anzahl, 0, QString(), m_fields[7]->text(), QString(), QString(), QString(), rows, url, QString(),
                    kind, m_savePayers->isChecked(), this);
}
