#pragma once

// The user stopped the report (the progress dialog's "Cancelar"): not a
// failure, nothing is to be told. Its own type, so that no handler of
// Failure can take a stop for an error and show it.
struct Cancelled {
};
