/*
 * Tests the support message window in two modes. Without the maker's mail settings, the window
 * says so on opening and offers either the user's mail program, as a mailto URL passed to the
 * dialog service, or saving the message to a file. configureMaker writes the MakerMail* settings
 * for a local SmtpTestServer before openFilled, so the window opens ready to send. Senden then
 * either delivers the message or reports the refusal. ScriptedDialogService stands in for every
 * dialog, URL opening and file choice.
 */
#include "smtptestserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "base/settings.h"
#include "comm/ui/frmsupportsenden.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using Kind = ScriptedDialogService::Kind;

class TestFrmSupportSenden : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    // Field 3 is the subject. Field 2 is the sender's address, which comes back in the collected
    // facts and as the Reply-To header.
    static FrmSupportSenden *openFilled()
    {
        FrmSupportSenden *window = FrmSupportSenden::Aufruf();
        window->field(0)->setText(QStringLiteral("Verein e.V."));
        window->field(1)->setText(QStringLiteral("Jörg"));
        window->field(2)->setText(QStringLiteral("joerg@verein.de"));
        window->field(3)->setText(QStringLiteral("Frage"));
        window->txtNachricht()->setPlainText(QStringLiteral("Wie geht das?"));
        return window;
    }

    // The account and password must match what the server's start list expects. The support
    // mailbox becomes the recipient and appears in the window title.
    static void configureMaker(int port)
    {
        Settings::save(QStringLiteral("MakerMailServer"), QStringLiteral("127.0.0.1"));
        Settings::save(QStringLiteral("MakerMailPort"), QString::number(port));
        Settings::save(QStringLiteral("MakerMailAccount"), QStringLiteral("support@korvelt.de"));
        Settings::save(QStringLiteral("MakerMailPassword"), QStringLiteral("geheim"));
        Settings::save(QStringLiteral("MakerSupportMailbox"), QStringLiteral("hilfe@korvelt.de"));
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

    // Out of the box the maker's account is not set up: the window says so when it opens, and
    // the message goes out through the user's mail program or into a file, facts included.
    void notConfiguredOffersMailProgramAndFile()
    {
        ScriptedDialogService dialogs;
        FrmSupportSenden *window = openFilled();
        QCOMPARE(window->field(1)->text(), QStringLiteral("Jörg"));
        QVERIFY(!window->lblHinweis()->isHidden());
        QVERIFY(window->lblHinweis()->text().contains(QStringLiteral("nicht eingerichtet")));
        QVERIFY(!window->windowTitle().contains(QLatin1Char('?')));
        QVERIFY(!window->cmdSenden()->isEnabled());
        QCOMPARE(dialogs.count(Kind::Message), 0);
        saveScreenshot(window, QStringLiteral("frmSupportSenden_ohneKonto"));
        // A newline and the characters & + % test that the mailto URL encodes the body so that it
        // decodes back unchanged.
        window->txtNachricht()->setPlainText(QStringLiteral("Wie geht das?\nA&B + C = 100%"));

        QTest::mouseClick(window->cmdEmailProgramm(), Qt::LeftButton);
        QCOMPARE(dialogs.count(Kind::OpenUrl), 1);
        const QUrl url(dialogs.entries(Kind::OpenUrl).first().text);
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Frage"));
        const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
        // After full decoding, lines are joined with CRLF and the collected information follows
        // the user's text.
        QVERIFY2(body.startsWith(QStringLiteral("Wie geht das?\r\nA&B + C = 100%\r\n")), qPrintable(body));
        QVERIFY(body.contains(QStringLiteral("Folgende Informationen wurden gesammelt")));
        QVERIFY(body.contains(QStringLiteral("joerg@verein.de")));

        // The desktop has no mail program: the file is offered instead.
        dialogs.setDesktopSucceeds(false);
        QTest::mouseClick(window->cmdEmailProgramm(), Qt::LeftButton);
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(225)});

        dialogs.clear();
        const QString file = m_home->path(QStringLiteral("support.txt"));
        dialogs.answerFile(file);
        QTest::mouseClick(window->cmdSpeichern(), Qt::LeftButton);
        QCOMPARE(dialogs.texts(Kind::Message), QStringList {MessageText(227).arg(file)});
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(saved.readAll());
        // The file starts with a "Betreff: " line and a blank line, then holds the body with CRLF
        // line ends. Saving leaves the window open.
        QVERIFY2(text.startsWith(QStringLiteral("Betreff: Frage\r\n\r\nWie geht das?\r\nA&B + C = 100%\r\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Folgende Informationen wurden gesammelt")));
        QVERIFY(!window->isClosed());
    }

    void sentOrRefused_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("sent") << false;
        QTest::newRow("refused") << true;
    }

    // Runs twice: once the server accepts the support mailbox, once it refuses it.
    void sentOrRefused()
    {
        QFETCH(bool, refused);
        SmtpTestServer server;
        QStringList refuse;
        if (refused)
            refuse << QStringLiteral("hilfe@korvelt.de");
        // No certificate of its own, the maker's account and password, and the refused recipients.
        QVERIFY(server.start({false, QStringLiteral("support@korvelt.de"), QStringLiteral("geheim"), refuse}));
        configureMaker(server.port());
        ScriptedDialogService dialogs;
        FrmSupportSenden *window = openFilled();
        QCOMPARE(window->windowTitle(), QStringLiteral("Ihre Support-Nachricht wird an \"hilfe@korvelt.de\" gesendet"));
        saveScreenshot(window, QStringLiteral("frmSupportSenden"));
        dialogs.answerQuestion(true);
        window->Senden();
        QCOMPARE(dialogs.texts(Kind::Question), QStringList {MessageText(40)});
        const QStringList messages = dialogs.texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        // On refusal, message 42 appears, the window and its text stay, and the server holds
        // nothing. On success, message 48 appears, the window closes and exactly one mail arrives.
        if (refused) {
            QVERIFY(messages.first().startsWith(MessageText(42)));
            QVERIFY(!window->isClosed());
            QCOMPARE(window->txtNachricht()->toPlainText(), QStringLiteral("Wie geht das?"));
            QVERIFY(server.messages().isEmpty());
        } else {
            QCOMPARE(messages.first(), MessageText(48));
            QVERIFY(window->isClosed());
            QCOMPARE(server.messages().size(), 1);
            const QJsonObject headers = server.messages().first().value(QStringLiteral("headers")).toObject();
            QCOMPARE(headers.value(QStringLiteral("Reply-To")).toString(), QStringLiteral("joerg@verein.de"));
        }
    }
};

QTEST_MAIN(TestFrmSupportSenden)
#include "tst_frmsupportsenden.moc"
