#pragma once

// What the files of the conversion workspace share: its form name for the language tables,
// the main database when one is open, and the list widget both tabs use.

#include <QString>

class Database;
class QAbstractItemModel;
class QTreeView;
class QWidget;

namespace FrmDTAParts {
inline const QString kForm = QStringLiteral("frmDTA");

// The main database while it is open, also with an empty bank directory: IBANs need only the
// country table. The readers and the transfer work without a database (nullptr) as well.
Database *mainDatabase();
// The main database when its bank directory is there (DatabaseOpen): bank names and BICs.
Database *bankDatabase();
QTreeView *makeList(const QString &name, QAbstractItemModel *model, QWidget *parent);
} // namespace FrmDTAParts
