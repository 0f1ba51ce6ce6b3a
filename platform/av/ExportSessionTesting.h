#pragma once

namespace av::testing {

// While held, an export that starts waits before reading or writing anything,
// until the hold is let go or the export is cancelled: a test can act on an
// export that is certain to be still running.
void holdExports(bool held);

}  // namespace av::testing
