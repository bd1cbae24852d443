/*
 * Reads the picture folder from the environment and fills a test's data table with widths.
 */
#include "support/screenshots.h"

QString Screenshots::folder()
{
    return qEnvironmentVariable("DORVEL_SCREENSHOTS");
}

void Screenshots::addWidths(std::initializer_list<std::pair<const char*, int>> widths)
{
    QTest::addColumn<int>("width");
    for (const auto& [name, width] : widths)
        QTest::newRow(name) << width;
}
