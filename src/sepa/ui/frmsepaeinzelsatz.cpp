/*
 * A modal dialog that steps one at a time through the rows of table SEPADetaildaten for one
 * archive key, held in a Cursor ordered by pos and ID. The constructor builds the fields and
 * buttons; laden opens the cursor and shows its first row. zeigen copies the current row into the
 * fields and into m_shown, and speichern compares against m_shown so that it writes only the
 * columns that differ. The "Ändern" checkbox unlocks the editable fields and the menu's save and
 * delete actions. Leaving a bank field derives IBAN, bank name and BIC. After a delete,
 * m_nachLoeschen makes ">" show the row that moved into the deleted place.
 */
#include "sepa/ui/frmsepaeinzelsatz.h"

#include "bank/bankdirectory.h"
#include "base/appstate.h"
#include "base/commonhelpers.h"
#include "db/database.h"
#include "db/databases.h"
#include "masterdata/stammdaten.h"
#include "messages/messages.h"
#include "sepa/amounttext.h"
#include "sepa/sepaarchive.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/style.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The columns shown in txt(1) … txt(8), in field order.
const char *const kColumns[10]
    = {"SEPAIndex", "Mandat", "Empfaenger", "BLZ", "Konto", "Bankname", "BICFI", "IBAN", "Verwendungszweck", "Betrag"};
// Typing limits of the fields; 0 for none.
const int kLimits[10] = {0, 0, 27, 8, 10, 0, 0, 27, 140, 15};
// Field indexes that the "Ändern" checkbox locks and unlocks; 8 is the remittance text editor, the
// others are captioned fields. 0, 5 and 6 are absent because they stay shown only.
const int kEditable[7] = {1, 2, 3, 4, 7, 8, 9};

// True only for a non-empty text made wholly of digits, so callers that allow an empty field test
// for emptiness first. QChar::isDigit accepts any Unicode decimal digit, not only 0 to 9.
bool numerisch(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

} // namespace

FrmSEPAEinzelsatz::FrmSEPAEinzelsatz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSEPAEinzelsatz"));
    setWindowTitle(QStringLiteral("SEPA-Einzeldatensatz bearbeiten ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // Caption, field format and hint tooltip for each field index 0 to 9; the format of index 8
    // goes unused because that index becomes a plain text editor.
    struct Def
    {
        const char *caption;
        CaptionedField::Format format;
        const char *tip;
    };
    const Def defs[10] = {
        {"SEPA-Index:", CaptionedField::Plain, nullptr},
        {"Mandat-ID:", CaptionedField::Plain, "Durch genau Eingabe = Suchen"},
        {"Empfänger:", CaptionedField::Plain, "Durch Teileingabe = Suchen"},
        {"BLZ:", CaptionedField::Plain, "Durch genau Eingabe = Suchen"},
        {"Konto:", CaptionedField::BankCode, "Durch genau Eingabe = Suchen"},
        {"Bank:", CaptionedField::Plain, nullptr},
        {"BIC:", CaptionedField::Plain, nullptr},
        {"IBAN:", CaptionedField::Plain, "Durch Teileingabe = Suchen"},
        {"Begleittext:", CaptionedField::Plain, nullptr},
        {"Betrag:", CaptionedField::Amount, nullptr},
    };

    auto *grid = new QGridLayout;
    // Index 8 is built as a multi-line editor in its own box, so m_txt[8] stays null. Every other
    // index gets a CaptionedField whose Return key searches its column.
    for (int i = 0; i < 10; ++i) {
        if (i == 8) {
            auto *caption = new QLabel(QString::fromUtf8(defs[i].caption), this);
            caption->setObjectName(QStringLiteral("lbl(8)"));
            m_text = new QPlainTextEdit(this);
            m_text->setObjectName(QStringLiteral("txt(8)"));
            m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m_text->setTabChangesFocus(true);
            m_text->setFixedHeight(70);
            caption->setBuddy(m_text);
            // Typing is held to the limit; a longer stored text stays whole until it is edited.
            connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
                const QString text = m_text->toPlainText();
                if (text.size() <= m_textLimit)
                    return;
                // Cuts the text to the limit and puts the cursor at the end; setPlainText fires
                // textChanged again, which then returns at once because the text now fits.
                m_text->setPlainText(text.left(m_textLimit));
                m_text->moveCursor(QTextCursor::End);
            });
            auto *box = new QVBoxLayout;
            box->setSpacing(2);
            box->addWidget(caption);
            box->addWidget(m_text);
            grid->addLayout(box, 4, 0, 1, 2);
            continue;
        }
        m_txt[i] = new CaptionedField(QStringLiteral("txt(%1)").arg(i), QString::fromUtf8(defs[i].caption),
                                      defs[i].format, this);
        if (defs[i].tip)
            Style::setHintToolTip(m_txt[i], QString::fromUtf8(defs[i].tip));
        // The filter selects the whole text on focus (see eventFilter), so a typed search value
        // replaces the shown one.
        m_txt[i]->lineEdit()->installEventFilter(this);
        connect(m_txt[i]->lineEdit(), &QLineEdit::returnPressed, this, [this, i] { suchen(i); });
        // Limits apply to fields 2, 3, 4, 7 and 9 here; setzen can widen them for a longer stored
        // value.
        if (kLimits[i] > 0)
            m_txt[i]->setMaxLength(kLimits[i]);
    }
    m_txt[0]->setAlignment(Qt::AlignCenter);
    m_txt[1]->setAlignment(Qt::AlignRight);
    m_txt[4]->setAlignment(Qt::AlignRight);
    m_txt[9]->setAlignment(Qt::AlignRight);
    // Index, bank and BIC are shown only; the bank fields are filled by the lookup in
    // bankfeldVerlassen.
    for (int i : {0, 5, 6})
        m_txt[i]->setReadOnly(true);
    m_txt[9]->setText(QStringLiteral("0,00 EUR"));
    // Leaving an empty bank field is allowed; only a typed non-number is refused.
    for (int i : {3, 4})
        connect(m_txt[i], &CaptionedField::editingFinished, this, [this, i] { bankfeldVerlassen(m_txt[i]); });
    for (QWidget *w :
         {static_cast<QWidget *>(m_txt[2]), static_cast<QWidget *>(m_txt[5]), static_cast<QWidget *>(m_txt[7])})
        w->setMinimumWidth(300);

    // Grid row 4 is taken by the remittance box added in the loop, so IBAN and amount sit in row 5
    // below it.
    grid->addWidget(m_txt[0], 0, 0);
    grid->addWidget(m_txt[1], 0, 1);
    grid->addWidget(m_txt[2], 1, 0, 1, 2);
    grid->addWidget(m_txt[3], 2, 0);
    grid->addWidget(m_txt[4], 2, 1);
    grid->addWidget(m_txt[5], 3, 0);
    grid->addWidget(m_txt[6], 3, 1);
    grid->addWidget(m_txt[7], 5, 0);
    grid->addWidget(m_txt[9], 5, 1);

    m_edit = new QCheckBox(QStringLiteral("Ändern"), this);
    m_edit->setObjectName(QStringLiteral("chkBearbeiten"));
    Style::setHintToolTip(m_edit, QStringLiteral("Ändern des Datensatz aktivieren"));
    connect(m_edit, &QCheckBox::toggled, this, &FrmSEPAEinzelsatz::bearbeitenUmschalten);

    auto *frame = new QGroupBox(QStringLiteral("Funktion"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto *row = new QHBoxLayout(frame);
    m_function = new QPushButton(QStringLiteral("&Funktion"), frame);
    m_function->setObjectName(QStringLiteral("cmdAuswahl"));
    Style::setHintToolTip(m_function, QStringLiteral("Klicken Sie auf dem Pfeil, um die Funktion zu wählen"));
    auto *menu = new QMenu(m_function);
    m_saveAction = menu->addAction(QStringLiteral("&Bearbeiten"));
    m_deleteAction = menu->addAction(QStringLiteral("&Löschen"));
    m_function->setMenu(menu);
    connect(m_saveAction, &QAction::triggered, this, [this] { speichern(); });
    connect(m_deleteAction, &QAction::triggered, this, [this] { loeschen(); });
    row->addWidget(m_function);
    row->addStretch();
    // Button indexes 0 to 3 mean first, previous, next and last; navigate and Navigieren receive
    // that index.
    const char *texts[4] = {"<<", "<", ">", ">>"};
    const char *tips[4] = {"Erster Datensatz", "Vorheriger Datensatz", "nächster Datensatz", "letzter Datensatz"};
    for (int i = 0; i < 4; ++i) {
        m_nav[i] = new QPushButton(QString::fromLatin1(texts[i]), frame);
        m_nav[i]->setObjectName(QStringLiteral("cmdNav(%1)").arg(i));
        m_nav[i]->setFixedWidth(40);
        Style::setHintToolTip(m_nav[i], QString::fromUtf8(tips[i]));
        connect(m_nav[i], &QPushButton::clicked, this, [this, i] { navigate(i); });
        row->addWidget(m_nav[i]);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_edit);
    layout->addWidget(frame);
}

// The dialog lives on the stack; laden runs before exec, so the first row and the button states
// are set before it appears.
void FrmSEPAEinzelsatz::Aufruf(qint32 sepaIndex, QWidget *parent)
{
    FrmSEPAEinzelsatz dialog(parent);
    dialog.laden(sepaIndex);
    dialog.exec();
}

void FrmSEPAEinzelsatz::laden(qint32 sepaIndex)
{
    m_sepaIndex = sepaIndex;
    try {
        // In the order the file was written.
        m_cursor = MainDatabase().openTable(QStringLiteral("SEPADetaildaten"), QStringLiteral("SEPAIndex = :idx"),
                                            {{QStringLiteral("idx"), sepaIndex}}, QStringLiteral("pos, ID"));
        // When the open fails, the cursor stays unopened; zeigen then blanks the fields and sets
        // m_rowShown false, and editing stays disabled.
        m_cursor.moveFirst();
    } catch (const DbError &error) {
        Dialogs::message(this, QStringLiteral("Fehler ist aufgetreten: \n") + error.description(),
                         DialogService::Icon::Critical, QStringLiteral("FEHLER"));
    }
    NavigationsSymbole(this, true);
    zeigen();
    // The first row is current, so only ">" and ">>" (indexes 2 and 3) start enabled, and only
    // when there is more than one row.
    for (int i = 0; i < 4; ++i)
        m_nav[i]->setEnabled(i >= 2 && m_cursor.recordCount() > 1);
    // setChecked emits toggled only when the state changes, so the direct call also locks the
    // fields on the first load, when the box is already unchecked.
    m_edit->setChecked(false);
    bearbeitenUmschalten(false);
    // Nothing left to edit in a file whose rows were all deleted.
    m_edit->setEnabled(m_rowShown);
    DialogEinrichten(this);
    setFixedSize(sizeHint());
}

void FrmSEPAEinzelsatz::setzen(int index, const QString &text)
{
    // m_shown keeps the loaded text so that speichern can detect a change.
    m_shown[index] = text;
    if (index == 8) {
        // Example: a stored remittance text of 180 characters raises the limit to 180, so the
        // textChanged handler does not cut it; a shorter text brings the limit back to 140.
        m_textLimit = qMax(140, int(text.size()));
        m_text->setPlainText(text);
        return;
    }
    // Example: the IBAN limit is 27, and a stored 34-character value raises maxLength to 34. The
    // next row recomputes from 27, so the widening does not carry over.
    if (kLimits[index] > 0)
        m_txt[index]->setMaxLength(qMax(kLimits[index], int(text.size())));
    m_txt[index]->setText(text);
}

void FrmSEPAEinzelsatz::zeigen()
{
    // A cursor before the first row or after the last, for example after the last row was deleted,
    // leaves nothing to show.
    m_rowShown = m_cursor.isOpen() && !m_cursor.bof() && !m_cursor.eof();
    if (!m_rowShown) {
        for (int i = 0; i < 9; ++i)
            setzen(i, QString());
        return;
    }
    // Column index 9 ("Betrag") is not copied as text; the amount is formatted from its numeric
    // value below.
    for (int i = 0; i < 9; ++i)
        setzen(i, m_cursor.text(QString::fromLatin1(kColumns[i])));
    m_txt[9]->setMaxLength(15);
    // The limit returns to 15, and the amount is rounded to cents. Example: a stored 19.99 times
    // 100 gives 1998.9999…, which qRound64 turns into 1999.
    m_txt[9]->setText(formatAmountCents(qRound64(m_cursor.value(QStringLiteral("Betrag")).toDouble() * 100.0)));
    // m_shown[9] holds the formatted text, so speichern treats the amount as changed only when the
    // field's text differs from this formatting.
    m_shown[9] = m_txt[9]->text();
}

QString FrmSEPAEinzelsatz::begleittext() const
{
    return m_text->toPlainText();
}

void FrmSEPAEinzelsatz::menueFreigeben(bool enabled)
{
    // Both actions need edit mode and a shown row.
    m_saveAction->setEnabled(enabled && m_rowShown);
    m_deleteAction->setEnabled(enabled && m_rowShown);
}

void FrmSEPAEinzelsatz::bearbeitenUmschalten(bool on)
{
    // Only the kEditable fields go to FelderSperren; fields 0, 5 and 6 are then disabled whatever
    // the mode.
    QList<QWidget *> fields;
    for (int i : kEditable)
        fields << (i == 8 ? static_cast<QWidget *>(m_text) : static_cast<QWidget *>(m_txt[i]));
    FelderSperren(this, !on, fields);
    for (int i : {0, 5, 6})
        m_txt[i]->setEnabled(false);
    menueFreigeben(on);
}

void FrmSEPAEinzelsatz::navigate(int button)
{
    // Without an open cursor the buttons do nothing.
    if (!m_cursor.isOpen())
        return;
    if (m_nachLoeschen && button == 2) {
        // The row after the deleted one has taken its place: ">" shows it rather than skipping it.
        if (m_cursor.eof() && m_cursor.recordCount() > 0)
            m_cursor.moveLast();
    } else {
        Navigieren(this, button, m_cursor);
    }
    // Any move ends the after-delete state, and unchecking "Ändern" leaves edit mode for the newly
    // shown row.
    m_nachLoeschen = false;
    zeigen();
    navigationFreigeben();
    m_edit->setChecked(false);
}

void FrmSEPAEinzelsatz::navigationFreigeben()
{
    // Example: with 5 rows at position 0, last is 4, so "<<" and "<" are disabled and ">" and ">>"
    // are enabled; a single row gives last 0 and disables all four.
    const int last = m_cursor.recordCount() - 1;
    const int at = m_cursor.position();
    for (int i = 0; i < 4; ++i)
        m_nav[i]->setEnabled(last > 0 && (i < 2 ? at > 0 : at < last));
}

bool FrmSEPAEinzelsatz::eventFilter(QObject *watched, QEvent *event)
{
    // The selection runs from a zero-length timer after the focus event, so the click that brought
    // focus does not reset it.
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

void FrmSEPAEinzelsatz::bankfeldVerlassen(CaptionedField *field)
{
    // The message box takes the focus and so ends the editing of the next field too: that
    // field's check waits until the field is left again.
    if (!m_edit->isChecked() || m_pruefungLaeuft)
        return;
    // The check runs only in edit mode, as the guard above shows.
    const QString text = field->text();
    // An empty field may be left; the save asks for it.
    if (text.isEmpty())
        return;
    // A non-number is cleared and focus returns to the field. m_pruefungLaeuft makes the other
    // field's editingFinished, fired when the message box takes focus, return without checking.
    if (!numerisch(text)) {
        field->setText(QString());
        m_pruefungLaeuft = true;
        Dialogs::message(this, QStringLiteral("Nur numerische Daten sind zugelassen!"),
                         DialogService::Icon::Information);
        m_pruefungLaeuft = false;
        field->lineEdit()->setFocus();
        return;
    }
    const QString blz = m_txt[3]->text();
    const QString konto = m_txt[4]->text();
    // Only digits in both make an IBAN.
    if ((!blz.isEmpty() && !numerisch(blz)) || (!konto.isEmpty() && !numerisch(konto)))
        return;
    // With no open database there is no country or bank table to consult.
    if (!AppState::instance().DatabaseOpen)
        return;
    // The country is the first two letters of the current IBAN, upper-cased; for example "de12…"
    // gives "DE".
    const QString land = m_txt[7]->text().left(2).toUpper();
    try {
        // Only a country the table knows, with numbers that fit its layout, gives a new IBAN.
        const std::optional<QString> iban = IbanAusEingabe(MainDatabase(), land, blz, konto);
        // A missing or empty result keeps the IBAN as typed.
        if (iban && !iban->isEmpty())
            m_txt[7]->setText(*iban);
        if (blz.isEmpty())
            return;
        // The country is read again because the IBAN may just have been replaced. Name and BIC are
        // written in any case, and the menu stays enabled only when the bank was found.
        const BankDaten bank = BankSuchen(MainDatabase(), m_txt[7]->text().left(2).toUpper(), blz);
        m_txt[5]->setText(bank.name);
        m_txt[6]->setText(bank.bic);
        menueFreigeben(bank.name != kNichtErmittelbar);
    } catch (const DbError &) {
        // a damaged country or bank table leaves the fields as they are
    }
}

void FrmSEPAEinzelsatz::suchen(int index)
{
    // Fields 0, 5 and 6 are shown only and 9 holds a formatted amount; none of them is searched.
    if (!m_cursor.isOpen() || index == 0 || index == 5 || index == 6 || index == 9)
        return;
    const QString text = m_txt[index]->text();
    if (text.isEmpty())
        return;
    const QString column = QString::fromLatin1(kColumns[index]);
    bool found = false;
    // Recipient and IBAN match by partial text; mandate, bank code and account need the exact
    // stored text, as their tooltips say.
    if (index == 2 || index == 7) {
        found = EnthaltendSuchen(m_cursor, column, text);
    } else {
        // The field index is looked up once; findFirst then compares each row's value as a string.
        const int at = m_cursor.fieldIndex(column);
        found = m_cursor.findFirst([&](const Cursor &c) { return c.value(at).toString() == text; });
    }
    // When nothing matches, the cursor and the typed search text stay as they are.
    if (found) {
        m_nachLoeschen = false;
        zeigen();
        navigationFreigeben();
    }
}

bool FrmSEPAEinzelsatz::speichern()
{
    if (!m_rowShown)
        return false;
    QVariantMap changes;
    // Columns 1 to 8 are compared with m_shown. Example: editing only the remittance text gives
    // one entry, "Verwendungszweck".
    for (int i = 1; i < 9; ++i) {
        const QString now = i == 8 ? begleittext() : m_txt[i]->text();
        if (now != m_shown[i])
            changes.insert(QString::fromLatin1(kColumns[i]), now);
    }
    // The bank fields are required when the bank data was changed; an amount alone may be
    // corrected on a row whose national bank code was never stored.
    const bool bankChanged = changes.contains(QStringLiteral("BLZ")) || changes.contains(QStringLiteral("Konto"))
        || changes.contains(QStringLiteral("IBAN"));
    if (bankChanged) {
        // kNichtErmittelbar is cleared so that the required-field check catches a bank lookup that
        // found nothing.
        for (int i : {5, 6}) {
            if (m_txt[i]->text() == kNichtErmittelbar)
                m_txt[i]->setText(QString());
        }
        // A true result from PflichtfelderPruefen stops the save.
        if (PflichtfelderPruefen({m_txt[3], m_txt[4], m_txt[5], m_txt[6], m_txt[7]}))
            return false;
    } else if (PflichtfelderPruefen({m_txt[7]})) {
        return false;
    }
    // Compared as text with the formatted shown amount, so an untouched "12,50 EUR" is not written
    // again.
    if (m_txt[9]->text() != m_shown[9]) {
        // Whole cents only: a third decimal is refused, not rounded away.
        const std::optional<qint64> cents = typedAmountCents(m_txt[9]->text());
        if (!cents) {
            Dialogs::message(this, MessageText(82), DialogService::Icon::Warning);
            m_txt[9]->lineEdit()->setFocus();
            return false;
        }
        // Stored as euros, for example 1250 cents as 12.5.
        changes.insert(QStringLiteral("Betrag"), double(*cents) / 100.0);
    }
    // The position is kept so that the requery can return to the same row.
    const int position = m_cursor.position();
    try {
        // The file's header count and sum follow in the same transaction.
        sepaPostenAendern(MainDatabase(), m_cursor.value(QStringLiteral("ID")).toLongLong(), changes);
        m_cursor.requery();
        m_cursor.moveTo(position);
    } catch (const DbError &error) {
        // Only RelatedRecords gets a message; any DbError reshows the stored row and leaves the
        // edits unsaved.
        if (error.is(DbErrorCode::RelatedRecords))
            Dialogs::message(this, MessageText(55), DialogService::Icon::Critical);
        zeigen();
        return false;
    }
    zeigen();
    Dialogs::message(this, MessageText(81), DialogService::Icon::Information);
    return true;
}

bool FrmSEPAEinzelsatz::loeschen()
{
    if (!m_rowShown)
        return false;
    if (!Dialogs::question(this, MessageText(13), true))
        return false;
    // The position is kept so that the cursor stays at the deleted row's place after the requery.
    const int position = m_cursor.position();
    try {
        sepaPostenLoeschen(MainDatabase(), m_cursor.value(QStringLiteral("ID")).toLongLong());
        m_cursor.requery();
        // The deleted row's place stays the position until the user moves on.
        m_cursor.moveTo(position);
    } catch (const DbError &error) {
        if (error.is(DbErrorCode::RelatedRecords))
            Dialogs::message(this, MessageText(55), DialogService::Icon::Critical);
        return false;
    }
    // The flag lets ">" show the row that now occupies this position.
    m_nachLoeschen = true;
    Dialogs::message(this, MessageText(54), DialogService::Icon::Information);
    // The fields are blanked instead of calling zeigen, so the row that moved up stays hidden
    // until the user moves on.
    for (int i = 0; i < 9; ++i)
        setzen(i, QString());
    m_rowShown = false;
    menueFreigeben(false);
    const int count = m_cursor.recordCount();
    m_nav[0]->setEnabled(count > 0);
    // "<" needs a row before the position. ">" and ">>" stay enabled even past the last row
    // because navigate then moves to the last row.
    m_nav[1]->setEnabled(count > 0 && position > 0);
    m_nav[2]->setEnabled(count > 0);
    m_nav[3]->setEnabled(count > 0);
    return true;
}
