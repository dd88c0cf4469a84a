#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/settings.h"
#include "comm/ui/frmemail.h"
#include "db/database.h"
#include "masterdata/monthlycollection.h"
#include "masterdata/ui/frmbuchungen.h"
#include "messages/messages.h"
#include "sepa/ui/frmsepa.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"
#include "ui/paymentlistmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QTreeView>

#include <memory>

using Kind = ScriptedDialogService::Kind;

// The bookings window from an empty data folder: bookings for a client are written as a file,
// archived and gone from the open view; next month only the new ones are written.
class TestFrmBuchungen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    static QString client() { return QStringLiteral("Sportverein Grün-Weiß Köln e.V."); }

    void book(FrmBuchungen *w, const QString &mandat, const QString &name, const QString &iban, const QString &betrag,
              const QString &text)
    {
        // Typed and confirmed with Enter, as a user does.
        w->mandatField(0)->comboBox()->setEditText(mandat);
        QTest::keyClick(w->mandatField(0)->comboBox(), Qt::Key_Return);
        if (!name.isEmpty()) {
            w->mandatField(1)->setText(name);
            typeAndLeave(w->mandatField(2), iban);
        }
        w->mandatField(7)->setText(betrag);
        w->verwendungszweck()->setPlainText(text);
    }

    // Writes the listed bookings as a direct-debit file into a folder of its own and returns
    // the file's text.
    // An open booking of mandate M-9 of the client, as a carried month leaves it.
    void openBooking(const QString &date, const QString &text)
    {
        m_home->db().execute(
            QStringLiteral("INSERT INTO Buchungen (MandantID, Mandant, Mandat, Datum, Name, "
                           "Verwendungszweck, Betrag, Bankname, BLZ, Konto, IBAN, BICFI, ArchivJN) "
                           "VALUES ((SELECT ID FROM Anweisender WHERE Kontoinhaber = :c), :c, 'M-9', "
                           ":d, 'Erika', :t, 5, 'Commerzbank', '37040044', '0000012345', "
                           "'DE45370400440000012345', 'COBADEFFXXX', 0)"),
            {{QStringLiteral("c"), client()}, {QStringLiteral("d"), date}, {QStringLiteral("t"), text}});
    }

    QByteArray writeFile(FrmBuchungen *w, const QString &folder)
    {
        const QString out = m_home->path(folder);
        [&] {
            QVERIFY(QDir().mkpath(out));
        }();
        Settings::save(QStringLiteral("LW"), out);
        WhenModal<FrmSEPA> create([](FrmSEPA *dialog) {
            dialog->cmbLcCode()->setValue(QStringLiteral("CORE"));
            dialog->cmbSeqType()->setValue(QStringLiteral("RCUR"));
            dialog->SepaDateiErstellen();
            dialog->reject();
        });
        const bool written = w->SepaErzeugen();
        [&] {
            QVERIFY(create.seen());
        }();
        [&] {
            QVERIFY(written);
        }();
        const QString path = out + QStringLiteral("/SEPA-LST.XML");
        const QStringList errors = sepaSchemaErrors(path);
        [&] {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        }();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

private slots:
    void initTestCase() { prepareUiTest(); }

    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
        Clock::setFixed(QDateTime(QDate(2026, 11, 2), QTime(9, 0), QTimeZone(3600)));
        m_home->db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI, "
                           "Strasse, HausNr, PLZ, Ort) VALUES (:name, 'DE98ZZZ09999999999', 'DE', '37040044', "
                           "'532013000', 'Commerzbank', 'DE89370400440532013000', 'COBADEFFXXX', 'Aachener Straße', "
                           "'12', '50674', 'Köln')"),
            {{QStringLiteral("name"), client()}});
    }

    void cleanup()
    {
        closeChildWindows();
        m_home.reset();
        Clock::setFixed(QDateTime());
    }

    void bookWriteArchiveAndNextMonth()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        QCOMPARE(w->field(5)->text(), client());
        QCOMPARE(w->field(0)->text(), QStringLiteral("DE89370400440532013000"));
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(w->focusWidget(), w->mandatField(0)->comboBox());

        // A new mandate: IBAN split into bank code and account, bank looked up, payee stored.
        book(w, QStringLiteral("M-1"), QStringLiteral("Änne Köhler"), QStringLiteral("DE45370400440000012345"),
             QStringLiteral("10,00"), QStringLiteral("Beitrag November"));
        QVERIFY(w->adressbuchBox()->isChecked());
        QCOMPARE(w->mandatField(4)->text(), QStringLiteral("37040044"));
        QCOMPARE(w->mandatField(3)->text(), QStringLiteral("0000012345"));
        QCOMPARE(w->mandatField(6)->text(), QStringLiteral("Commerzbank"));
        QTest::keyClick(w->mandatField(0)->comboBox(), Qt::Key_F3);
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT Land FROM Adressbuch WHERE Mandat = 'M-1'")).toString(),
                 QStringLiteral("DE"));
        book(w, QStringLiteral("M-2"), QStringLiteral("Jörg Weiß"), QStringLiteral("DE47370400440000067890"),
             QStringLiteral("20,50"), QStringLiteral("Beitrag November"));
        // F3 books from any field of the window, here the remittance text.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w->verwendungszweck(), Qt::Key_F3);
        QCOMPARE(w->model()->rowCount(), 2);
        QCOMPARE(w->sumField(0)->text(), QStringLiteral("2"));
        QCOMPARE(w->sumField(1)->text(), QStringLiteral("30,50 €"));
        QCOMPARE(w->model()->row(0).Land, QStringLiteral("DE"));
        saveScreenshot(w, QStringLiteral("frmbuchungen"));

        // Booked again under M-1 and answered No: the old booking stays alone.
        book(w, QStringLiteral("M-1"), QString(), QString(), QStringLiteral("99,00"), QStringLiteral("x"));
        dialogs.answerQuestion(false);
        QVERIFY(!w->Buchen());
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(27)});
        QCOMPARE(w->model()->rowCount(), 2);

        const QByteArray november = writeFile(w, QStringLiteral("november"));
        QVERIFY(november.contains("<NbOfTxs>2</NbOfTxs>"));
        QVERIFY(november.contains("<CtrlSum>30.50</CtrlSum>"));
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(w->sumField(0)->text(), QStringLiteral("0"));
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Buchungen WHERE ArchivJN <> 0")).toInt(), 2);

        // The archive view lists them and cannot write them again.
        w->AnsichtWechseln(true);
        QCOMPARE(w->model()->rowCount(), 2);
        QVERIFY(!w->sepaButton()->isEnabled());
        QVERIFY(!w->SepaErzeugen());
        w->AnsichtWechseln(false);

        // December: the same mandate and text again; only the new booking is written and
        // archived, November's stays as it was.
        Clock::setFixed(QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone(3600)));
        dialogs.clear();
        book(w, QStringLiteral("M-1"), QString(), QString(), QStringLiteral("10,00"),
             QStringLiteral("Beitrag November"));
        QVERIFY(w->Buchen());
        QCOMPARE(dialogs.count(Kind::Question), 0);
        QCOMPARE(w->model()->rowCount(), 1);
        const QByteArray december = writeFile(w, QStringLiteral("dezember"));
        QVERIFY(december.contains("<NbOfTxs>1</NbOfTxs>"));
        QVERIFY(december.contains("<CtrlSum>10.00</CtrlSum>"));
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Buchungen WHERE ArchivJN <> 0")).toInt(), 3);
    }

    // Two open bookings of one mandate: a click picks one, booking again replaces that one and
    // deleting removes the picked one, never its twin.
    void rowsAreActedOnByTheirID()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        for (const char *text : {"Beitrag", "Spende"})
            openBooking(QStringLiteral("2026-10-01"), QString::fromLatin1(text));
        w->AnsichtWechseln(false);
        QCOMPARE(w->model()->rowCount(), 2);
        w->ZeileWaehlen(1);
        QCOMPARE(w->verwendungszweck()->toPlainText(), QStringLiteral("Spende"));
        w->mandatField(7)->setText(QStringLiteral("7,00"));
        dialogs.answerQuestion(true);
        QVERIFY(w->Buchen());
        QCOMPARE(m_home->db()
                     .scalar(QStringLiteral("SELECT group_concat(Verwendungszweck || '=' || Betrag, ';') FROM "
                                            "(SELECT * FROM Buchungen ORDER BY ID)"))
                     .toString(),
                 QStringLiteral("Beitrag=5.0;Spende=7.0"));

        w->ZeileWaehlen(1);
        dialogs.answerQuestion(true);
        QVERIFY(w->Loeschen());
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT group_concat(Verwendungszweck) FROM Buchungen")).toString(),
                 QStringLiteral("Beitrag"));
    }

    // Two open bookings of one mandate (a month carried over while the one before was still
    // open) charge the debtor twice in one file: asked first, and "No" writes nothing.
    void aMandateListedTwiceIsAskedFirst()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        for (const char *month : {"2026-10-01", "2026-11-01"})
            openBooking(QString::fromLatin1(month), QStringLiteral("Beitrag"));
        w->AnsichtWechseln(false);
        QCOMPARE(w->model()->rowCount(), 2);
        dialogs.answerQuestion(false);
        QVERIFY(!w->SepaErzeugen());
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(262).arg(QStringLiteral("M-9"))});
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM SEPAKoepfe")).toInt(), 0);
        QCOMPARE(w->model()->rowCount(), 2);

        // Asked again and answered Yes: both are written, as listed.
        dialogs.clear();
        dialogs.answerQuestion(true);
        dialogs.answerQuestion(false); // no accompanying sheet
        QVERIFY(writeFile(w, QStringLiteral("zweimal")).contains("<NbOfTxs>2</NbOfTxs>"));
        QCOMPARE(dialogs.texts(Kind::Question).value(0), MessageText(262).arg(QStringLiteral("M-9")));
    }

    // "E-Mail versenden" and the question after a written file address the listed bookings'
    // payees, each address once.
    void emailToTheListedPayees()
    {
        const char *rows[][2] = {{"M-1", "anna@verein.example"},
                                 {"M-2", "bernd@verein.example"},
                                 {"M-3", "Anna@Verein.example"},
                                 {"M-4", ""}};
        for (const auto &row : rows)
            m_home->db().execute(
                QStringLiteral(
                    "INSERT INTO Buchungen (MandantID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, "
                    "Bankname, BLZ, Konto, IBAN, BICFI, EMail, ArchivJN) VALUES ((SELECT ID FROM Anweisender WHERE "
                    "Kontoinhaber = :c), :c, :m, '2024-01-15', "
                    "'Erika', 'Beitrag', 5, 'Commerzbank', '37040044', '0000012345', "
                    "'DE45370400440000012345', 'COBADEFFXXX', :e, 0)"),
                {{QStringLiteral("c"), client()},
                 {QStringLiteral("m"), QString::fromLatin1(row[0])},
                 {QStringLiteral("e"), QString::fromLatin1(row[1])}});
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        QCOMPARE(w->model()->rowCount(), 4);
        QKeyEvent ctrlE(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::sendEvent(w->list(), &ctrlE);
        auto *mail = qobject_cast<FrmEmail *>(ChildWindows::find(QStringLiteral("frmEmail")));
        QVERIFY(mail);
        QCOMPARE(mail->field(4)->text(), QStringLiteral("anna@verein.example;bernd@verein.example"));
        mail->close();
        delete mail;

        dialogs.clear();
        dialogs.answerQuestion(false); // no accompanying sheet
        dialogs.answerQuestion(true);
        writeFile(w, QStringLiteral("november"));
        QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(52), MessageText(29)}));
        mail = qobject_cast<FrmEmail *>(ChildWindows::find(QStringLiteral("frmEmail")));
        QVERIFY(mail);
        QCOMPARE(mail->field(4)->text(), QStringLiteral("anna@verein.example;bernd@verein.example"));
    }

    // A client whose bank the directory could not find has no bank to write a file for.
    void unknownClientBankWritesNoFile_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("bank name") << "Bankname";
        QTest::newRow("BIC") << "BICFI";
    }

    void unknownClientBankWritesNoFile()
    {
        QFETCH(QString, column);
        m_home->db().execute(QStringLiteral("UPDATE Anweisender SET %1 = 'Nicht ermittelbar'").arg(column));
        m_home->db().execute(
            QStringLiteral("INSERT INTO Buchungen (MandantID, Mandant, Mandat, Datum, Name, Verwendungszweck, "
                           "Betrag, Bankname, BLZ, Konto, IBAN, BICFI, ArchivJN) VALUES ((SELECT ID FROM Anweisender "
                           "WHERE Kontoinhaber = :c), :c, 'M-9', "
                           "'2026-10-01', 'Erika', 'Beitrag', 5, 'Commerzbank', '37040044', "
                           "'0000012345', 'DE45370400440000012345', 'COBADEFFXXX', 0)"),
            {{QStringLiteral("c"), client()}});
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        QCOMPARE(w->model()->rowCount(), 1);
        WhenModal<FrmSEPA> create([](FrmSEPA *dialog) { dialog->reject(); });
        QVERIFY(!w->SepaErzeugen());
        QVERIFY(!create.seen());
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Buchungen WHERE ArchivJN = 0")).toInt(), 1);
    }

    // Two clients of one name, as an earlier version let them come about: each client's list
    // shows its own bookings only, so no file of one collects the other's payments. With
    // nothing open, "Sepa erzeugen" says why it writes nothing.
    void clientsAreTheirIdNotTheirName()
    {
        m_home->db().execute(
            QStringLiteral("INSERT INTO Anweisender (Kontoinhaber, SEPAID, Land, BLZ, Konto, Bankname, IBAN, BICFI) "
                           "VALUES (:name, 'DE98ZZZ09999999999', 'DE', '37040044', '0000067890', 'Commerzbank', "
                           "'DE47370400440000067890', 'COBADEFFXXX')"),
            {{QStringLiteral("name"), client()}});
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        book(w, QStringLiteral("M-1"), QStringLiteral("Änne Köhler"), QStringLiteral("DE45370400440000012345"),
             QStringLiteral("10,00"), QStringLiteral("Beitrag"));
        QVERIFY(w->Buchen());
        QCOMPARE(w->model()->rowCount(), 1);

        QComboBox *clients = w->field(5)->comboBox();
        clients->setCurrentIndex(1);
        emit clients->activated(1);
        QCOMPARE(w->field(0)->text(), QStringLiteral("DE47370400440000067890"));
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(w->sumField(0)->text(), QStringLiteral("0"));
        WhenModal<FrmSEPA> create([](FrmSEPA *dialog) { dialog->reject(); });
        QTest::mouseClick(w->sepaButton(), Qt::LeftButton);
        QVERIFY(!create.seen());
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(203)});

        clients->setCurrentIndex(0);
        emit clients->activated(0);
        QCOMPARE(w->model()->rowCount(), 1);
    }

    // Without a client a booking would be stored where no list shows it: refused with a word,
    // and nothing is stored, neither the booking nor an address-book entry.
    void bookingNeedsAClient()
    {
        m_home->db().execute(QStringLiteral("DELETE FROM Anweisender"));
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        book(w, QStringLiteral("M-1"), QStringLiteral("Änne Köhler"), QStringLiteral("DE45370400440000012345"),
             QStringLiteral("10,00"), QStringLiteral("Beitrag"));
        QTest::keyClick(w->mandatField(0)->comboBox(), Qt::Key_F3);
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(201)});
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Buchungen")).toInt(), 0);
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Adressbuch")).toInt(), 0);
    }

    // "M-1" typed while the address book holds "M-10" stays "M-1": Enter opens a new mandate
    // instead of booking M-10's payee.
    void mandateKeepsWhatIsTyped()
    {
        m_home->db().execute(
            QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, BLZ, Konto, Bankname, BICFI, Land, "
                           "Fibukonto) VALUES ('M-10', 'Jörg Weiß', 'DE47370400440000067890', '37040044', "
                           "'0000067890', 'Commerzbank', 'COBADEFFXXX', 'DE', '*')"));
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QComboBox *mandate = w->mandatField(0)->comboBox();
        mandate->setFocus();
        QTest::keyClicks(mandate, QStringLiteral("M-1"));
        QCOMPARE(mandate->currentText(), QStringLiteral("M-1"));
        QCOMPARE(mandate->lineEdit()->selectedText(), QString());
        QTest::keyClick(mandate, Qt::Key_Return);
        QCOMPARE(mandate->currentText(), QStringLiteral("M-1"));
        QCOMPARE(w->mandatField(1)->text(), QString());
        QVERIFY(w->mandatField(1)->isEnabled());
        QVERIFY(w->adressbuchBox()->isChecked());
        // The list still opens and offers M-10.
        QCOMPARE(w->mandatField(0)->listRowCount(), 1);
    }

    // A mandate chosen from the list keeps the signature date of its address-book entry, also
    // when the list shows its dates and headings in English.
    void signatureDateFromTheAddressBook_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("shownDate");
        QTest::newRow("German") << QStringLiteral("DE") << QStringList {"Mandat", "Empfänger", "IBAN"}
                                << QStringLiteral("15.10.2026");
        QTest::newRow("English") << QStringLiteral("GB") << QStringList {"Mandate", "Payee", "IBAN"}
                                 << QStringLiteral("2026-10-15");
    }

    void signatureDateFromTheAddressBook()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, headings);
        QFETCH(QString, shownDate);
        m_home->db().execute(
            QStringLiteral("INSERT INTO Adressbuch (Mandat, Empfaenger, IBAN, BLZ, Konto, Bankname, BICFI, Land, "
                           "Fibukonto, AusstellungsDatum) VALUES ('M-10', 'Jörg Weiß', 'DE47370400440000067890', "
                           "'37040044', '0000067890', 'Commerzbank', 'COBADEFFXXX', 'DE', '*', '2026-10-15')"));
        AppState::instance().LanguageCode = language;
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        const QAbstractItemModel *list = w->mandatField(0)->comboBox()->model();
        const auto *view = qobject_cast<QTreeView *>(w->mandatField(0)->comboBox()->view());
        QVERIFY(view);
        QStringList shown;
        for (int column = 0; column < list->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                shown << list->headerData(column, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, headings);
        book(w, QStringLiteral("M-10"), QString(), QString(), QStringLiteral("10,00"), QStringLiteral("Beitrag"));
        const bool booked = w->Buchen();
        const QString listed = w->model()->index(0, 1).data().toString();
        AppState::instance().LanguageCode = QStringLiteral("DE");
        QVERIFY(booked);
        QCOMPARE(listed, shownDate);
        const QVariant stored
            = m_home->db().scalar(QStringLiteral("SELECT Datum FROM Buchungen WHERE Mandat = 'M-10'"));
        QCOMPARE(stored.toDate(), QDate(2026, 10, 15));
    }

    // The first booking of a new user: the mandate typed and left with Tab opens "Name" and
    // "IBAN" for typing, ticks the address-book box and goes on to "Name".
    void firstBookingWithAnEmptyAddressBook()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QComboBox *mandate = w->mandatField(0)->comboBox();
        mandate->setFocus();
        QTest::keyClicks(mandate, QStringLiteral("M-1"));
        QTest::keyClick(mandate->lineEdit(), Qt::Key_Tab);
        QVERIFY(w->mandatField(1)->isEnabled());
        QVERIFY(w->mandatField(2)->isEnabled());
        QVERIFY(w->adressbuchBox()->isChecked());
        QVERIFY(w->mandatField(1)->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(mandate->currentText(), QStringLiteral("M-1"));

        // Typed on, the booking is made and the payee stored.
        QTest::keyClicks(w->mandatField(1)->lineEdit(), QStringLiteral("Anne Koehler"));
        typeAndLeave(w->mandatField(2), QStringLiteral("DE45370400440000012345"));
        w->mandatField(7)->setText(QStringLiteral("10,00"));
        w->verwendungszweck()->setPlainText(QStringLiteral("Beitrag"));
        QVERIFY(w->Buchen());
        QCOMPARE(
            m_home->db().scalar(QStringLiteral("SELECT Empfaenger FROM Adressbuch WHERE Mandat = 'M-1'")).toString(),
            QStringLiteral("Anne Koehler"));
    }

    // A wrong IBAN is named when the field is left, leaves no bank data behind and cannot be
    // booked; a right one typed with blanks and small letters is written as stored.
    void ibanCheckedWhenLeft_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("blz");
        QTest::addColumn<bool>("booked");
        QTest::newRow("right, with blanks") << "de45 3704 0044 0000 0123 45"
                                            << "DE45370400440000012345"
                                            << "37040044" << true;
        QTest::newRow("wrong check digits") << "DE45370400440000012346"
                                            << "DE45370400440000012346" << QString() << false;
        QTest::newRow("one digit short") << "DE8937040044053201300"
                                         << "DE8937040044053201300" << QString() << false;
    }

    void ibanCheckedWhenLeft()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, blz);
        QFETCH(bool, booked);
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        book(w, QStringLiteral("M-5"), QStringLiteral("Erika"), typed, QStringLiteral("5,00"),
             QStringLiteral("Beitrag"));
        QCOMPARE(w->mandatField(2)->text(), shown);
        QCOMPARE(w->mandatField(4)->text(), blz);
        QCOMPARE(dialogs.texts(Kind::Message), booked ? QStringList() : QStringList {MessageText(202)});
        QCOMPARE(w->Buchen(), booked);
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT group_concat(IBAN) FROM Buchungen")).toString(),
                 booked ? shown : QString());
    }

    // A booking made while the archive is shown is open: the window turns to the open view
    // and lists it there.
    // The pop-up menu shows each entry's key as the language writes it, and that key runs the
    // entry in the list.
    void menuShowsTheKeysThatWork()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        QStringList texts;
        for (const QAction *action : w->listMenu()->actions())
            texts << action->text();
        QCOMPARE(texts,
                 (QStringList {"Anzeigen", "Löschen\tStrg+L", "Ausstellungsdatum\tStrg+D", "Verwendungszweck\tStrg+W",
                               "E-Mail versenden\tStrg+E", "Export (Excel)", "Export (Text)"}));
        QCOMPARE(w->listMenu()->actions().first()->menu()->actions().first()->text(),
                 QStringLiteral("Archiv\tStrg+F11"));
        QKeyEvent ctrlF11(QEvent::KeyPress, Qt::Key_F11, Qt::ControlModifier);
        QCoreApplication::sendEvent(w->list(), &ctrlF11);
        QVERIFY(w->archivAnsicht());
        QKeyEvent ctrlF12(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier);
        QCoreApplication::sendEvent(w->list(), &ctrlF12);
        QVERIFY(!w->archivAnsicht());
    }

    void bookingFromTheArchiveViewShowsTheOpenOnes()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        QKeyEvent ctrlF11(QEvent::KeyPress, Qt::Key_F11, Qt::ControlModifier);
        QCoreApplication::sendEvent(w->list(), &ctrlF11);
        QVERIFY(w->archivAnsicht());
        book(w, QStringLiteral("M-1"), QStringLiteral("Änne Köhler"), QStringLiteral("DE45370400440000012345"),
             QStringLiteral("10,00"), QStringLiteral("Beitrag"));
        QTest::keyClick(w->mandatField(0)->comboBox(), Qt::Key_F3);
        QVERIFY(!w->archivAnsicht());
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(w->sumField(1)->text(), QStringLiteral("10,00 €"));
    }

    // A second press of the create button after a written file asks first; No writes nothing
    // more, and the bookings written leave the open view.
    void samePaymentsAreNotWrittenTwiceUnasked()
    {
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        book(w, QStringLiteral("M-1"), QStringLiteral("Änne Köhler"), QStringLiteral("DE45370400440000012345"),
             QStringLiteral("10,00"), QStringLiteral("Beitrag"));
        QVERIFY(w->Buchen());
        const QString out = m_home->path(QStringLiteral("zweimal"));
        QVERIFY(QDir().mkpath(out));
        Settings::save(QStringLiteral("LW"), out);
        bool second = true;
        WhenModal<FrmSEPA> create([&](FrmSEPA *dialog) {
            dialog->cmbLcCode()->setValue(QStringLiteral("CORE"));
            dialog->cmbSeqType()->setValue(QStringLiteral("RCUR"));
            QTest::mouseClick(dialog->cmdCreateDTA(), Qt::LeftButton);
            second = dialog->SepaDateiErstellen();
            dialog->reject();
        });
        dialogs.answerQuestion(false); // no accompanying sheet
        dialogs.answerQuestion(false); // not again
        QVERIFY(w->SepaErzeugen());
        QVERIFY(create.seen());
        QVERIFY(!second);
        const QString path
            = QDir::toNativeSeparators(QFileInfo(out + QStringLiteral("/SEPA-LST.XML")).absoluteFilePath());
        QCOMPARE(dialogs.texts(Kind::Question), (QStringList {MessageText(52), MessageText(204).arg(path)}));
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM SEPAKoepfe")).toInt(), 1);
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList {QStringLiteral("SEPA-LST.XML")});
        QVERIFY(sepaSchemaErrors(out + QStringLiteral("/SEPA-LST.XML")).isEmpty());
        QCOMPARE(w->model()->rowCount(), 0);
    }

    // A client known by an Austrian IBAN alone, without German bank code and account, writes
    // its bookings as any other client.
    void foreignClientWritesItsBookings()
    {
        m_home->db().execute(QStringLiteral("UPDATE Anweisender SET Land = 'AT', BLZ = '', Konto = '', IBAN = "
                                            "'AT611904300234573201', BICFI = 'BKAUATWW', Bankname = 'Bank Austria'"));
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        book(w, QStringLiteral("M-1"), QStringLiteral("Anne Koehler"), QStringLiteral("DE45370400440000012345"),
             QStringLiteral("10,00"), QStringLiteral("Beitrag"));
        QVERIFY(w->Buchen());
        const QByteArray file = writeFile(w, QStringLiteral("wien"));
        QVERIFY(file.contains("<IBAN>AT611904300234573201</IBAN>"));
        QCOMPARE(dialogs.count(Kind::Message), 1); // only the success
        QCOMPARE(w->model()->rowCount(), 0);
    }

    void refusedBookings_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("betrag");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount 0") << "DE45370400440000012345"
                                  << "0,00" << MessageText(28);
        QTest::newRow("negative amount") << "DE45370400440000012345"
                                         << "-5,00" << MessageText(28);
        // Whole cents only: a third decimal is refused, not rounded to 12,35.
        QTest::newRow("third decimal") << "DE45370400440000012345"
                                       << "12,345" << MessageText(28);
        // A bank the directory does not know gives "Nicht ermittelbar", which is no bank.
        QTest::newRow("unknown bank") << "DE97999999990000012345"
                                      << "5,00" << QString();
    }

    void refusedBookings()
    {
        QFETCH(QString, iban);
        QFETCH(QString, betrag);
        QFETCH(QString, message);
        ScriptedDialogService dialogs;
        auto *w = openChild<FrmBuchungen>();
        book(w, QStringLiteral("M-5"), QStringLiteral("Erika"), iban, betrag, QStringLiteral("Beitrag"));
        QVERIFY(!w->Buchen());
        if (!message.isEmpty())
            QCOMPARE(dialogs.texts(Kind::Message), QStringList {message});
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT count(*) FROM Buchungen")).toInt(), 0);
    }

    // A file written closer to the advance notice than the client's period allows is said
    // after writing, with the earliest allowed date; a notice sent early enough says nothing.
    void fileDateKeepsTheNoticePeriod_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("warned");
        QTest::newRow("notice two days before") << "2026-10-31 10:00:00" << true;
        QTest::newRow("notice a month before") << "2026-10-01 10:00:00" << false;
    }
    void fileDateKeepsTheNoticePeriod()
    {
        QFETCH(QString, sent);
        QFETCH(bool, warned);
        ScriptedDialogService dialogs;
        m_home->db().execute(
            QStringLiteral("INSERT INTO Buchungen (MandantID, Mandant, Mandat, Datum, Name, Verwendungszweck, Betrag, "
                           "Bankname, BLZ, Konto, IBAN, BICFI, ArchivJN, Buchungsdatum, Sequenztyp, VorabinfoAm, "
                           "VorabinfoAn, VorabinfoFaellig) VALUES ((SELECT ID FROM Anweisender), :c, 'M-9', "
                           "'2026-10-01', 'Erika', 'Beitrag', 5, 'Commerzbank', '37040044', '0000012345', "
                           "'DE45370400440000012345', 'COBADEFFXXX', 0, '2026-11-02', 'RCUR', :sent, "
                           "'erika@example.org', '2026-11-16')"),
            {{QStringLiteral("c"), client()}, {QStringLiteral("sent"), sent}});
        auto *w = openChild<FrmBuchungen>();
        QCOMPARE(w->model()->rowCount(), 1);
        QVERIFY(!writeFile(w, QStringLiteral("vorab")).isEmpty());
        const QDate day = QDate::fromString(
            m_home->db().scalar(QStringLiteral("SELECT Ausfuehrungsdatum FROM SEPAKoepfe")).toString().left(10),
            Qt::ISODate);
        const QString expected = EinzugZuFrueh(day, QDate::fromString(sent.left(10), Qt::ISODate), 14);
        QCOMPARE(!expected.isEmpty(), warned);
        QCOMPARE(dialogs.texts(Kind::Message).contains(expected), warned);
        // The archived row keeps the notice.
        QCOMPARE(m_home->db().scalar(QStringLiteral("SELECT VorabinfoAn FROM SEPADetaildaten")).toString(),
                 QStringLiteral("erika@example.org"));
    }
};

QTEST_MAIN(TestFrmBuchungen)
#include "tst_frmbuchungen.moc"
