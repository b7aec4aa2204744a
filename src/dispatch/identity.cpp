/*
 * Returns the download page string that the QUILLO_DOWNLOAD_PAGE macro supplies at compile time.
 */
#include "dispatch/identity.h"

namespace quillo::identity {

const char* downloadPage() { return QUILLO_DOWNLOAD_PAGE; }

}  // namespace quillo::identity
