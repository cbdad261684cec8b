/*
 * Defines the browserLog category, whose debug messages are off by default.
 */
#include "browser_log.h"

Q_LOGGING_CATEGORY(browserLog, "quillmoor.browser", QtInfoMsg)
