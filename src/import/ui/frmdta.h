#pragma once

#include "import/conversion.h"
#include "import/sourcerow.h"
#include "ui/childwindow.h"
#include "ui/paymentlistowner.h"

#include <tuple>

class CaptionedField;
struct MandantFelder;
class PaymentListModel;
class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;
class SourceListModel;
struct SepaWiedervorlage;

// "Konvertieren": a DTAUS, text or CSV file is loaded into the source list, the checked rows
// become the payment list, completed with IBAN, BIC, bank name, signature date and e-mail,
// and the payment list goes with the client's header data to the SEPA creation dialog.
class FrmDTA : public ChildWindow, public PaymentListOwner
{
    Q_OBJECT

public:
    explicit FrmDTA(QWidget *parent = nullptr);
    void opened() override;
    void languageChanged() override;

    // The CSV reader with the import settings dialog in CSV mode; the external database
    // source hands its transfer file here as well. False when the settings dialog was closed.
    bool CSVAnzeigen(const QString &path);
    // Recounts the payment list into "Anzahl Sätze" and "Gesamtbetrag" (record editor).
    void GesamtSumme() override;
    int AnzahlFehler() const override { return m_anzahlFehler; }
    void setAnzahlFehler(int count) override { m_anzahlFehler = count; }
    // The e-mail addresses of the last transfer, each followed by ";".
    QString emailSammlung() const { return m_emails; }

    // The commands of the window.
    void DateiOeffnen(); // "&Laden" › "Aus Datei"
    void DatenbankOeffnen(); // "&Laden" › "Aus Datenbank"
    void Neu(); // "&Neu"
    void Weiter(); // "&Weiter"
    void SepaErzeugen(); // "&Sepa erzeugen"
    void Hinzufuegen(); // payment list: add a row in the record editor
    void Bearbeiten(); // payment list: change the selected row in the record editor
    void Loeschen(); // payment list: delete the selected row
    void AusstellungsdatumFuerAlle(); // payment list: one signature date for all rows
    void VerwendungszweckFuerAlle(); // payment list: one remittance text for all rows
    void ZahlungslisteExportieren(bool csv); // payment list, all rows
    void QuelllisteExportieren(bool csv); // source list, checked rows
    // Returned direct debits to collect again: the client account's header and the rows go
    // into the workspace, ready for "&Sepa erzeugen"; the file written then marks the returns
    // as collected. False when the list is empty.
    bool Wiedervorlage(const SepaWiedervorlage &liste);

    // Controls, named as the language tables know them.
    CaptionedField *field(int index) const; // txt(0) … txt(11)
    CaptionedField *sumField(int index) const; // txtE(0), txtE(1), txtE(3), txtE(7)
    QGroupBox *frame() const { return m_frame; }
    QCheckBox *frameBox() const { return m_frameBox; }
    QPushButton *loadButton() const { return m_load; }
    QAction *fromFileAction() const { return m_fromFile; }
    QAction *fromDatabaseAction() const { return m_fromDatabaseAction; }
    QPushButton *newButton() const { return m_new; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *sepaButton() const { return m_sepa; }
    QPushButton *noticeButton() const { return m_notice; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    QCheckBox *upperCaseBox() const { return m_upperCase; }
    QCheckBox *savePayersBox() const { return m_savePayers; }
    QTabWidget *tabs() const { return m_tabs; }
    QTreeView *sourceList() const { return m_sourceList; }
    QTreeView *paymentList() const { return m_paymentList; }
    SourceListModel *sourceModel() const { return m_sourceModel; }
    PaymentListModel *paymentModel() const { return m_paymentModel; }
    // The pop-up menus of the two lists (shown on a right click when the list has rows).
    QMenu *paymentMenu() const { return m_paymentMenu; }
    QMenu *sourceMenu() const { return m_sourceMenu; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void ArbeitsbereichLeeren();
    bool DatenUebernehmen();
    void MandantWaehlen();
    void ersterMandant();
    void quelleUebernehmen(const SourceReadResult &result);
    // A source is loaded: "&Neu", "&Weiter", "Alle auswählen" and, with a database, saving the payers.
    void befehleFreigeben();
    void meldungenZeigen(const QList<ImportMessage> &messages);
    bool TextAnzeigen(const QString &path); // false when the settings dialog was closed
    void DTAUSEinlesen(const QString &path);
    void rahmenUmschalten(bool checked);
    void alleAuswaehlen(bool checked);
    void alleAuswaehlenText();
    void kopfVerlassen(void (*rule)(KopfBankdaten &, Database *));
    KopfBankdaten kopf() const;
    void setKopf(const KopfBankdaten &kopf);
    QString kontoinhaber() const;
    MandantFelder mandantFelder() const;
    void setKontoinhaber(const QString &name);
    int selectedPayment() const;
    void sepaDialogAufrufen(SepaArt art);
    QList<QWidget *> textFields() const;
    QWidget *kontoinhaberEditor() const;

    CaptionedField *m_fields[12];
    CaptionedField *m_sums[4]; // txtE(0), txtE(1), txtE(3), txtE(7)
    QGroupBox *m_frame;
    QCheckBox *m_frameBox;
    QPushButton *m_load;
    QAction *m_fromFile;
    QAction *m_fromDatabaseAction;
    QPushButton *m_new;
    QTabWidget *m_tabs;
    QTreeView *m_sourceList;
    SourceListModel *m_sourceModel;
    QCheckBox *m_selectAll;
    QCheckBox *m_upperCase;
    QPushButton *m_next;
    QTreeView *m_paymentList;
    PaymentListModel *m_paymentModel;
    QCheckBox *m_savePayers;
    QPushButton *m_sepa;
    QPushButton *m_notice;
    QMenu *m_paymentMenu = nullptr;
    QMenu *m_sourceMenu = nullptr;

    // The returns behind the rows of a list to collect again, with the mandate and IBAN of
    // their row: a row deleted from the list leaves its return open.
    QList<std::tuple<qint64, QString, QString>> m_rueckgaben;
    // Direct-debit kind and sequence type of the returned debits' file, proposed for the new one.
    QString m_lastCode;
    QString m_lastType;
    int m_anzahlFehler = 0;
    QString m_emails;
    // The rows of the last file written from this list, and that file: a second write of the
    // same rows asks first.
    PaymentList m_geschriebeneZeilen;
    QString m_geschriebeneDatei;
    qint32 m_geschriebeneLastschrift = 0; // the archive key of the last direct-debit file written
    QString m_folder; // the folder of the last chosen file, stored as "LW" at closing
    bool m_fresh = true; // no CSV file read since the last reset
    bool m_fromDatabase = false; // "Aus Datenbank" was chosen
    bool m_readingCsv = false; // the CSV reader runs
};
