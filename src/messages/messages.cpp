/*
 * Fetches a numbered message in German or English from table Meldungen of the open main database,
 * and falls back to the text shipped with the program when the database is closed, the query fails
 * or the stored text is empty.
 */
#include "messages/messages.h"

#include "base/appstate.h"
#include "db/database.h"
#include "db/databases.h"
#include "db/delivereddata.h"

QString MessageText(int number)
{
    // Any language code but GB reads German; the chosen code is also the column name put into the
    // query.
    const QString language
        = AppState::instance().LanguageCode == QLatin1String("GB") ? QStringLiteral("GB") : QStringLiteral("DE");
    Database &db = MainDatabase();
    if (db.isOpen()) {
        try {
            const QVariant text = db.scalar(QStringLiteral("SELECT %1 FROM Meldungen WHERE ID = :id").arg(language),
                                            {{QStringLiteral("id"), number}});
            if (!text.toString().isEmpty())
                return text.toString();
        } catch (const DbError &) {
            // fall back to the shipped text below
        }
    }
    return DeliveredData::messageFromShippedData(number, language);
}
