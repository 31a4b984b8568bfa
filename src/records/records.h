#pragma once

namespace records {

// Every record of the run back to its start values, as a session begins.
void ResetRecords();

}  // namespace records
