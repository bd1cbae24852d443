/*
 * Holds the one shared notifier, created on first use.
 */
#include "services/stored_rows_notice.h"

StoredRowsNotice& StoredRowsNotice::instance()
{
    static StoredRowsNotice notice;
    return notice;
}
