#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace quillmoor::browser {

class WebBrowserPane;

// Keeps what a failed row's page looked like: a picture of the pane and the
// page's markup. `done` hears what could not be written (nothing when both
// were); the markup is given up after `limit` when the page does not answer,
// as a page whose script never yields does not.
void savePageEvidence(WebBrowserPane& pane, const QString& picturePath, const QString& markupPath,
                      std::chrono::milliseconds limit,
                      std::function<void(const QStringList& problems)> done);

} // namespace quillmoor::browser
