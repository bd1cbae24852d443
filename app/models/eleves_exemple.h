#pragma once

#include "models/eleve_item.h"

#include <QList>

// Eight demonstration students, listed by the evaluation form when its course has no class or
// no school year.
const QList<EleveItem>& elevesExemple();
