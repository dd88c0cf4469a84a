/*
 * Builds list pop-up menus whose entries keep their German text and their keys as dynamic
 * properties, then uses those properties in two places. texteSetzen rebuilds each entry's text in
 * the current language, with the shown key after a tab. A KeyFilter on the list compares key
 * presses against the same properties. Actions added to the menu by other means have no stored
 * German text or key, so neither step changes or runs them.
 */
#include "ui/listmenu.h"

#include "base/appstate.h"
#include "ui/language.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace {
// Property names under which an entry stores its German text, its shown key and its hidden second
// key.
const char *const kGermanText = "zxGermanText";
const char *const kKey = "zxListKey";
const char *const kAlias = "zxListKeyAlias";

// Depth-first: a sub-menu's own action is listed before its entries, at any depth of nesting.
QList<QAction *> allEntries(const QMenu *menu)
{
    QList<QAction *> entries;
    for (QAction *action : menu->actions()) {
        entries << action;
        if (action->menu())
            entries << allEntries(action->menu());
    }
    return entries;
}

// Runs the menu entry of a key pressed in the list.
class KeyFilter : public QObject
{
public:
    KeyFilter(QWidget *list, QMenu *menu)
        : QObject(list)
        , m_menu(menu)
    {
    }

protected:
    // The first entry in menu order whose key or alias equals the press consumes the event even
    // when it is disabled, so the list never handles that key itself.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        // A single key press builds a one-chord sequence, so stored sequences of several chords
        // never match.
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (QAction *action : allEntries(m_menu)) {
            const QVariant key = action->property(kKey);
            const QVariant alias = action->property(kAlias);
            if ((key.isValid() && key.value<QKeySequence>() == pressed)
                || (alias.isValid() && alias.value<QKeySequence>() == pressed)) {
                if (action->isEnabled())
                    action->trigger();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMenu *m_menu;
};
} // namespace

namespace ListenMenue {

QAction *eintrag(QMenu *menu, const QString &name, const QString &germanText, const QKeySequence &key,
                 const QKeySequence &alias)
{
    QAction *action = menu->addAction(germanText);
    action->setObjectName(name);
    action->setProperty(kGermanText, germanText);
    // Empty sequences are not stored, so an entry without a key never matches a press and shows no
    // key text.
    if (!key.isEmpty())
        action->setProperty(kKey, QVariant::fromValue(key));
    if (!alias.isEmpty())
        action->setProperty(kAlias, QVariant::fromValue(alias));
    return action;
}

QMenu *untermenue(QMenu *menu, const QString &name, const QString &germanText)
{
    QMenu *sub = menu->addMenu(germanText);
    sub->menuAction()->setObjectName(name);
    sub->menuAction()->setProperty(kGermanText, germanText);
    return sub;
}

QString tastenText(const QKeySequence &key)
{
    // For any code other than "GB" the portable names are replaced part by part: "Ctrl+Shift+Del"
    // becomes "Strg+Umschalt+Entf", and letters and other names stay as they are.
    QString text = key.toString(QKeySequence::PortableText);
    if (AppState::instance().LanguageCode == QLatin1String("GB"))
        return text;
    // The names of a German keyboard.
    const QStringList parts = text.split(QLatin1Char('+'));
    QStringList german;
    for (const QString &part : parts) {
        if (part == QLatin1String("Ctrl"))
            german << QStringLiteral("Strg");
        else if (part == QLatin1String("Shift"))
            german << QStringLiteral("Umschalt");
        else if (part == QLatin1String("Del"))
            german << QStringLiteral("Entf");
        else if (part == QLatin1String("Ins"))
            german << QStringLiteral("Einfg");
        else
            german << part;
    }
    return german.join(QLatin1Char('+'));
}

void texteSetzen(QMenu *menu, const QString &formName)
{
    for (QAction *action : allEntries(menu)) {
        const QVariant german = action->property(kGermanText);
        if (!german.isValid())
            continue;
        // The text comes from LabelUebersetzung by form and the entry's objectName, falling back
        // to the stored German text; the alias is never shown.
        QString text = UebersetzterText(formName, action->objectName(), german.toString());
        const QVariant key = action->property(kKey);
        if (key.isValid())
            text += QLatin1Char('\t') + tastenText(key.value<QKeySequence>());
        action->setText(text);
    }
}

void tastenIn(QWidget *list, QMenu *menu)
{
    // The filter is parented to the list and deleted with it; it keeps a plain pointer to the
    // menu, which therefore has to outlive the list.
    list->installEventFilter(new KeyFilter(list, menu));
}

} // namespace ListenMenue
