#include "smtptestserver.h"
#include "support/testsupport.h"
#include "uitest.h"

#include "base/settings.h"
#include "comm/ui/frmsupportsenden.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/childwindow.h"
#include "ui/dialogs.h"

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using Kind = ScriptedDialogService::Kind;

class TestFrmSupportSenden : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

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

    void notConfiguredSaysSoAndKeepsTheText()
    {
        ScriptedDialogService dialogs;
        FrmSupportSenden *window = openFilled();
        QCOMPARE(window->field(1)->text(), QStringLiteral("Jörg"));
        QTest::mouseClick(window->cmdSenden(), Qt::LeftButton);
        QCOMPARE(dialogs.count(Kind::Question), 0);
        QCOMPARE(dialogs.count(Kind::Message), 1);
        QVERIFY(dialogs.texts(Kind::Message).first().contains(QStringLiteral("nicht eingerichtet")));
        QVERIFY(!window->isClosed());
        QCOMPARE(window->txtNachricht()->toPlainText(), QStringLiteral("Wie geht das?"));
    }

    void sentOrRefused_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("sent") << false;
        QTest::newRow("refused") << true;
    }

    void sentOrRefused()
    {
        QFETCH(bool, refused);
        SmtpTestServer server;
        QStringList refuse;
        if (refused)
            refuse << QStringLiteral("hilfe@korvelt.de");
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
