/*
 * Window for browsing and editing the bank directory (table BLZ) one country at a time. Choosing a
 * country closes the cursor and reopens it filtered by Land and ordered by bank code. The
 * navigation buttons, the searches on leaving the BLZ, BIC or Name field, and save and delete all
 * act on m_cursor and then repaint the fields through showRow. The bank fields are cleared and
 * locked when the country has no rows, and the cursor is closed when the window closes.
 */
#include "bank/ui/frmblz.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/datetext.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/records.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/recordcontrols.h"
#include "ui/style.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {
// Columns of BLZ shown in txt(0) … txt(4).
const char *const kColumns[5] = {"BLZ", "BIC", "Name", "PLZ", "Ort"};
} // namespace

FrmBLZ::FrmBLZ(QWidget *parent)
    : ChildWindow(QStringLiteral("frmBLZ"), QStringLiteral("Bankleitzahlen"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    // The country field is named txt(9), and field() maps index 9 to it; indexes 0–4 are the bank
    // fields in kColumns order.
    m_country = new CaptionedField(QStringLiteral("txt(9)"), QStringLiteral("Land"), CaptionedField::MultiColumn, this);
    layout->addWidget(m_country, 0, 0, 1, 2);
    const char *captions[5] = {"BLZ", "BIC", "Bankname", "PLZ", "Ort"};
    for (int i = 0; i < 5; ++i) {
        m_fields[i] = new CaptionedField(QStringLiteral("txt(%1)").arg(i), QString::fromLatin1(captions[i]),
                                         i == 0 ? CaptionedField::BankCode : CaptionedField::Plain, this);
    }
    Style::setHintToolTip(m_fields[0], QStringLiteral("Suchfunktion durch Eingabe"));
    layout->addWidget(m_fields[0], 1, 0);
    layout->addWidget(m_fields[1], 1, 1);
    layout->addWidget(m_fields[2], 2, 0, 1, 2);
    layout->addWidget(m_fields[3], 3, 0);
    layout->addWidget(m_fields[4], 3, 1);
    m_fields[2]->setMinimumWidth(Style::twipsToPixels(6000));

    const StampFrame stamps = makeStampFrame(this, false);
    m_date = stamps.fields.at(0);
    m_user = stamps.fields.at(1);
    layout->addWidget(stamps.frame, 4, 0, 1, 2);

    // Each navigation button passes its own index to navigate.
    const RecordButtons buttons = makeRecordButtons(this, [this](int button) { navigate(button); });
    std::copy(std::begin(buttons.nav), std::end(buttons.nav), std::begin(m_nav));
    m_delete = buttons.remove;
    m_save = buttons.save;
    layout->addLayout(buttons.row, 5, 0, 1, 2);

    connect(m_save, &QPushButton::clicked, this, &FrmBLZ::save);
    connect(m_delete, &QPushButton::clicked, this, &FrmBLZ::remove);
    connect(m_country, &CaptionedField::valueChanged, this, [this] {
        // The old country's cursor is closed first; if opening the new one fails, loadCountry
        // closes it again, and the form then has no cursor.
        m_cursor.close();
        loadCountry();
    });
    connect(m_fields[0], &CaptionedField::editingFinished, this, [this] { search(0, QStringLiteral("BLZ")); });
    connect(m_fields[1], &CaptionedField::editingFinished, this, [this] { search(1, QStringLiteral("BIC")); });
    connect(m_fields[2], &CaptionedField::editingFinished, this, [this] { search(2, QStringLiteral("Name")); });
}

CaptionedField *FrmBLZ::field(int index) const
{
    if (index == 9)
        return m_country;
    // Any other index gives nullptr.
    return index >= 0 && index < 5 ? m_fields[index] : nullptr;
}

QList<QWidget *> FrmBLZ::bankFields() const
{
    return {m_fields[0], m_fields[1], m_fields[2], m_fields[3], m_fields[4]};
}

void FrmBLZ::opened()
{
    try {
        m_country->fillList(LaenderListe(MainDatabase()));
    } catch (const DbError &) {
        // an unreadable country table leaves the list empty; loading reports the failure
    }
    // The window is set up after the country list is filled and before the first country is
    // loaded.
    FensterEinrichten(this);
    loadCountry();
}

void FrmBLZ::loadCountry()
{
    try {
        // In bank-code order, so that the navigation steps through the directory as printed.
        m_cursor = MainDatabase().openTable(QStringLiteral("BLZ"), QStringLiteral("Land = :land"),
                                            {{QStringLiteral("land"), m_country->value()}}, QStringLiteral("BLZ"));
        if (m_cursor.recordCount() == 0) {
            showNoRows();
        } else {
            m_cursor.moveLast();
            m_cursor.moveFirst();
            showRow();
            // The fields are unlocked only when a row is shown; showNoRows locks them again.
            FelderSperren(this, false, bankFields());
        }
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(24) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        m_cursor.close();
    }
    // The navigation symbols are refreshed on every path, the failing one included.
    NavigationsSymbole(this, true);
}

void FrmBLZ::showRow()
{
    try {
        for (int i = 0; i < 5; ++i)
            m_fields[i]->setText(m_cursor.text(QString::fromLatin1(kColumns[i])));
        const QVariant stamp = m_cursor.value(QStringLiteral("DatumAnlage"));
        // A stamp stored as ISO text is shown in the user's language; anything that does not parse
        // is shown as stored.
        const QDateTime moment = QDateTime::fromString(stamp.toString(), Qt::ISODate);
        m_date->setText(moment.isValid() ? shownMomentText(moment, AppState::instance().LanguageCode)
                                         : stamp.toString());
        m_user->setText(m_cursor.text(QStringLiteral("Anwender")));
    } catch (const DbError &) {
        // no current row: the fields keep what they show
    }
}

void FrmBLZ::showNoRows()
{
    FelderLeeren(bankFields());
    FelderLeeren({m_date, m_user});
    FelderSperren(this, true, bankFields());
}

void FrmBLZ::navigate(int button)
{
    Navigieren(this, button, m_cursor);
    showRow();
}

void FrmBLZ::search(int fieldIndex, const QString &column)
{
    // With no open cursor or an empty country, leaving a field searches nothing.
    if (!m_cursor.isOpen() || m_cursor.recordCount() == 0)
        return;
    const QString wanted = m_fields[fieldIndex]->text();
    try {
        // Leaving the field unchanged is no search.
        if (!m_cursor.bof() && !m_cursor.eof() && m_cursor.text(column) == wanted)
            return;
    } catch (const DbError &) {
    }
    const bool found = m_cursor.findFirst(column, wanted);
    if (!found)
        Dialogs::message(this, MessageText(26), DialogService::Icon::Information);
    // Not found, the fields show the bank the cursor stands on again: "Speichern" must not
    // write the searched value over that bank.
    showRow();
}

void FrmBLZ::save()
{
    if (!Dialogs::question(this, MessageText(14)))
        return;
    try {
        // Saving always changes the row the cursor stands on; the Land column, the date and the
        // user are overwritten too.
        m_cursor.edit();
        m_cursor.setValue(QStringLiteral("Land"), m_country->value());
        for (int i = 0; i < 5; ++i)
            m_cursor.setValue(QString::fromLatin1(kColumns[i]), m_fields[i]->text());
        m_cursor.setValue(QStringLiteral("DatumAnlage"), Clock::now());
        m_cursor.setValue(QStringLiteral("Anwender"), AppState::instance().UserName);
        m_cursor.update();
        showRow();
    } catch (const DbError &error) {
        // The update is cancelled only if the cursor is still in edit mode, so the cursor stays
        // usable after a failed save.
        if (m_cursor.editing())
            m_cursor.cancelUpdate();
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
    }
}

void FrmBLZ::remove()
{
    if (!Dialogs::question(this, MessageText(13), true))
        return;
    try {
        m_cursor.remove();
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return;
    }
    // After the last row of the country is removed, the fields are cleared and locked; otherwise
    // NachLoeschenBewegen picks the row to show.
    if (m_cursor.recordCount() == 0) {
        showNoRows();
        return;
    }
    NachLoeschenBewegen(this, m_cursor);
    showRow();
}

void FrmBLZ::closeEvent(QCloseEvent *event)
{
    // The cursor is closed before the base class handles the close.
    m_cursor.close();
    ChildWindow::closeEvent(event);
}
