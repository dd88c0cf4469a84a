/*
 * Shows the Fibukonten table one row at a time through a Cursor that opened() creates and the
 * other methods read or move. Navigation, both searches, saving and deleting end in showRow, which
 * fills the fields from the current row and decides which navigation buttons can be pressed.
 * newAccount only empties the fields and raises m_newAccount; the next save uses that flag to warn
 * before reusing an account number that is already in use. closeEvent closes the cursor.
 */
#include "masterdata/ui/frmfibukonten.h"

#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/recordcontrols.h"
#include "ui/style.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

FrmFibukonten::FrmFibukonten(QWidget *parent)
    : ChildWindow(QStringLiteral("frmFibukonten"), QStringLiteral("Fibu-Konten"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    m_konto = new CaptionedField(QStringLiteral("txtKonto"), QStringLiteral("Konto"), CaptionedField::Plain, this);
    m_konto->setMaxLength(15);
    Style::setHintToolTip(m_konto, QStringLiteral("Konto, max. 15 Zeichen (A-Z,1-9)"));
    m_bezeichnung = new CaptionedField(QStringLiteral("txtBezeichnung"), QStringLiteral("Bezeichnung"),
                                       CaptionedField::Plain, this);
    m_bezeichnung->setMaxLength(255);
    m_bezeichnung->setMinimumWidth(Style::twipsToPixels(5000));
    layout->addWidget(m_konto, 0, 0);
    layout->addWidget(m_bezeichnung, 0, 1);
    auto *caption = new QLabel(QStringLiteral("Beschreibung"), this);
    caption->setObjectName(QStringLiteral("lblBeschreibung"));
    m_beschreibung = new QPlainTextEdit(this);
    m_beschreibung->setObjectName(QStringLiteral("txtBeschreibung"));
    m_beschreibung->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_beschreibung->setFixedHeight(120);
    layout->addWidget(caption, 1, 0, 1, 2);
    layout->addWidget(m_beschreibung, 2, 0, 1, 2);

    const StampFrame stamps = makeStampFrame(this, false);
    m_date = stamps.fields.at(0);
    m_user = stamps.fields.at(1);
    layout->addWidget(stamps.frame, 3, 0, 1, 2);

    // Each navigation button calls navigate with its own index. The copy keeps the buttons in
    // m_nav so that showRow can enable and disable them.
    const RecordButtons buttons = makeRecordButtons(this, [this](int button) { navigate(button); });
    std::copy(std::begin(buttons.nav), std::end(buttons.nav), std::begin(m_nav));
    m_delete = buttons.remove;
    m_save = buttons.save;
    m_new = new QPushButton(QStringLiteral("&Neu"), this);
    m_new->setObjectName(QStringLiteral("cmdNeu"));
    Style::setHintToolTip(m_new, QStringLiteral("Ein neues Konto anlegen"));
    // count() - 2 puts Neu ahead of the row's last two widgets.
    buttons.row->insertWidget(buttons.row->count() - 2, m_new);
    layout->addLayout(buttons.row, 4, 0, 1, 2);
    connect(m_new, &QPushButton::clicked, this, &FrmFibukonten::newAccount);

    connect(m_save, &QPushButton::clicked, this, &FrmFibukonten::save);
    connect(m_delete, &QPushButton::clicked, this, &FrmFibukonten::remove);
    // Enter starts the search, as in the other master-data windows.
    connect(m_konto->lineEdit(), &QLineEdit::returnPressed, this, &FrmFibukonten::searchKonto);
    connect(m_bezeichnung->lineEdit(), &QLineEdit::returnPressed, this, &FrmFibukonten::searchBezeichnung);
}

void FrmFibukonten::opened()
{
    FensterEinrichten(this);
    try {
        // The cursor is opened once here; save opens it again if this attempt fails.
        m_cursor = FibukontenOeffnen(MainDatabase());
        if (m_cursor.recordCount() > 0) {
            m_cursor.moveFirst();
            showRow();
        }
    } catch (const DbError &error) {
        Dialogs::message(this,
                         QStringLiteral("Das Programm konnte auf die Tabelle Fibukonten nicht zugreifen\n")
                             + error.description(),
                         DialogService::Icon::Critical);
        // After a failed open the cursor stays closed. The searches and remove then return at
        // once, and save tries to open it again.
        m_cursor.close();
    }
    NavigationsSymbole(this, true);
    Navigieren(this, 0, m_cursor);
}

void FrmFibukonten::newAccount()
{
    showEmpty();
    m_newAccount = true;
    m_konto->setFocus();
}

void FrmFibukonten::showRow()
{
    // Any shown row ends new-account mode, so a later save of that row is no longer checked for a
    // duplicate number.
    m_newAccount = false;
    // A saved, found or remaining account may lie anywhere in the list: the buttons follow it.
    const bool current = m_cursor.isOpen() && !m_cursor.bof() && !m_cursor.eof();
    for (int i = 0; i < 4; ++i) {
        // Buttons 0 and 1 need a row before the current one, and buttons 2 and 3 need a row after
        // it. With three rows at position 0, buttons 0 and 1 are off and 2 and 3 are on; at
        // position 2 it is the other way round.
        const bool open = i < 2 ? m_cursor.position() > 0 : m_cursor.position() < m_cursor.recordCount() - 1;
        m_nav[i]->setEnabled(current && open);
    }
    try {
        m_konto->setText(m_cursor.text(QStringLiteral("Fibukonto")));
        m_bezeichnung->setText(m_cursor.text(QStringLiteral("Bezeichnung")));
        m_beschreibung->setPlainText(m_cursor.text(QStringLiteral("Beschreibung")));
        m_date->setText(
            ZeitpunktAnzeige(m_cursor.value(QStringLiteral("DatumAnlage")), AppState::instance().LanguageCode));
        m_user->setText(m_cursor.text(QStringLiteral("Anwender")));
    } catch (const DbError &) {
        // no current row: the fields keep what they show
    }
}

void FrmFibukonten::showEmpty()
{
    // m_newAccount is left unchanged here; newAccount sets it after this call.
    FelderLeeren({m_konto, m_bezeichnung, m_beschreibung, m_date, m_user});
}

void FrmFibukonten::navigate(int button)
{
    Navigieren(this, button, m_cursor);
    showRow();
}

void FrmFibukonten::searchKonto()
{
    const QString konto = m_konto->text();
    // An empty field or a closed cursor ends the search silently, with no message.
    if (konto.isEmpty() || !m_cursor.isOpen())
        return;
    if (m_cursor.findFirst(QStringLiteral("Fibukonto"), konto))
        showRow();
    else
        Dialogs::message(this, MessageText(45), DialogService::Icon::Information);
}

void FrmFibukonten::searchBezeichnung()
{
    const QString text = m_bezeichnung->text();
    if (text.isEmpty() || !m_cursor.isOpen())
        return;
    // The same rules as searchKonto apply: no search on empty text or a closed cursor, and message
    // 45 when nothing is found.
    if (EnthaltendSuchen(m_cursor, QStringLiteral("Bezeichnung"), text))
        showRow();
    else
        Dialogs::message(this, MessageText(45), DialogService::Icon::Information);
}

void FrmFibukonten::save()
{
    // Nothing is written unless the user confirms message 14.
    if (!Dialogs::question(this, MessageText(14)))
        return;
    try {
        if (!m_cursor.isOpen())
            m_cursor = FibukontenOeffnen(MainDatabase());
        // A new account under a number in use would silently replace that account.
        const QString konto = m_konto->text().trimmed();
        // The check runs only for an account started with Neu. As in searchKonto, a successful
        // findFirst makes the found row current, so declining shows that account instead of the
        // typed values.
        if (m_newAccount && !konto.isEmpty() && m_cursor.findFirst(QStringLiteral("Fibukonto"), konto)
            && !Dialogs::question(this, MessageText(205).arg(konto))) {
            showRow();
            return;
        }
        FibukontoSpeichern(m_cursor,
                           {{QStringLiteral("Fibukonto"), m_konto->text()},
                            {QStringLiteral("Bezeichnung"), m_bezeichnung->text()},
                            {QStringLiteral("Beschreibung"), m_beschreibung->toPlainText()}});
    } catch (const DbError &error) {
        // On failure the fields keep the typed values and m_newAccount stays set, so the next save
        // checks the number again.
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    // showRow shows whichever row FibukontoSpeichern left current and ends new-account mode.
    showRow();
}

void FrmFibukonten::remove()
{
    // Only a current row can be deleted; before the first row or after the last, nothing happens.
    if (!m_cursor.isOpen() || m_cursor.bof() || m_cursor.eof())
        return;
    if (!Dialogs::question(this, MessageText(13), true))
        return;
    try {
        // StandardKonto means the deletion was refused; that row stays current and shown.
        if (FibukontoLoeschen(m_cursor) == Loeschen::StandardKonto) {
            Dialogs::message(this, MessageText(44), DialogService::Icon::Information);
            return;
        }
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    // With no row left, only the fields are emptied, because showRow would have no row to read.
    if (m_cursor.recordCount() == 0) {
        showEmpty();
        return;
    }
    NachLoeschenBewegen(this, m_cursor);
    showRow();
}

void FrmFibukonten::closeEvent(QCloseEvent *event)
{
    // The cursor is closed on every close request, before ChildWindow handles the event.
    m_cursor.close();
    ChildWindow::closeEvent(event);
}
