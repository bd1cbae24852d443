/*
 * Turns a start state into fixed text; a value outside the three enumerators falls through to a
 * null string.
 */
#include "main/app_start_state.h"

QString appStartStateText(AppStartState state)
{
    switch (state) {
    case AppStartState::noUser: return QStringLiteral("_AppStartState.noUser");
    case AppStartState::needsValidation: return QStringLiteral("_AppStartState.needsValidation");
    case AppStartState::ready: return QStringLiteral("_AppStartState.ready");
    }
    return {};
}
