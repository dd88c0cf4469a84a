/*
 * Lets the user pick an outside database (a file, an ODBC data source or a connection string),
 * list its tables and queries, run a statement on one of them and write the checked result rows to
 * a transfer file. The controls drive a fixed path: Oeffnen fills the object lists, ObjektWaehlen
 * fills the column combo and writes a SELECT, bedingungSetzen folds the column/operator/value
 * condition into it, Filtern runs the statement into the check-box tree, and Uebertragen writes
 * the checked rows and accepts. Each step opens the source anew through quelleOeffnen rather than
 * keeping a connection. m_objekt, m_bedingungBasis, m_bedingungText and m_bedingung hold the
 * condition between those steps; m_rows holds the last result that Uebertragen writes out.
 */
#include "import/ui/frmdbauswahl.h"

#include "base/datafolder.h"
#include "base/settings.h"
#include "db/odbcsources.h"
#include "messages/messages.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The transfer always goes to the same file name in the data folder, so each transfer overwrites
// the one before.
QString transferPath()
{
    return DataFolder::path(QStringLiteral("DB_Export.csv"));
}
} // namespace

FrmDBAuswahl::FrmDBAuswahl(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBAuswahl"));
    setWindowTitle(QStringLiteral("Datenquelle auswählen"));
    setModal(true);
    auto *layout = new QGridLayout(this);

    auto *sourceFrame = new QGroupBox(QStringLiteral("Datenbank auswählen"), this);
    sourceFrame->setObjectName(QStringLiteral("fraDatenbank"));
    auto *sourceLayout = new QGridLayout(sourceFrame);
    // The index of each option is the value of OutsideKind that kind() returns for it: 0 file, 1
    // ODBC, 2 connection string.
    const char *optionTexts[3] = {"Datei", "ODBC Datenquelle", "Connect-String"};
    const char *optionTips[3] = {"Aus Microsoft Access Datenbank", "Wählen Sie aus eine ODBC-Datenschnittstelle",
                                 "Erzeugen Sie einen Connection-String und stellen so die Verbindung her"};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromUtf8(optionTexts[i]), sourceFrame);
        m_options[i]->setObjectName(QStringLiteral("optDB(%1)").arg(i));
        Style::setHintToolTip(m_options[i], QString::fromUtf8(optionTips[i]));
        sourceLayout->addWidget(m_options[i], 0, i);
        // toggled also fires for the button being unchecked; only the one turned on switches the
        // fields, so one change of option runs optionWechseln once.
        connect(m_options[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                optionWechseln();
        });
    }
    m_sourceCaption = new QLabel(isGerman() ? QStringLiteral("Datei") : QStringLiteral("File"), sourceFrame);
    m_sourceCaption->setObjectName(QStringLiteral("lblQuelle"));
    sourceLayout->addWidget(m_sourceCaption, 1, 0);
    m_sourceText = new QLineEdit(sourceFrame);
    m_sourceText->setObjectName(QStringLiteral("txtQuelle"));
    m_dsn = new QComboBox(sourceFrame);
    m_dsn->setObjectName(QStringLiteral("cboODBC"));
    m_dsn->addItems(odbcDataSources());
    // The line edit and the DSN combo share one row; optionWechseln shows only one of them at a
    // time.
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_sourceText, 1);
    fieldRow->addWidget(m_dsn, 1);
    m_browse = new QPushButton(QStringLiteral("..."), sourceFrame);
    m_browse->setObjectName(QStringLiteral("cmdDatei"));
    fieldRow->addWidget(m_browse);
    sourceLayout->addLayout(fieldRow, 2, 0, 1, 3);
    m_open = new QPushButton(QStringLiteral("Öffnen"), sourceFrame);
    m_open->setObjectName(QStringLiteral("cmdOeffnen"));
    Style::setHintToolTip(m_open, QStringLiteral("Klicken Sie, um die Verbindung zur Datenbank herzustellen"));
    sourceLayout->addWidget(m_open, 2, 3);
    layout->addWidget(sourceFrame, 0, 0, 1, 2);

    auto *objectFrame = new QGroupBox(QStringLiteral("Verfügbare Objekte"), this);
    objectFrame->setObjectName(QStringLiteral("fraObjekte"));
    auto *objectLayout = new QVBoxLayout(objectFrame);
    m_objects = new QTabWidget(objectFrame);
    m_objects->setObjectName(QStringLiteral("tabObjekte"));
    m_tables = new QListWidget(m_objects);
    m_tables->setObjectName(QStringLiteral("lstTabellen"));
    m_queries = new QListWidget(m_objects);
    m_queries->setObjectName(QStringLiteral("lstAbfragen"));
    m_objects->addTab(m_tables, QStringLiteral("Tabellen"));
    m_objects->addTab(m_queries, QStringLiteral("Abfragen/Views"));
    objectLayout->addWidget(m_objects);
    layout->addWidget(objectFrame, 1, 0);

    auto *sqlFrame = new QGroupBox(QStringLiteral("SQL Statement und Bedingung"), this);
    sqlFrame->setObjectName(QStringLiteral("fraSQL"));
    auto *sqlLayout = new QGridLayout(sqlFrame);
    m_sql = new QPlainTextEdit(sqlFrame);
    m_sql->setObjectName(QStringLiteral("txtSQL"));
    Style::setHintToolTip(m_sql, QStringLiteral("Erstellen Sie hier das SQL Statement zur Ansicht Ihrer Daten"));
    sqlLayout->addWidget(m_sql, 0, 0, 1, 4);
    const char *conditionCaptions[3] = {"Spalte", "Operator", "Wert"};
    for (int i = 0; i < 3; ++i) {
        auto *caption = new QLabel(QString::fromUtf8(conditionCaptions[i]), sqlFrame);
        caption->setObjectName(QStringLiteral("lblBedingung(%1)").arg(i));
        sqlLayout->addWidget(caption, 1, i);
    }
    m_column = new QComboBox(sqlFrame);
    m_column->setObjectName(QStringLiteral("cboSpalte"));
    m_operator = new QComboBox(sqlFrame);
    m_operator->setObjectName(QStringLiteral("cboOperant"));
    m_operator->addItems({QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("<>"), QStringLiteral("="),
                          QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("like")});
    m_value = new QLineEdit(sqlFrame);
    m_value->setObjectName(QStringLiteral("txtWert"));
    m_filter = new QPushButton(QStringLiteral("Filtern"), sqlFrame);
    m_filter->setObjectName(QStringLiteral("cmdFiltern"));
    Style::setHintToolTip(m_filter, QStringLiteral("Klicken Sie um das Resultat zu sehen"));
    // Stays disabled until a statement exists, either typed (textChanged below) or written by
    // ObjektWaehlen.
    m_filter->setEnabled(false);
    sqlLayout->addWidget(m_column, 2, 0);
    sqlLayout->addWidget(m_operator, 2, 1);
    sqlLayout->addWidget(m_value, 2, 2);
    sqlLayout->addWidget(m_filter, 2, 3);
    layout->addWidget(sqlFrame, 1, 1);

    auto *resultFrame = new QGroupBox(QStringLiteral("Ergebnis"), this);
    resultFrame->setObjectName(QStringLiteral("fraErgebnis"));
    auto *resultLayout = new QVBoxLayout(resultFrame);
    m_result = new QTreeWidget(resultFrame);
    m_result->setObjectName(QStringLiteral("lvErg"));
    m_result->setRootIsDecorated(false);
    // Selection and check state are kept apart; AlleAuswaehlen sets both, but only the check state
    // decides what Uebertragen writes.
    m_result->setSelectionMode(QAbstractItemView::MultiSelection);
    m_result->setColumnCount(0);
    Style::setHintToolTip(m_result,
                          QStringLiteral("Wählen Sie nur die Daten aus, die übertragen werden sollen "
                                         "(Haken setzten)"));
    resultLayout->addWidget(m_result);
    m_all = new QCheckBox(QStringLiteral("Alle auswählen"), resultFrame);
    m_all->setObjectName(QStringLiteral("chkAlle"));
    resultLayout->addWidget(m_all);
    layout->addWidget(resultFrame, 2, 0, 1, 2);

    m_transfer = new QPushButton(QStringLiteral("Fertig und übertragen"), this);
    m_transfer->setObjectName(QStringLiteral("cmdUebertragen"));
    Style::setHintToolTip(m_transfer,
                          QStringLiteral("Alle Daten (mit Haken) werden übertragen und das Fenster geschlossen"));
    layout->addWidget(m_transfer, 3, 1, Qt::AlignRight);
    layout->setRowStretch(2, 1);

    connect(m_open, &QPushButton::clicked, this, &FrmDBAuswahl::Oeffnen);
    connect(m_browse, &QPushButton::clicked, this, [this] {
        const QString path = Dialogs::service().openFile(
            this, isGerman() ? QStringLiteral("Datenbank öffnen") : QStringLiteral("Open database"),
            m_sourceText->text(),
            QStringLiteral("Datenbanken (*.mdb *.accdb *.db *.sqlite *.sqlite3);;Alle Dateien (*)"));
        if (!path.isEmpty())
            m_sourceText->setText(path);
    });
    connect(m_tables, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ObjektWaehlen(true, item->text()); });
    connect(m_queries, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ObjektWaehlen(false, item->text()); });
    connect(m_value, &QLineEdit::editingFinished, this, &FrmDBAuswahl::bedingungSetzen);
    connect(m_column, &QComboBox::currentTextChanged, this, &FrmDBAuswahl::bedingungSetzen);
    connect(m_operator, &QComboBox::currentTextChanged, this, &FrmDBAuswahl::bedingungSetzen);
    // Any change to the statement, including those made by setPlainText in ObjektWaehlen and
    // bedingungSetzen, re-decides whether Filtern can run.
    connect(m_sql, &QPlainTextEdit::textChanged, this,
            [this] { m_filter->setEnabled(!m_sql->toPlainText().trimmed().isEmpty()); });
    connect(m_filter, &QPushButton::clicked, this, &FrmDBAuswahl::Filtern);
    connect(m_all, &QCheckBox::toggled, this, &FrmDBAuswahl::AlleAuswaehlen);
    connect(m_transfer, &QPushButton::clicked, this, &FrmDBAuswahl::Uebertragen);

    DialogEinrichten(this);
    // A stored value outside 0..2 is clamped, so m_options is never indexed out of range; an
    // unreadable value gives 0, the file option.
    const int option = qBound(0, Settings::read(QStringLiteral("LW_Opt"), QStringLiteral("0")).toInt(), 2);
    m_options[option]->setChecked(true);
    // toggled fires only on a change of state, so this call makes sure the caption and visible
    // fields match the option even when no signal came.
    optionWechseln();
    // Must follow the choice of option: setSource writes either the DSN combo or the line edit
    // depending on kind().
    setSource(Settings::read(QStringLiteral("LW_DB"), DataFolder::root()));
    resize(qMin(sizeHint().width() + 200, 1300), qMin(sizeHint().height() + 100, 700));
}

void FrmDBAuswahl::setKind(OutsideKind kind)
{
    // Checking a button triggers optionWechseln through toggled, which empties the object lists
    // and the result.
    m_options[int(kind)]->setChecked(true);
}

void FrmDBAuswahl::setSource(const QString &text)
{
    // findText gives -1 for a name not in the list, which leaves the combo with no current DSN.
    if (kind() == OutsideKind::Odbc)
        m_dsn->setCurrentIndex(m_dsn->findText(text));
    else
        m_sourceText->setText(text);
}

void FrmDBAuswahl::setStatement(const QString &text)
{
    m_sql->setPlainText(text);
}

QString FrmDBAuswahl::statement() const
{
    return m_sql->toPlainText();
}

void FrmDBAuswahl::setFilter(const OutsideFilter &filter)
{
    // A column or operator not in its combo leaves it without a current item; the condition then
    // comes out inactive or incomplete when bedingungSetzen rebuilds the statement.
    m_column->setCurrentIndex(m_column->findText(filter.column));
    m_operator->setCurrentIndex(m_operator->findText(filter.op));
    m_value->setText(filter.value);
    bedingungSetzen();
}

OutsideKind FrmDBAuswahl::kind() const
{
    // With no option checked, the dialog counts as a file source.
    if (m_options[1]->isChecked())
        return OutsideKind::Odbc;
    if (m_options[2]->isChecked())
        return OutsideKind::ConnectString;
    return OutsideKind::File;
}

QString FrmDBAuswahl::sourceText() const
{
    // The DSN is taken as listed; typed text is trimmed so that stray blanks do not reach the
    // connection.
    return kind() == OutsideKind::Odbc ? m_dsn->currentText() : m_sourceText->text().trimmed();
}

OutsideFilter FrmDBAuswahl::filter() const
{
    return {m_column->currentText(), m_operator->currentText(), m_value->text().trimmed()};
}

void FrmDBAuswahl::optionWechseln()
{
    const OutsideKind k = kind();
    m_sourceCaption->setText(k == OutsideKind::File
                                 ? (isGerman() ? QStringLiteral("Datei") : QStringLiteral("File"))
                                 : (k == OutsideKind::Odbc ? QStringLiteral("ODBC") : QStringLiteral("C.-String")));
    m_sourceText->setVisible(k != OutsideKind::Odbc);
    m_dsn->setVisible(k == OutsideKind::Odbc);
    m_browse->setVisible(k == OutsideKind::File);
    // Tables, columns and the shown result belong to the previous source, so all of them are
    // dropped when the kind of source changes.
    listenLeeren();
    m_result->clear();
    m_result->setColumnCount(0);
    m_rows = OutsideRows();
}

void FrmDBAuswahl::listenLeeren()
{
    m_tables->clear();
    m_queries->clear();
    m_column->clear();
    // With no object chosen, bedingungSetzen does nothing, so a later column change cannot write a
    // condition into the statement.
    m_objekt.clear();
    m_bedingungText.clear();
}

std::unique_ptr<OutsideDatabase> FrmDBAuswahl::quelleOeffnen()
{
    try {
        // The caller owns the returned source; it is closed when the pointer goes out of scope at
        // the end of the caller's step. A failure is shown here and yields an empty pointer.
        return OutsideDatabase::open(kind(), sourceText());
    } catch (const OutsideError &error) {
        fehlerZeigen(error);
        return {};
    }
}

void FrmDBAuswahl::fehlerZeigen(const OutsideError &error)
{
    // The source's own text only ever below a sentence of ours.
    if (error.message == OutsideMeldung::Verbindungsfehler) {
        // Three cases: a failed connection is critical with its own title; another numbered
        // message is a warning, with the source's text added only when there is one; number 0
        // means the statement itself failed, shown as critical under a fixed message.
        Dialogs::message(this, MessageText(error.message) + QLatin1Char('\n') + error.detail,
                         DialogService::Icon::Critical, QStringLiteral("Verbindungsfehler"));
    } else if (error.message != 0) {
        QString text = MessageText(error.message);
        if (!error.detail.isEmpty())
            text += QLatin1Char('\n') + error.detail;
        Dialogs::message(this, text, DialogService::Icon::Warning);
    } else {
        Dialogs::message(this, MessageText(OutsideMeldung::AnweisungFehler) + QLatin1Char('\n') + error.detail,
                         DialogService::Icon::Critical);
    }
}

void FrmDBAuswahl::Oeffnen()
{
    // For ODBC an empty DSN selection stops the opening; otherwise a true result of
    // PflichtfelderPruefen on the path or connection string does, as an empty required field.
    if (kind() == OutsideKind::Odbc ? m_dsn->currentText().isEmpty() : PflichtfelderPruefen({m_sourceText})) {
        // The ODBC check above only tests the text, so PflichtfelderPruefen is called on the combo
        // to flag it to the user.
        if (kind() == OutsideKind::Odbc)
            PflichtfelderPruefen({m_dsn});
        return;
    }
    // The old lists go before the connection attempt, so a failed open leaves them empty rather
    // than showing objects of another source.
    listenLeeren();
    const auto source = quelleOeffnen();
    if (!source)
        return;
    m_tables->addItems(source->tables());
    m_queries->addItems(source->queries());
}

void FrmDBAuswahl::ObjektWaehlen(bool table, const QString &name)
{
    const auto source = quelleOeffnen();
    if (!source)
        return;
    // Query names can be listed even where their contents cannot be read; such a source refuses
    // the query here before its columns are asked for.
    if (!table && !source->queriesReadable()) {
        Dialogs::message(this, MessageText(OutsideMeldung::AbfrageNichtLesbar), DialogService::Icon::Information);
        return;
    }
    const QStringList columns = source->columns(name);
    m_objekt.clear(); // no condition text while the columns are filled in
    m_column->clear();
    m_column->addItems(columns);
    m_objekt = name;
    m_bedingungText.clear();
    // For a table the statement names its columns; for a query it is built without a column list.
    m_sql->setPlainText(outsideSelectStatement(name, table ? columns : QStringList()));
    m_filter->setEnabled(true);
    bedingungSetzen();
}

// Runs on every change of column, operator or value, and once after an object is chosen or a
// filter is set.
void FrmDBAuswahl::bedingungSetzen()
{
    // A complete condition is shown in the statement, its value as "?": the value is bound
    // when the rows are read, never written into the text. Typing another statement drops it.
    const OutsideFilter condition = filter();
    if (m_objekt.isEmpty())
        return;
    if (!condition.active()) {
        // The base statement comes back only when the text is still exactly the generated
        // condition; a statement the user typed over is left as it is.
        if (!m_bedingungText.isEmpty() && m_sql->toPlainText() == m_bedingungText)
            m_sql->setPlainText(m_bedingungBasis);
        m_bedingungText.clear();
        return;
    }
    m_bedingungBasis = outsideSelectStatement(m_objekt);
    // "like" in any case is written as LIKE; the other operators come from the combo as they are.
    // With column Ort and operator "=", the text becomes the base SELECT, a new line and WHERE
    // followed by the quoted name, " = ?".
    const QString op = condition.op.toLower() == QLatin1String("like") ? QStringLiteral("LIKE") : condition.op;
    m_bedingungText = m_bedingungBasis + QStringLiteral("\nWHERE ") + outsideQuoteName(condition.column)
        + QLatin1Char(' ') + op + QStringLiteral(" ?");
    // The condition, its value included, is kept here for Filtern to bind; the statement text
    // carries only the placeholder.
    m_bedingung = condition;
    m_sql->setPlainText(m_bedingungText);
}

void FrmDBAuswahl::Filtern()
{
    // The old result goes first, so a failed open or statement leaves an empty list and an empty
    // m_rows, which Uebertragen then refuses for missing columns.
    m_result->clear();
    m_result->setColumnCount(0);
    m_rows = OutsideRows();
    const auto source = quelleOeffnen();
    if (!source)
        return;
    const QString typed = m_sql->toPlainText();
    // The condition is bound only while the statement still equals the generated text, blanks at
    // either end aside; any other edit runs the typed statement without a bound value.
    const bool withCondition = !m_bedingungText.isEmpty() && typed.trimmed() == m_bedingungText.trimmed();
    try {
        m_rows = withCondition ? source->select(m_bedingungBasis, m_bedingung) : source->select(typed, {});
    } catch (const OutsideError &error) {
        fehlerZeigen(error);
        return;
    }
    m_result->setColumnCount(int(m_rows.columns.size()));
    m_result->setHeaderLabels(m_rows.columns);
    QList<QTreeWidgetItem *> items;
    for (const QStringList &row : std::as_const(m_rows.rows)) {
        auto *item = new QTreeWidgetItem(row);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // The fourth column, index 3, is right-aligned; a result of three columns or fewer has no
        // such column.
        if (m_rows.columns.size() > 3)
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    m_result->addTopLevelItems(items);
    m_result->header()->resizeSections(QHeaderView::ResizeToContents);
    // New items are created unchecked; this carries the state of the "select all" box over to
    // them.
    AlleAuswaehlen(m_all->isChecked());
}

void FrmDBAuswahl::AlleAuswaehlen(bool checked)
{
    for (int i = 0; i < m_result->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_result->topLevelItem(i);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        item->setSelected(checked);
    }
    const bool german = isGerman();
    // The box's caption names what the next click will do.
    m_all->setText(checked ? (german ? QStringLiteral("Alle abwählen") : QStringLiteral("Deselect all"))
                           : (german ? QStringLiteral("Alle auswählen") : QStringLiteral("Select all")));
}

void FrmDBAuswahl::Uebertragen()
{
    // Only the number of result columns is checked against what the transfer needs, not their
    // names.
    const QStringList missing = missingTransferColumns(int(m_rows.columns.size()));
    if (!missing.isEmpty()) {
        Dialogs::message(
            this, MessageText(OutsideMeldung::SpaltenFehlen) + QLatin1Char(' ') + missing.join(QStringLiteral(", ")),
            DialogService::Icon::Warning);
        return;
    }
    QList<bool> checked;
    // Items were added in the order of m_rows.rows, so entry i of this list belongs to row i of
    // the result.
    for (int i = 0; i < m_result->topLevelItemCount(); ++i)
        checked << (m_result->topLevelItem(i)->checkState(0) == Qt::Checked);
    QString error;
    if (!writeTransferFile(m_rows, checked, transferPath(), &error)) {
        // On a failed write the dialog stays open with its result, so the transfer can be tried
        // again.
        Dialogs::message(this, transferPath() + QLatin1Char('\n') + error, DialogService::Icon::Critical);
        return;
    }
    // Set only after a successful write, so a caller reading it after accept finds a written file.
    m_transferFile = transferPath();
    accept();
}

// done runs for accept and reject alike, so the source and option are stored however the dialog
// closes.
void FrmDBAuswahl::done(int result)
{
    // The source is kept for the next time, without any password in it.
    Settings::save(QStringLiteral("LW_DB"), withoutCredentials(sourceText()));
    // The stored number is the option index that the constructor reads back under LW_Opt.
    Settings::save(QStringLiteral("LW_Opt"), QString::number(int(kind())));
    QDialog::done(result);
}
