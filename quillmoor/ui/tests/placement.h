#pragma once

#include "frm_ad_placer.h"

#include <QTest>

namespace quillmoor::testing {

// The ad the window tests type: one that posts on the local site.
inline AdFile oakSofaAd() {
    return {.title = "Oak sofa",
            .body = "Seats three.",
            .price = "12.50",
            .location = "near the river",
            .category = "for sale / wanted",
            .subCategory = "furniture",
            .sameAsCity = false};
}

// Start Placement, and the wait for its workbook to open (or to fail).
inline void startPlacementAndWait(frmAdPlacer& window) {
    bool ended = false;
    window.afterPlacement = [&ended] { ended = true; };
    window.StartPlacement();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    window.afterPlacement = {};
}

// The workbook at `path` with the first sheet, start row and city column, and
// the e-mail addresses in column 2; then Start Placement and the wait.
inline void placeWorkbook(frmAdPlacer& window, const QString& path) {
    LaunchOptions placement;
    placement.workbook = path;
    placement.sheet = placement.startRow = placement.cityColumn = "1";
    placement.emailColumn = "2";
    window.fillWorkbookFields(placement);
    startPlacementAndWait(window);
}

} // namespace quillmoor::testing
