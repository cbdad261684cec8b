#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace quillmoor::browser {

class WebBrowserPane;

// When the pane is pictured: the pane shows a page a frame or two after it
// loaded, so a picture taken at once may show the page before; once the page
// has drawn itself it shows it, if the page still holds still by then.
enum class Picture { AtOnce, OnceDrawn };

// Keeps what a row's page looked like: a picture of the pane and the page's
// markup as it is now. `done` hears what could not be written (nothing when
// both were); the markup is given up after `limit` when the page does not
// answer, as a page whose script never yields does not.
void savePageEvidence(WebBrowserPane& pane, const QString& picturePath, const QString& markupPath,
                      Picture when, std::chrono::milliseconds limit,
                      std::function<void(const QStringList& problems)> done);

} // namespace quillmoor::browser
