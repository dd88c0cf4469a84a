#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn rather than shipped: the toolbar symbols and the product
// picture of the background and the "Info über" box.
namespace Pictures {
// A 48 × 48 toolbar symbol for a toolbar key (btnStammdaten ...).
QIcon toolbarIcon(const QString &key);
// The program's icon: the installed theme's, else the one built into the program.
QIcon programIcon();
// The product picture in the given size, with a thin border.
QPixmap productPicture(const QSize &size);
} // namespace Pictures
