#pragma once

#include <QString>

// Where the start-up sequence leads.
enum class AppStartState { noUser, needsValidation, ready };

// "_AppStartState." followed by the value's name.
QString appStartStateText(AppStartState state);
