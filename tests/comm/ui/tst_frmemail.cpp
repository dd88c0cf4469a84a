/*
 * Tests the email window and its settings window against a local SmtpTestServer. storeSettings
 * types SMTP settings into FrmEmailEinstellung and applies them, and FrmEmail, opened afterwards,
 * reads them. ScriptedDialogService records messages, answers confirmation questions and supplies
 * file choices. In the server's start list the first entry asks for a server with its own
 * certificate and the fourth names the recipients it refuses. init and cleanup give every test a
 * fresh home with no windows left over.
 */
#include "smtptestserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "base/appstate.h"
#include "base/settings.h"
#include "comm/emailoption.h"
#include "comm/ui/frmemail.h"
#include "comm/ui/frmemaileinstellung.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using Kind = ScriptedDialogService::Kind;

class TestFrmEmail : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // The settings as a person types them into the settings window.
    void storeSettings(int port, const QString &password)
    {
        // Applying must close the window. If it stays open, the settings were refused and later
        // steps would run without them.
        FrmEmailEinstellung *settings = FrmEmailEinstellung::Aufruf();
        typeSettings(settings, port, password);
        QTest::mouseClick(settings->cmdUebernehmen(), Qt::LeftButton);
        QVERIFY(settings->isClosed());
    }

    // The values follow how the checks below use them. Fields 4 and 5 reappear as the From
    // header's name and address. setValue on field 7 gives the stored priority 1 and the
    // X-Priority header "1". Field 6 is left untouched, and field 8 is the certificate file.
    static void typeSettings(FrmEmailEinstellung *settings, int port, const QString &password)
    {
        settings->field(0)->setText(QStringLiteral("127.0.0.1"));
        settings->field(1)->setText(QString::number(port));
        settings->field(2)->setText(QStringLiteral("kasse"));
        settings->field(3)->setText(password);
        settings->field(4)->setText(QStringLiteral("Kasse Jörg"));
        settings->field(5)->setText(QStringLiteral("kasse@verein.de"));
        settings->field(7)->setValue(QStringLiteral("1"));
    }

    // Field 6 becomes the Subject header checked after sending.
    static FrmEmail *openWith(const QString &recipients)
    {
        FrmEmail *window = FrmEmail::Aufruf(recipients);
        window->field(6)->setText(QStringLiteral("Lastschrift"));
        window->txtNachricht()->setPlainText(QStringLiteral("Wir buchen ab."));
        return window;
    }

private slots:
    void initTestCase() { prepareUiTest(); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        QVERIFY(m_home->open());
    }
    void cleanup()
    {
        for (ChildWindow *w : ChildWindows::all())
            delete w;
        m_home.reset();
    }

    // Without stored settings the window warns with message 43 on opening and disables sending.
    // The sender name then falls back to the user name held in AppState.
    void withoutSettingsSendingIsOff()
    {
        ScriptedDialogService dialogs;
        FrmEmail *window = FrmEmail::Aufruf(QString());
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(43)});
        QCOMPARE(dialogs.entries(Kind::Message).first().icon, DialogService::Icon::Warning);
        QVERIFY(!window->cmdSenden()->isEnabled());
        QCOMPARE(window->field(3)->text(), AppState::instance().UserName);
        QVERIFY(!window->chkPacken()->isEnabled());
        QCOMPARE(window->field(2)->text(), QStringLiteral("100"));
        saveScreenshot(window, QStringLiteral("frmEmail"));
    }

    void settingsStoredAndEachRecipientSent()
    {
        SmtpTestServer server;
        QVERIFY(server.start({}));
        ScriptedDialogService dialogs;
        // A password with umlauts and a euro sign checks that non-ASCII text survives being stored
        // and loaded again.
        storeSettings(server.port(), QStringLiteral("Grüße€"));
        const std::optional<EmailOptions> stored = loadEmailOptions(m_home->db());
        QVERIFY(stored);
        QCOMPARE(stored->Passwort, QStringLiteral("Grüße€"));
        QCOMPARE(stored->Prioritaet, 1);

        FrmEmail *window = openWith(QStringLiteral("a@x.de;b@y.de;"));
        // The trailing semicolon is dropped from the recipient list.
        QCOMPARE(window->field(4)->text(), QStringLiteral("a@x.de;b@y.de"));
        QCOMPARE(window->field(3)->text(), QStringLiteral("Kasse Jörg"));
        QVERIFY(window->cmdSenden()->isEnabled());
        dialogs.clear();
        // Confirms question 40, which is asked before anything is sent.
        dialogs.answerQuestion(true);
        QTest::mouseClick(window->cmdSenden(), Qt::LeftButton);
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(40)});
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(41)});
        const QList<QJsonObject> received = server.messages();
        // Two recipients give two separate messages on the server, each with the same From,
        // priority and subject.
        QCOMPARE(received.size(), 2);
        for (const QJsonObject &m : received) {
            const QJsonObject headers = m.value(QStringLiteral("headers")).toObject();
            QCOMPARE(headers.value(QStringLiteral("From")).toString(), QStringLiteral("Kasse Jörg <kasse@verein.de>"));
            QCOMPARE(headers.value(QStringLiteral("X-Priority")).toString(), QStringLiteral("1"));
            QCOMPARE(headers.value(QStringLiteral("Subject")).toString(), QStringLiteral("Lastschrift"));
        }
    }

    void refusedRecipientsAreNamedWithMessage42()
    {
        SmtpTestServer server;
        // Both real recipients are refused. The blank entry between them in the list is skipped,
        // not sent.
        QVERIFY(server.start({{}, {}, {}, {QStringLiteral("a@x.de"), QStringLiteral("b@y.de")}}));
        ScriptedDialogService dialogs;
        storeSettings(server.port(), QStringLiteral("geheim"));
        FrmEmail *window = openWith(QStringLiteral("a@x.de; ;b@y.de;"));
        dialogs.clear();
        dialogs.answerQuestion(true);
        // Calls Senden directly, bypassing the button.
        window->Senden();
        const QList<ScriptedDialogService::Entry> messages = dialogs.entries(Kind::Message);
        QCOMPARE(messages.size(), 1);
        // Message 42 comes first, followed by the refused addresses. The window stays open so the
        // user can try again.
        QVERIFY(messages.first().text.startsWith(MessageText(42)));
        QVERIFY(messages.first().text.contains(QStringLiteral("a@x.de")));
        QVERIFY(messages.first().text.contains(QStringLiteral("b@y.de")));
        QCOMPARE(messages.first().icon, DialogService::Icon::Warning);
        QVERIFY(!window->isClosed());
    }

    // Two of three delivered: the message says so and names only the one not reached, who is
    // all that is left to send to.
    void partlySentNamesOnlyTheFailures()
    {
        SmtpTestServer server;
        QVERIFY(server.start({{}, {}, {}, {QStringLiteral("b@y.de")}}));
        ScriptedDialogService dialogs;
        storeSettings(server.port(), QStringLiteral("geheim"));
        FrmEmail *window = openWith(QStringLiteral("a@x.de;b@y.de;c@z.de"));
        dialogs.clear();
        dialogs.answerQuestion(true);
        QTest::mouseClick(window->cmdSenden(), Qt::LeftButton);
        const QStringList messages = dialogs.texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        // Message 222 is filled with 2 delivered out of 3. It differs from message 42, which is
        // kept for the case where every recipient is refused.
        QVERIFY2(messages.first().startsWith(MessageText(222).arg(2).arg(3)), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QStringLiteral("b@y.de")));
        QVERIFY(!messages.first().contains(QStringLiteral("a@x.de")));
        QVERIFY(!messages.first().contains(QStringLiteral("c@z.de")));
        QVERIFY(!messages.first().contains(MessageText(42)));
        QCOMPARE(server.messages().size(), 2);
        // The recipient field shrinks to the one failed address, so sending again reaches only
        // that address.
        QCOMPARE(window->field(4)->text(), QStringLiteral("b@y.de"));
    }

    // The certificate file of a server with its own certificate is chosen in the settings
    // window and kept for this user; a file without a certificate is refused.
    void aServerCertificateFileIsChosen()
    {
        SmtpTestServer server;
        QVERIFY(server.start({true, {}, {}, {}}));
        ScriptedDialogService dialogs;
        FrmEmailEinstellung *settings = FrmEmailEinstellung::Aufruf();
        typeSettings(settings, server.port(), QStringLiteral("geheim"));
        // A file holding the text "hallo" has no certificate in it.
        const QString wrong = m_home->writeFile(QStringLiteral("kein-zertifikat.pem"), "hallo");
        // The next file dialog, opened by the button of field 8, returns this path.
        dialogs.answerFile(wrong);
        QTest::mouseClick(settings->field(8)->button(), Qt::LeftButton);
        QCOMPARE(settings->field(8)->text(), wrong);
        QTest::mouseClick(settings->cmdUebernehmen(), Qt::LeftButton);
        // Refused with message 224, which names the file. The window stays open and MailCaFile
        // stays unset.
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(224).arg(wrong)});
        QVERIFY(!settings->isClosed());
        QCOMPARE(Settings::read(QStringLiteral("MailCaFile")), QString());

        dialogs.answerFile(server.certificate());
        QTest::mouseClick(settings->field(8)->button(), Qt::LeftButton);
        QTest::mouseClick(settings->cmdUebernehmen(), Qt::LeftButton);
        QVERIFY(settings->isClosed());
        // Once accepted, the file is saved as MailCaFile and shown again when the settings window
        // reopens.
        QCOMPARE(Settings::read(QStringLiteral("MailCaFile")), server.certificate());
        QCOMPARE(FrmEmailEinstellung::Aufruf()->field(8)->text(), server.certificate());
    }

    void invalidAddressIsEmptiedOnLeaving_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no dot after @") << "a@xde" << false;
        QTest::newRow("one bad of two") << "a@x.de;b@yde" << false;
        QTest::newRow("two good") << "a@x.de; b@y.de" << true;
    }

    // EmailPruefen is called as the field is left. If any address fails the check, the whole field
    // is emptied and message 20 is shown. Addresses separated by a semicolon and a space pass.
    void invalidAddressIsEmptiedOnLeaving()
    {
        QFETCH(QString, typed);
        QFETCH(bool, kept);
        ScriptedDialogService dialogs;
        FrmEmail *window = FrmEmail::Aufruf(QString());
        dialogs.clear();
        window->field(4)->setText(typed);
        window->EmailPruefen();
        QCOMPARE(window->field(4)->text(), kept ? typed : QString());
        QCOMPARE(dialogs.count(Kind::Message), kept ? 0 : 1);
        if (!kept)
            QVERIFY(dialogs.texts(Kind::Message).first().startsWith(MessageText(20)));
    }
};

QTEST_MAIN(TestFrmEmail)
#include "tst_frmemail.moc"
