#pragma once

#include "base/appstate.h"

#include <QString>

// The writer's texts in the program's language: German, else English.
inline QString sepaTx(const char *de, const char *en)
{
    return QString::fromUtf8(AppState::instance().LanguageCode == QLatin1String("DE") ? de : en);
}
