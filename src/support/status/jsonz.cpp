// Filled in by the jsonz implementation.
