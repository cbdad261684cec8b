#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace quillmoor::browser {

class WebBrowserPane;

// Keeps what a row's page looked like: its markup as it is now, and a picture
// of the pane once the page has drawn itself (the pane shows a page a frame or
// two after it loaded), so the page must hold still until `done`. `done`
// hears what could not be written (nothing when both were); the markup is
// given up after `limit` when the page does not answer, as a page whose
// script never yields does not.
void savePageEvidence(WebBrowserPane& pane, const QString& picturePath, const QString& markupPath,
                      std::chrono::milliseconds limit,
                      std::function<void(const QStringList& problems)> done);

} // namespace quillmoor::browser
