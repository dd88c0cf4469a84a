/*
 * Prepares advance notices for the direct debits of one client, or of one written file from the
 * archive. The user can edit the subject, text, collection date and lead days, then either email
 * the notices or print letters for debtors without a valid e-mail address. The constructor picks
 * the mode from m_sepaIndex, fills the template and the date, and calls listeLaden. listeLaden
 * reloads m_lauf and the list whenever the date is accepted or a send ends. Senden and
 * BriefeDrucken both run DatumPruefen first and stop when it rejects the date; m_checking keeps
 * that check from running a second time over its own message box.
 */
#include "masterdata/ui/frmvorabinfo.h"

#include "base/appstate.h"
#include "base/clock.h"
#include "base/datetext.h"
#include "comm/emailoption.h"
#include "comm/mailsender.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/dberror.h"
#include "messages/messages.h"
#include "reports/reportlayouts.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/reportpreview.h"
#include "ui/style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>

namespace {
// The letter date always uses this day.month.year pattern, whatever the program language.
const QString kDatum = QStringLiteral("dd.MM.yyyy");
}

FrmVorabinfo::FrmVorabinfo(qint64 mandantId, QWidget *parent, qint32 sepaIndex)
    : QDialog(parent)
    , m_mandantId(mandantId)
    , m_sepaIndex(sepaIndex)
{
    setObjectName(QStringLiteral("frmVorabinfo"));
    setWindowTitle(QStringLiteral("Vorabinformation"));
    setModal(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);

    m_date
        = new CaptionedField(QStringLiteral("txtFaellig"), QStringLiteral("Einzugsdatum"), CaptionedField::Date, this);
    m_period = new CaptionedField(QStringLiteral("txtVorlauf"), QStringLiteral("Vorlauf (Tage)"), CaptionedField::Plain,
                                  this);
    m_period->setMaxLength(3);
    m_subject
        = new CaptionedField(QStringLiteral("txtBetreff"), QStringLiteral("Betreff"), CaptionedField::Plain, this);
    layout->addWidget(m_date, 0, 0);
    layout->addWidget(m_period, 0, 1);
    layout->addWidget(m_subject, 1, 0, 1, 2);
    auto *textCaption = new QLabel(QStringLiteral("Text"), this);
    textCaption->setObjectName(QStringLiteral("lblText"));
    layout->addWidget(textCaption, 2, 0, 1, 2);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("txtText"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(Style::twipsToPixels(2000));
    layout->addWidget(m_text, 3, 0, 1, 2);
    auto *hint = new QLabel(QStringLiteral("{Name} {Betrag} {Datum} {Mandat} {GlaeubigerId} {Verwendungszweck}"), this);
    hint->setObjectName(QStringLiteral("lblPlatzhalter"));
    layout->addWidget(hint, 4, 0, 1, 2);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvVorabinfo"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        isGerman() ? QStringList {QStringLiteral("Name"), QStringLiteral("Mandat"), QStringLiteral("Betrag"),
                                  QStringLiteral("E-Mail"), QStringLiteral("Vorabinformation")}
                   : QStringList {QStringLiteral("Name"), QStringLiteral("Mandate"), QStringLiteral("Amount"),
                                  QStringLiteral("E-mail"), QStringLiteral("Advance notice")});
    m_list->setMinimumSize(Style::twipsToPixels(9000), Style::twipsToPixels(2000));
    layout->addWidget(m_list, 5, 0, 1, 2);

    m_send = new QPushButton(QStringLiteral("Senden"), this);
    m_send->setObjectName(QStringLiteral("cmdSenden"));
    m_letters = new QPushButton(QStringLiteral("Briefe drucken"), this);
    m_letters->setObjectName(QStringLiteral("cmdBriefe"));
    m_close = new QPushButton(QStringLiteral("Schließen"), this);
    m_close->setObjectName(QStringLiteral("cmdSchliessen"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_letters);
    buttons->addWidget(m_send);
    buttons->addWidget(m_close);
    layout->addLayout(buttons, 6, 0, 1, 2);
    connect(m_send, &QPushButton::clicked, this, [this] { Senden(); });
    connect(m_letters, &QPushButton::clicked, this, [this] { BriefeDrucken(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // A field also loses its focus when the closed dialog is taken down: nothing to check then.
    const auto check = [this] {
        if (isVisible())
            DatumPruefen();
    };
    connect(m_date, &CaptionedField::editingFinished, this, check);
    connect(m_period, &CaptionedField::editingFinished, this, check);

    const bool deutsch = isGerman();
    Database &db = MainDatabase();
    try {
        // A positive index selects archive mode: the m_mandantId passed in is replaced by the
        // client stored with the file.
        if (m_sepaIndex > 0) {
            // A written file: its rows, its client and its collection date.
            m_lauf = VorabinfoAusArchiv(db, m_sepaIndex, nullptr);
            m_mandantId = m_lauf.mandantId;
            // The first row's due date stands for the whole file, and an empty file shows no date.
            // Read-only, so the file's date cannot be edited here.
            m_date->setDate(m_lauf.zeilen.isEmpty() ? QDate() : m_lauf.zeilen.first().faellig);
            m_date->setReadOnly(true);
        }
        const VorabinfoVorlage vorlage
            = m_mandantId > 0 ? VorabinfoVorlageLaden(db, m_mandantId, deutsch) : VorabinfoStandardVorlage(deutsch);
        m_subject->setText(vorlage.betreff);
        m_text->setPlainText(vorlage.text);
        const int tage = m_mandantId > 0 ? Vorlauftage(db, m_mandantId) : 14;
        m_period->setText(QString::number(tage));
        if (m_sepaIndex <= 0) {
            // The date the notices sent so far announced, where they agree; else the earliest one.
            m_lauf = VorabinfoAusBuchungen(db, m_mandantId, QDate(), QDate());
            QList<QDate> announced;
            for (const Vorabinfo &z : std::as_const(m_lauf.zeilen)) {
                if (z.gesendetFuer.isValid() && !announced.contains(z.gesendetFuer))
                    announced << z.gesendetFuer;
            }
            // Example: if every sent notice announced the same day, that day is shown. With two
            // different days, or with nothing sent yet, the field shows FruehesterEinzug for today
            // and the lead days.
            m_date->setDate(announced.size() == 1 ? announced.first() : FruehesterEinzug(Clock::today(), tage));
        }
    } catch (const DbError &error) {
        // After a database error the dialog still opens. listeLaden then reads once more and shows
        // an empty list if that read fails too.
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
    }
    listeLaden();
    DialogEinrichten(this);
}

void FrmVorabinfo::Aufruf(qint64 mandantId, QWidget *parent)
{
    FrmVorabinfo dialog(mandantId, parent);
    dialog.exec();
}

void FrmVorabinfo::AufrufArchiv(qint32 sepaIndex, QWidget *parent)
{
    FrmVorabinfo dialog(0, parent, sepaIndex);
    dialog.exec();
}

int FrmVorabinfo::vorlauftage() const
{
    bool ok = false;
    const int tage = m_period->text().trimmed().toInt(&ok);
    // Empty, non-numeric or negative input counts as 14 days: " 7" gives 7, while "abc" or "-3"
    // gives 14. The field takes three characters, so 999 is the largest value.
    return ok && tage >= 0 ? tage : 14;
}

void FrmVorabinfo::listeLaden()
{
    try {
        // Archive mode reloads the file. Otherwise the client's bookings are read again with the
        // shown collection date, so the rows follow the date field.
        m_lauf = m_sepaIndex > 0 ? VorabinfoAusArchiv(MainDatabase(), m_sepaIndex, nullptr)
                                 : VorabinfoAusBuchungen(MainDatabase(), m_mandantId, QDate(), m_date->date());
    } catch (const DbError &) {
        // A read error leaves an empty list, which turns off both Senden and Briefe drucken.
        m_lauf.zeilen.clear();
    }
    m_list->clear();
    const bool deutsch = isGerman();
    for (const Vorabinfo &z : std::as_const(m_lauf.zeilen)) {
        QString notice;
        // Only sent rows get a notice text: the time of sending, the address used and, in
        // brackets, the collection date that notice announced.
        if (z.gesendetAm.isValid())
            notice = z.gesendetAm.toString(dateFormatFor(AppState::instance().LanguageCode) + QStringLiteral(" HH:mm"))
                + QLatin1Char(' ') + z.gesendetAn + QStringLiteral(" (")
                + shownDateText(z.gesendetFuer, AppState::instance().LanguageCode) + QLatin1Char(')');
        auto *item
            = new QTreeWidgetItem(m_list, {z.name, z.mandat, VorabinfoBetrag(z.cents, deutsch), z.email, notice});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int column = 0; column < m_list->columnCount(); ++column)
        m_list->resizeColumnToContents(column);
    m_send->setEnabled(!m_lauf.zeilen.isEmpty());
    bool letters = false;
    for (const Vorabinfo &z : std::as_const(m_lauf.zeilen))
        letters = letters || !isValidEmailAddress(z.email);
    m_letters->setEnabled(letters);
}

ReportPreview *FrmVorabinfo::BriefeDrucken()
{
    // A rejected date means no letters are made; the user sees the corrected date first.
    if (!DatumPruefen())
        return nullptr;
    const bool deutsch = isGerman();
    const VorabinfoVorlage vorlage {m_subject->text(), m_text->toPlainText()};
    BerichtErgebnis result;
    result.status = BerichtErgebnis::Status::Ok;
    ReportLayout &layout = result.report.layout;
    layout.name = QStringLiteral("rptVorabinformation");
    layout.title = deutsch ? QStringLiteral("Vorabinformation") : QStringLiteral("Advance notice");
    layout.fontFamily = schemeFontFamily();
    // Every position below is given in the units of the layout's page size, the same units as
    // width.
    const int width = layout.pageSize().width();
    // One page per debtor: sender line, address field, date, subject and the filled text.
    ReportBand letter;
    letter.kind = ReportBand::Kind::Detail;
    letter.name = QStringLiteral("Detail");
    // Each letter band fills the page minus 200 units, and forcePageBreak starts every row on a
    // new page.
    letter.height = layout.pageSize().height() - 200;
    letter.forcePageBreak = true;
    // Each item reads the data column that has its own name, so these names must match
    // data.columns.
    const auto field = [&letter](const char *name, const QRect &rect, double size, bool bold, bool wrap,
                                 Qt::Alignment alignment = Qt::AlignLeft) {
        ReportItem item;
        item.name = QString::fromLatin1(name);
        item.kind = ReportItem::Kind::Field;
        item.field = item.name;
        item.rect = rect;
        item.fontSize = size;
        item.bold = bold;
        item.wrap = wrap;
        item.alignment = alignment;
        letter.items << item;
    };
    field("Absender", QRect(0, 0, width, 300), 7, false, false);
    field("Anschrift", QRect(0, 500, 5200, 1300), 10, false, true);
    field("Datum", QRect(width - 3000, 2200, 3000, 300), 10, false, false, Qt::AlignRight);
    field("Betreff", QRect(0, 2800, width, 600), 10, true, true);
    // The text takes all the height left below the subject, from 3600 down to the end of the band.
    field("Text", QRect(0, 3600, width, letter.height - 3600), 10, false, true);
    layout.bands << letter;
    ReportData &data = result.report.data;
    data.columns = {QStringLiteral("Absender"), QStringLiteral("Anschrift"), QStringLiteral("Datum"),
                    QStringLiteral("Betreff"), QStringLiteral("Text")};
    data.printDate = Clock::today();
    try {
        for (const Vorabinfo &z : std::as_const(m_lauf.zeilen)) {
            // An address that no message can go to is no address either.
            if (isValidEmailAddress(z.email))
                continue;
            // The values follow the order of data.columns: sender, address lines joined by
            // newlines, today's date, then the subject and the text with the row's placeholders
            // filled in.
            data.rows << QVariantList {
                m_lauf.kontoinhaber, VorabinfoAnschrift(MainDatabase(), z).join(QLatin1Char('\n')),
                Clock::today().toString(kDatum), VorlageFuellen(vorlage.betreff, z, m_lauf.glaeubigerId, deutsch),
                VorlageFuellen(vorlage.text, z, m_lauf.glaeubigerId, deutsch)};
        }
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return nullptr;
    }
    // When every debtor has an e-mail address, no preview is made and nullptr is returned without
    // a message.
    if (data.rows.isEmpty())
        return nullptr;
    BerichtAuftrag auftrag;
    auftrag.Bericht = layout.name;
    // The preview is parented to the dialog's parent, so it is not deleted with this dialog, which
    // Aufruf destroys when exec returns.
    auto *preview = new ReportPreview(auftrag, std::move(result), ReportPreview::printerFor(layout), parentWidget());
    preview->open();
    return preview;
}

FrmVorabinfo::~FrmVorabinfo()
{
    // Taking down a dialog that is still shown moves the focus out of its fields: no check then.
    disconnect(m_date, nullptr, this, nullptr);
    disconnect(m_period, nullptr, this, nullptr);
}

bool FrmVorabinfo::DatumPruefen()
{
    // The message box takes the focus; leaving the field for it is no second check.
    if (m_checking)
        return true;
    // The rollback resets m_checking on every return below.
    const QScopedValueRollback<bool> guard(m_checking, true);
    const QDate heute = Clock::today();
    // EinzugZuFrueh returns an empty text for an acceptable date and the warning text otherwise.
    const QString zuFrueh = EinzugZuFrueh(m_date->date(), heute, vorlauftage());
    if (zuFrueh.isEmpty()) {
        listeLaden();
        return true;
    }
    Dialogs::message(this, zuFrueh, DialogService::Icon::Warning);
    // A written file keeps its date: it is written again from the archive with a later one.
    if (m_sepaIndex > 0)
        return false;
    // The date is moved to the earliest allowed one and the list is reloaded. False is still
    // returned, so the caller stops and the user sees the new date before sending or printing.
    m_date->setDate(FruehesterEinzug(heute, vorlauftage()));
    listeLaden();
    return false;
}

bool FrmVorabinfo::Senden()
{
    if (!DatumPruefen())
        return false;
    // This check comes after DatumPruefen, which has just reloaded the rows for the accepted date.
    if (m_lauf.zeilen.isEmpty()) {
        Dialogs::message(this, MessageText(255), DialogService::Icon::Information);
        return false;
    }
    const bool deutsch = isGerman();
    const VorabinfoVorlage vorlage {m_subject->text(), m_text->toPlainText()};
    Database &db = MainDatabase();
    std::optional<EmailOptions> options;
    try {
        // What was sent is the client's template and period from now on.
        if (m_mandantId > 0) {
            // The template and lead days are saved before sending, so they stay saved even when no
            // e-mail options exist or sending fails.
            VorabinfoVorlageSpeichern(db, m_mandantId, deutsch, vorlage);
            VorlauftageSpeichern(db, m_mandantId, vorlauftage());
        }
        options = loadEmailOptions(db);
    } catch (const DbError &error) {
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        return false;
    }
    // With no e-mail options loaded, message 43 is shown and nothing is sent.
    if (!options) {
        Dialogs::message(this, MessageText(43), DialogService::Icon::Information);
        return false;
    }
    VorabinfoErgebnis result;
    setCursor(Qt::WaitCursor);
    try {
        // The wait cursor is unset on both paths, and the list is reloaded either way to show
        // which rows now count as sent.
        result = VorabinfoSenden(db, options->account(), m_lauf, vorlage, deutsch);
    } catch (const DbError &error) {
        unsetCursor();
        Dialogs::message(this, MessageText(25) + QLatin1Char('\n') + error.description(),
                         DialogService::Icon::Critical);
        listeLaden();
        return false;
    }
    unsetCursor();
    listeLaden();
    // Rows without an address turn the report into a warning but not a failure; the return value
    // depends only on result.fehler.
    const bool complete = result.fehler.isEmpty() && result.ohneAdresse.isEmpty();
    Dialogs::message(this, VorabinfoBericht(result).join(QLatin1Char('\n')),
                     complete ? DialogService::Icon::Information : DialogService::Icon::Warning);
    return result.fehler.isEmpty();
}
