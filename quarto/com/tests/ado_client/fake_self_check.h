#pragma once

#include "fake_ado_link.h"

namespace ado_client {

// The fake behaves as the method tests assume: created by ADO's identifiers,
// reached by name, journalling, failing and answering on request.
void checkFakeAdo(FakeAdo& fake);

} // namespace ado_client
