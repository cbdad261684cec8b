#pragma once

#include <QLoggingCategory>

// The pane's own words for the user: on standard error as lines of ours,
// while the browser engine's own messages are kept out.
Q_DECLARE_LOGGING_CATEGORY(browserLog)
