#pragma once

// Pending stand-ins of the head-up display: services of subsystems not built yet. Each names
// what it waits for and goes when that lands, which then installs the real service; until then
// the stand-in behaves as described on it. Each engine holds one slot per stand-in; tests install
// fakes, null puts the stand-in back. None waits at present.
