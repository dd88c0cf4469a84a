#pragma once

#include "ui/childwindow.h"
#include "ui/paymentlistowner.h"

class CaptionedField;
struct MandantFelder;
class FrmEmail;
class PaymentListModel;
class QAction;
class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

// "Buchungen erstellen": single payments collected per client over time, kept open in the
// bookings table until a SEPA file is written from them; then they are archived. Every list
// row carries its booking's ID, and every action on a row uses it.
class FrmBuchungen : public ChildWindow, public PaymentListOwner
{
    Q_OBJECT

public:
    explicit FrmBuchungen(QWidget *parent = nullptr);
    void opened() override;
    void languageChanged() override;

    // "Anzahl Sätze" and "Gesamtbetrag" of the client's open bookings.
    void GesamtSumme() override;
    int AnzahlFehler() const override { return 0; }
    void setAnzahlFehler(int) override { }

    // The commands of the window.
    void MandantWaehlen();
    void MandatWaehlen(); // a line of the mandate list was chosen
    void MandatEingegeben(); // Enter in the mandate field
    bool Buchen(); // "Buchen (F3)"
    void ZeileWaehlen(int row); // a click on a list row
    bool Loeschen(); // "Löschen" on the selected row
    void AnsichtWechseln(bool archiv); // "Archiv" / "Offene"
    bool SepaErzeugen(); // "&Sepa erzeugen"
    void AusstellungsdatumFuerAlle();
    void VerwendungszweckFuerAlle();
    void Exportieren(bool excel);
    // "E-Mail versenden": the e-mail window for the listed bookings' addresses.
    FrmEmail *EmailVersenden();
    // "Monat übertragen": one month's bookings of the client as open bookings of another.
    bool MonatUebertragen();
    // "Vorabinformation": the advance notices of the open bookings by e-mail.
    void Vorabinformation();

    CaptionedField *field(int index) const { return m_txt[index]; } // txt(0) … txt(9)
    CaptionedField *mandatField(int index) const { return m_mandat[index]; } // txtMandat(0) … (7)
    QPlainTextEdit *verwendungszweck() const { return m_text; } // txtMandat(8)
    CaptionedField *sumField(int index) const { return m_sums[index]; } // txtE(0), txtE(1)
    QCheckBox *adressbuchBox() const { return m_saveBox; }
    QPushButton *buchenButton() const { return m_book; }
    QPushButton *sepaButton() const { return m_sepa; }
    QPushButton *carryButton() const { return m_carry; }
    QPushButton *noticeButton() const { return m_notice; }
    QTreeView *list() const { return m_list; }
    PaymentListModel *model() const { return m_model; }
    QMenu *listMenu() const { return m_menu; }
    bool archivAnsicht() const { return m_archiv; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void listeLaden();
    void titelSetzen();
    void ibanVerlassen();
    void mandatVerlassen();
    bool ibanPruefen(); // false, with a message, for an IBAN that cannot be right
    void eintragLeeren();
    void neuesMandat(bool neu);
    QString kontoinhaber() const;
    MandantFelder mandantFelder() const;
    qint64 mandantId() const; // 0 when no client is chosen
    int selectedRow() const;
    void menueFreigeben();
    void fillMandate();
    QString emailListe() const; // the listed addresses, each followed by ";"
    QString sequenztypDerListe() const; // the sequence type the listed bookings call for

    CaptionedField *m_txt[10] = {};
    CaptionedField *m_mandat[8] = {};
    QPlainTextEdit *m_text = nullptr;
    CaptionedField *m_sums[2] = {};
    QCheckBox *m_saveBox = nullptr;
    QPushButton *m_book = nullptr;
    QPushButton *m_sepa = nullptr;
    QPushButton *m_carry = nullptr;
    QPushButton *m_notice = nullptr;
    QTreeView *m_list = nullptr;
    PaymentListModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_showArchive = nullptr;
    QAction *m_showOpen = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_date = nullptr;
    QAction *m_text2all = nullptr;
    QAction *m_email = nullptr;
    QAction *m_excel = nullptr;
    QAction *m_textExport = nullptr;

    bool m_archiv = false;
    qint64 m_selectedId = 0; // the booking shown in the entry fields after a click
    bool m_ibanCheck = false;
    QString m_mandatErledigt; // the mandate text last settled by Enter or by leaving the field
};
